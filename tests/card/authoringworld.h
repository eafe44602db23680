// The authoring tools on card One of the "Tour" world: the headless host on
// the fake clock, a tool of the window, simulated clicks and drags (sender 1
// and 2) and the real mouse's scripted presses (sender 0), modifier keys
// held, and the messages the card hears logged as "message target;".
#pragma once

#include "tests/card/headlessworld.h"

#include "card/tools.h"
#include "host/headless.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/input.h"
#include "render/spot.h"
#include "appshell/eventloop.h"

#include <memory>
#include <vector>

namespace authoring {

using namespace cardtest;

inline Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }
inline Rect rc(int top, int left, int bottom, int right) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// Messages the card logs with the short name of their target.
inline std::string targetlogger(std::initializer_list<const char*> messages) {
    std::string h;
    for (const char* m : messages)
        h += std::string("on ") + m + "\r  global log\r  put \"" + m +
             " \" & the id of the target & \";\" after log\rend " + m + "\r";
    return h;
}

class AuthoringWorld : public HeadlessCardWorld {
protected:
    void SetUp() override {
        HeadlessCardWorld::SetUp();
        // As in the player: the script's next step waits while a handler
        // runs, unless it waits for the user.
        host->setbusy(handlersbusy);
    }
    void TearDown() override {
        for (UInt8 key : held) velinput::key(key, 0, false);
        mainglobals.fakeclick = 0;
        mainglobals.dragspeed = 0;
        mainglobals.event.modifiers = 0;
        HeadlessCardWorld::TearDown();
    }

    // Opens card One with the parts and the logging handlers.
    void opencard(const std::vector<pb::part>& parts, std::initializer_list<const char*> messages) {
        for (const auto& p : parts) tour.windows[0].cards[0].parts.push_back(p);
        addhandler("One", targetlogger(messages));
        ASSERT_EQ(opentour(), 0);
        takelog();
    }

    // The window's tool, in the working copy and the window list.
    void settool(SInt16 tool) {
        mainglobals.curwind.tool = tool;
        putwind(mainglobals.curwind.window, &mainglobals.curwind);
    }

    Handle cardparts() const { return mainglobals.curwind.cardspots; }
    spot part(SInt16 n) const { return getspot(cardparts(), n); }
    SInt16 count() const { return SInt16(spotcount(cardparts())); }
    void edit(SInt16 n, const std::function<void(spot&)>& change) {
        spot s = part(n);
        change(s);
        putspot(cardparts(), n, s);
    }

    // Holds modifier keys (the live state) and puts them in the event.
    void hold(std::initializer_list<UInt8> keys) {
        for (UInt8 key : keys) velinput::key(key, 0, true), held.push_back(key);
        mainglobals.event.modifiers = GetCurrentKeyModifiers();
    }
    void release() {
        for (UInt8 key : held) velinput::key(key, 0, false);
        held.clear();
        mainglobals.event.modifiers = 0;
    }

    SInt16 simulated(Point start, Point end, SInt16 sender) {
        mainglobals.fakeclick = 1;
        const SInt16 status = handletools(start, end, sender);
        mainglobals.fakeclick = 0;
        return status;
    }
    SInt16 drag(Point start, Point end) { return simulated(start, end, sourcedrag); }
    SInt16 click(Point at) { return simulated(at, at, sourceclick); }

    // The real mouse: a series of presses, each at a point, moved through
    // the points while down, and let go; waits ticks between presses.
    struct stroke {
        Point at;
        std::vector<Point> moves;
        int after = 40;  // ticks before the next press
    };
    SInt16 presses(const std::vector<stroke>& strokes) {
        for (const auto& s : strokes) {
            host->down(toglobal(s.at), held.empty() ? 0 : GetCurrentKeyModifiers());
            for (Point m : s.moves) host->move(toglobal(m));
            // The hand rests at the last point before letting go: the
            // tracking loops see it while the button is still down.
            if (!s.moves.empty()) host->move(toglobal(s.moves.back()));
            host->up();
            host->wait(UInt32(s.after));
        }
        host->pump(0);
        const Point first = strokes.front().at;
        const SInt16 status = handletools(first, first, sourcemouse);
        while (!host->finished()) host->pump(0);
        FlushEvents(everyEvent, 0);
        return status;
    }

    std::vector<UInt8> held;
};

} // namespace authoring
