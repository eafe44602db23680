// The one clock of the player: ticks of 1/60 second, microseconds and the
// date all read it, so they always agree. In real mode it is the system's
// clock: the ticks count from the system's start. In manual mode (the
// headless host and tests) it is the run's own: it moves only when told to
// and by the work the interpreter does (a fraction of a tick a loop pass),
// so every run is the same. A manual clock may be made to follow real time
// from where it stands (a headless run left open).
#pragma once

#include "platform/mactypes.h"

#include <cstdint>

UInt32 TickCount();

// Waits the given number of ticks (in manual mode the clock is moved forward
// instead) and stores the tick count at the end in *finalTicks when given.
void Delay(UInt32 numTicks, UInt32* finalTicks);

namespace velclock {
// manual: the run's own; followed: the run's own clock moving with real time
// from where it stood, not the system's.
enum class Mode { real, manual, followed };
// Manual or followed mode go on from the clock's present reading.
void setmode(Mode mode);
Mode mode();
void advance(UInt32 ticks);      // manual mode: moves the clock forward
void set(UInt32 ticks);          // manual mode: sets the clock (the date stays where it is)
UInt64 uptimenanoseconds();      // follows the ticks in manual mode
// Seconds since 1970 (UTC): the system's in real mode; else the system's when
// the clock left real mode, moved on as the clock moved since.
SInt64 unixseconds();

// The clock's units: a millionth of a tick, so that whole ticks add up exactly.
constexpr UInt64 unitspertick = 1000000;
// What a pass of a script's loop costs on the run's own clock: a
// thousandth of a tick (about 17 microseconds), so that a loop that waits on
// the clock ends as in a window, and one run is like the next.
constexpr UInt64 passunits = 1000;

namespace detail {
struct ManualState {
    bool manual = false;
    UInt64 units = 0;  // the manual reading
};
extern constinit ManualState manual;
} // namespace detail

// One pass of a script's loop: the run's own clock moves by passunits.
inline void work() {
    if (detail::manual.manual) detail::manual.units += passunits;
}
} // namespace velclock
