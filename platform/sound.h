// The sound calls of the desktop layer.
#pragma once
#include "platform/mactypes.h"


// Plays the system alert sound.
void SysBeep(SInt16 duration);
