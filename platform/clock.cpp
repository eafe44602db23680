#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace {
struct ClockState {
    velclock::Mode mode = velclock::Mode::real;
    UInt32 manualticks = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
ClockState& state() {
    static ClockState s;
    return s;
}
} // namespace

UInt32 TickCount() {
    ClockState& s = state();
    if (s.mode == velclock::Mode::manual) return s.manualticks;
    auto elapsed = std::chrono::steady_clock::now() - s.start;
    auto micro = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    return static_cast<UInt32>(micro * 60 / 1000000);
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
    auto elapsed = std::chrono::steady_clock::now() - s.start;
    return static_cast<UInt64>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}
} // namespace velclock
