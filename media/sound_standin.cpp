// Stand-in: sound, tunes and speech replace these.

#include "media/mediaservices.h"
#include "platform/standins.h"
SInt16 soundplaying = 0;
void checksound(UInt32) { VELMORA_STANDIN(); }
void checkspeech() { VELMORA_STANDIN(); }
