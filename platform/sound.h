// The sound calls of the desktop layer.
#pragma once
#include "platform/mactypes.h"


// Plays the system alert sound.
void SysBeep(SInt16 duration);

// The player's own output volume, scaling what it plays: the high 16 bits
// for one channel, the low 16 bits for the other, 0-256 each (256 full; both
// full at start). The system's mixer is not touched.
OSErr GetDefaultOutputVolume(UInt32* level);
OSErr SetDefaultOutputVolume(UInt32 level);
