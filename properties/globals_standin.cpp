// Stand-in: the global properties of properties/ replace this file; no property is known yet.

#include "platform/standins.h"
#include "properties/globals.h"
SInt16 lowglobal(SInt16, fred*) { VELMORA_STANDIN(); return 1; }
