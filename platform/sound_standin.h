// Stand-in: replaced by platform/sound (the system alert sound and the rest of the sound calls).
#pragma once

#include "platform/mactypes.h"

// Plays the system alert sound.
void SysBeep(SInt16 duration);
