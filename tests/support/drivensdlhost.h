// The SDL host driven by steps that run whenever its input has been quiet
// for a while, so that each step's input has been taken in and drawn: what
// the Xvfb runs send by xdotool goes through it.
#pragma once

#include "host/sdlhost.h"
#include "platform/screen.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>

namespace testsupport {

class DrivenSdlHost : public velhost::SdlHost {
public:
    using Clock = std::chrono::steady_clock;
    std::deque<std::function<void()>> steps;
    bool pump(UInt32 timeoutticks) override {
        if (SdlHost::pump(0)) {
            last_ = Clock::now();
            return true;
        }
        if (steps.empty() || Clock::now() - last_ < quiet) return SdlHost::pump(std::min<UInt32>(timeoutticks, 1));
        velscreen::update();
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
        last_ = Clock::now();
        return SdlHost::pump(1);
    }
    bool finished() const { return steps.empty() && Clock::now() - last_ > quiet * 3; }

private:
    static constexpr std::chrono::milliseconds quiet{120};
    Clock::time_point last_ = Clock::now();
};

} // namespace testsupport
