// Stand-in: the text graphics replace this; until then a key for a text graphic does nothing.
#include "card/textgraphics.h"
#include "platform/standins.h"

void graphkey(SInt16) { VELMORA_STANDIN(); }
