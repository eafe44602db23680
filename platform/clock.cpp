#include "platform/clock.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

namespace velclock::detail {
// Constant-initialized, so that the clock works from the first static
// initializer on and reading it costs no guarded static.
constinit ManualState manual{};
} // namespace velclock::detail

namespace {

using velclock::unitspertick;

struct ClockState {
    velclock::Mode mode = velclock::Mode::real;
    // Followed mode: the reading (units) at the monotonic time origin.
    UInt64 base = 0;
    std::int64_t origin = 0;
    // Out of real mode: the date is this many nanoseconds after the clock's reading.
    std::int64_t walloffset = 0;
};
constinit ClockState clockstate{};

velclock::detail::ManualState& manual() { return velclock::detail::manual; }

std::int64_t nanosof(clockid_t id) {
    timespec now{};
    clock_gettime(id, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A tick is 1e9/60 nanoseconds: a unit 50/3.
UInt64 unitsofnanos(std::int64_t nanos) { return nanos > 0 ? UInt64(nanos) * 3 / 50 : 0; }
UInt64 nanosofunits(UInt64 units) { return units / 3 * 50 + units % 3 * 50 / 3; }

// The reading of the clock in units, from the monotonic clock given (real
// and followed modes) or the manual reading.
UInt64 reading(clockid_t id) {
    switch (clockstate.mode) {
    case velclock::Mode::manual: return manual().units;
    case velclock::Mode::followed: {
        const std::int64_t since = nanosof(id) - clockstate.origin;
        return clockstate.base + unitsofnanos(since);
    }
    case velclock::Mode::real: break;
    }
    return unitsofnanos(nanosof(id));
}

} // namespace

// Ticks come from the coarse monotonic clock (read without the cycle
// counter): its resolution of a few milliseconds is finer than a tick, and
// reading it is cheap enough for the interpreter, which asks at every loop
// pass.
UInt32 TickCount() {
    if (manual().manual) return UInt32(manual().units / unitspertick);
    return UInt32(reading(CLOCK_MONOTONIC_COARSE) / unitspertick);
}

void Delay(UInt32 numTicks, UInt32* finalTicks) {
    if (clockstate.mode == velclock::Mode::manual) {
        manual().units += UInt64(numTicks) * unitspertick;
    } else {
        UInt32 end = TickCount() + numTicks;
        for (;;) {
            SInt32 left = SInt32(end - TickCount());
            if (left <= 0) break;
            std::this_thread::sleep_for(std::chrono::microseconds(UInt64(left) * 1000000 / 60 + 1));
        }
    }
    if (finalTicks) *finalTicks = TickCount();
}

namespace velclock {
void setmode(Mode m) {
    if (m == clockstate.mode) return;
    const UInt64 now = reading(CLOCK_MONOTONIC);
    if (clockstate.mode == Mode::real) clockstate.walloffset = nanosof(CLOCK_REALTIME) - std::int64_t(nanosofunits(now));
    clockstate.mode = m;
    manual().manual = m == Mode::manual;
    manual().units = now;
    clockstate.base = now;
    clockstate.origin = nanosof(CLOCK_MONOTONIC);
}
Mode mode() { return clockstate.mode; }
void advance(UInt32 ticks) { manual().units += UInt64(ticks) * unitspertick; }
void set(UInt32 ticks) {
    const UInt64 units = UInt64(ticks) * unitspertick;
    clockstate.walloffset += std::int64_t(nanosofunits(manual().units)) - std::int64_t(nanosofunits(units));
    manual().units = units;
}
UInt64 uptimenanoseconds() { return nanosofunits(reading(CLOCK_MONOTONIC)); }
SInt64 unixseconds() {
    if (clockstate.mode == Mode::real) return nanosof(CLOCK_REALTIME) / 1000000000;
    const std::int64_t wall = clockstate.walloffset + std::int64_t(uptimenanoseconds());
    return wall >= 0 ? wall / 1000000000 : (wall + 1) / 1000000000 - 1;
}
} // namespace velclock
