// Stand-in: speech replaces this; no speech request is ever queued.

#include "media/mediaservices.h"
#include "platform/standins.h"
void checkspeech() { VELMORA_STANDIN(); }

#include "foundation/fred.h"
#include "media/speech.h"
SInt16 zerospeech(const zerocall&, fred* value) { VELMORA_STANDIN(); return textonewfred("", value); }
