// Stand-in: the capability checks of the command layer replace these; every capability is present.
#include "commands/capabilities.h"

#include "platform/standins.h"

SInt16 hasquicktime() { VELMORA_STANDIN(); return 1; }
SInt16 hasqtvr() { VELMORA_STANDIN(); return 1; }
SInt16 haspeech() { VELMORA_STANDIN(); return 1; }
SInt16 haspeechrecog() { VELMORA_STANDIN(); return 1; }
SInt16 hasfileplay() { VELMORA_STANDIN(); return 1; }
