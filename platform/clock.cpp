#include "platform/clock.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

namespace {
// Constant-initialized, so that the clock works from the first static
// initializer on and reading it costs no guarded static.
struct ClockState {
    velclock::Mode mode = velclock::Mode::real;
    UInt32 manualticks = 0;
    std::int64_t startnanos = 0;  // the monotonic clock at the first reading
};
constinit ClockState clock{};

std::int64_t monotonicnanos(clockid_t id) {
    timespec now{};
    clock_gettime(id, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

ClockState& state() {
    if (clock.startnanos == 0) clock.startnanos = monotonicnanos(CLOCK_MONOTONIC);
    return clock;
}
} // namespace

// Ticks come from the coarse monotonic clock (read without the cycle
// counter): its resolution of a few milliseconds is finer than a tick, and
// reading it is cheap enough for the interpreter, which asks at every loop
// pass.
UInt32 TickCount() {
    ClockState& s = state();
    if (s.mode == velclock::Mode::manual) return s.manualticks;
    const std::int64_t elapsed = monotonicnanos(CLOCK_MONOTONIC_COARSE) - s.startnanos;
    return elapsed > 0 ? static_cast<UInt32>(elapsed * 3 / 50000000) : 0;
}

void Delay(UInt32 numTicks, UInt32* finalTicks) {
    ClockState& s = state();
    if (s.mode == velclock::Mode::manual) {
        s.manualticks += numTicks;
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
    ClockState& s = state();
    if (m == Mode::manual && s.mode == Mode::real) s.manualticks = TickCount();
    s.mode = m;
}
Mode mode() { return state().mode; }
void advance(UInt32 ticks) { state().manualticks += ticks; }
void set(UInt32 ticks) { state().manualticks = ticks; }
UInt64 uptimenanoseconds() {
    ClockState& s = state();
    if (s.mode == Mode::manual) return UInt64(s.manualticks) * 1000000000ull / 60;
    const std::int64_t elapsed = monotonicnanos(CLOCK_MONOTONIC) - s.startnanos;
    return elapsed > 0 ? UInt64(elapsed) : 0;
}
} // namespace velclock
