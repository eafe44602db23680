// Stand-in: sound, tunes and speech replace these.

#include "media/mediaservices.h"
SInt16 soundplaying = 0;
void checksound(UInt32) {}
void checkspeech() {}
