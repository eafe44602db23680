// Stand-in: replaced by platform/sound; the alert sound is silent until then.

#include "platform/sound.h"
#include "platform/standins.h"
void SysBeep(SInt16) { VELMORA_STANDIN(); }
