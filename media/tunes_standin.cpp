// Stand-in: the tune player replaces these; no tune is ever queued, so "play instrument" does nothing.
#include "media/tunes.h"

#include "platform/standins.h"

SInt16 playtune(hier*, atom*, const UInt8*, Handle, bool) { VELMORA_STANDIN(); return 0; }
void checktunes() { VELMORA_STANDIN(); }
void stoptunes() { VELMORA_STANDIN(); }
int queuedtunes() { VELMORA_STANDIN(); return 0; }
bool loopingtune() { VELMORA_STANDIN(); return false; }
