// A card world driven by the headless host on the fake clock: the host is
// installed from SetUp to TearDown, the clock stands at tick 100000 in manual
// mode, and the event layer is reset afterwards. The fixtures that press the
// real mouse or type through the host derive from it.
#pragma once

#include "tests/card/cardworld.h"

#include "host/headless.h"
#include "platform/clock.h"
#include "platform/events.h"

#include <memory>

namespace cardtest {

class HeadlessCardWorld : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        velclock::setmode(velclock::Mode::manual);
        velclock::set(100000);
        host = std::make_unique<velhost::HeadlessHost>();
        velhost::install(host.get());
    }
    void TearDown() override {
        velhost::install(nullptr);
        host.reset();
        velevents::reset();
        velclock::setmode(velclock::Mode::real);
        CardWorld::TearDown();
    }

    // A point of the current window's content in global coordinates, as
    // the host's mouse takes it.
    Point toglobal(Point p) {
        PortGuard guard(GetWindowPort(mainglobals.curwind.window));
        LocalToGlobal(&p);
        return p;
    }

    std::unique_ptr<velhost::HeadlessHost> host;
};

} // namespace cardtest
