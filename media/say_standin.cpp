// Stand-in: the speech queue of the media layer replaces this; nothing is spoken and nothing is queued.
#include "media/speech.h"

#include "platform/standins.h"

SInt16 sayfred(fred*, SInt16, ConstStr255Param, Fixed, Fixed, OSType) {
    VELMORA_STANDIN();
    return 0;
}

void stopspeech(SInt16) { VELMORA_STANDIN(); }
