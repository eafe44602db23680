// Stand-in: the drag handlers replace this file; allowing drag and drop installs nothing.
#include "clipboard/draghandlers.h"
#include "platform/standins.h"

void MyInitDragManager() { VELMORA_STANDIN(); }

void MyKillDragManager() { VELMORA_STANDIN(); }
