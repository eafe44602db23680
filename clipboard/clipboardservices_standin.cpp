// Stand-in: the object clipboard and the desktop layer's system clipboard replace these; the
// clipboard never changes and holds nothing.
#include "clipboard/clipboardservices.h"

#include "platform/standins.h"

void killall() { VELMORA_STANDIN(); }
SInt16 putdownstuff() { VELMORA_STANDIN(); return 0; }
void readesk() { VELMORA_STANDIN(); }
UInt32 currentscrap() { VELMORA_STANDIN(); return 1; }
void loadscrap() { VELMORA_STANDIN(); }
