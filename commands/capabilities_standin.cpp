// Stand-in: the capability checks of the command layer replace these; every capability is present.
#include "commands/capabilities.h"

SInt16 hasquicktime() { return 1; }
SInt16 hasqtvr() { return 1; }
SInt16 haspeech() { return 1; }
SInt16 haspeechrecog() { return 1; }
SInt16 hasfileplay() { return 1; }
