// The one clock of the player: ticks of 1/60 second since start. In real mode
// it follows the host's monotonic clock; in manual mode (the headless host and
// tests) it only moves when told to, so every run is deterministic.
#pragma once

#include "platform/mactypes.h"

UInt32 TickCount();

// Waits the given number of ticks (in manual mode the clock is moved forward
// instead) and stores the tick count at the end in *finalTicks when given.
void Delay(UInt32 numTicks, UInt32* finalTicks);

namespace velclock {
enum class Mode { real, manual };
void setmode(Mode mode);
Mode mode();
void advance(UInt32 ticks);      // manual mode: moves the clock forward
void set(UInt32 ticks);          // manual mode: sets the clock
UInt64 uptimenanoseconds();      // follows the ticks in manual mode
} // namespace velclock
