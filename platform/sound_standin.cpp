// Stand-in: replaced by platform/sound; the alert sound is silent until then.

#include "platform/sound.h"
void SysBeep(SInt16) {}
