#include "shell/eventloop.h"

#include "foundation/eventqueue.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/quickdraw.h"
#include "script/tokenizer.h"
#include "shell/dispatch.h"
#include "shell/handlers.h"
#include "shell/mainglobals.h"
#include "shell/messagebox.h"
#include "storage/objects_standin.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> calls;

void record(const char* name) { calls.emplace_back(name); }

// Routes that only record where an event went.
eventroutes recorders() {
    return eventroutes{
        [] { record("mousedown"); },
        [] { record("key"); },
        [] { record("update"); },
        [] { record("disk"); },
        [] { record("activate"); },
        [](SInt16 resume) { record(resume ? "resume" : "suspend"); },
        [] { record("highlevel"); },
        [] { record("wheel"); },
        [] { record("idle"); },
    };
}

class Loop : public shelltest::Shell {
protected:
    void SetUp() override {
        Shell::SetUp();
        calls.clear();
        dispatchroutes() = recorders();
    }
    void TearDown() override {
        dispatchroutes() = playerroutes();
        Shell::TearDown();
    }
};

TEST_F(Loop, EventsGoByKind) {
    prepare();
    struct Case {
        UInt16 what;
        UInt32 message;
        const char* route;  // null: ignored
    };
    const Case cases[] = {
        {mouseDown, 0, "mousedown"},
        {keyDown, 'a', "key"},
        {autoKey, 'a', "key"},
        {updateEvt, 1, "update"},
        {diskEvt, volumemounted, "disk"},
        {activateEvt, 1, "activate"},
        {osEvt, 0x01000001, "resume"},
        {osEvt, 0x01000000, "suspend"},
        {osEvt, 0xFA000000, nullptr},  // mouse moved: not handled here
        {kHighLevelEvent, FOUR_CHAR_CODE("aevt"), "highlevel"},
        {wheelEvt, 0, "wheel"},
        {keyUp, 'a', nullptr},
        {mouseUp, 0, nullptr},
    };
    for (const Case& c : cases) {
        calls.clear();
        mainglobals.event = EventRecord{c.what, c.message, 0, {0, 0}, 0};
        HandleEvent(1, 0);
        std::vector<std::string> expected;
        if (c.route) expected.push_back(c.route);
        EXPECT_EQ(calls, expected) << c.what;
    }
    calls.clear();
    HandleEvent(0, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"idle"});
}

TEST_F(Loop, TheInternalQueueIsServedFirst) {
    prepare();
    PostEvent(mouseDown, 0);
    EventRecord disk{};
    disk.what = diskEvt;
    disk.message = volumemounted;
    PostEventToInternalQueue(&disk);
    looppass pass;
    eventpass(pass);
    eventpass(pass);
    EXPECT_EQ(calls, (std::vector<std::string>{"disk", "mousedown"}));
}

TEST_F(Loop, EachPassResetsWhatScriptsLeaveBehind) {
    prepare();
    mainglobalsrec& g = mainglobals;
    g.lockmessages = g.lockrecent = 1;
    g.dragspeed = 5;
    g.remapcolor = 0;
    g.dblclicked = 1;
    g.sending = 2;
    g.leveltop = 3;
    g.erroroffset = 7;
    g.repeattop = g.switchtop = 2;
    g.trydepth = 1;
    g.exprdepth = 4;
    looppass pass;
    eventpass(pass);
    EXPECT_EQ(g.lockmessages, 0);
    EXPECT_EQ(g.lockrecent, 0);
    EXPECT_EQ(g.dragspeed, 0);
    EXPECT_EQ(g.remapcolor, 1);
    EXPECT_EQ(g.dblclicked, 0);
    EXPECT_EQ(g.sending, 0);
    EXPECT_EQ(g.leveltop, -1);
    EXPECT_EQ(SInt32(g.erroroffset), -1);
    EXPECT_EQ(g.repeattop, -1);
    EXPECT_EQ(g.switchtop, -1);
    EXPECT_EQ(g.trydepth, 0);
    EXPECT_EQ(g.exprdepth, -1);
    EXPECT_EQ(g.inloop, 1);
}

TEST_F(Loop, LockMenusWaitsForTheFront) {
    prepare();
    mainglobals.lockmenus = 1;
    velprocess::setfront(false);
    looppass pass;
    eventpass(pass);
    EXPECT_EQ(mainglobals.lockmenus, 1);
    EXPECT_EQ(mainglobals.suspended, 1);
    velprocess::setfront(true);
    eventpass(pass);
    EXPECT_EQ(mainglobals.lockmenus, 0);
    EXPECT_EQ(mainglobals.suspended, 0);
}

// The loop sleeps its own time (fgsleep in front, bgsleep behind) while
// something needs null events at that rate (here a handler of idle or
// mouseWithin, a drag), and longer while nothing does.
TEST_F(Loop, TheWaitSleepsByFrontDragAndWhatNeedsNullEvents) {
    prepare();
    struct Case {
        bool hadevent, front, dragging, nullhandler;
        UInt32 sleep;
    };
    const Case cases[] = {
        {true, true, false, true, 0},     // right after an event
        {false, true, false, true, 2},    // foreground sleep: idle is sent at that rate
        {false, true, false, false, 30},  // nothing needs null events: the long sleep
        {false, false, false, true, 50},  // background sleep
        {false, false, false, false, 50}, // background sleep, longer than the long sleep
        {false, false, true, true, 2},    // a drag sleeps the foreground time even behind
        {false, false, true, false, 2},
    };
    const bool seen = nullhandlerseen;
    for (const Case& c : cases) {
        velprocess::setfront(c.front);
        velevents::setbutton(c.dragging);
        host->wait(1000);  // the button stays down while the script lasts
        mainglobals.curdrag = c.dragging ? DragRef(1) : DragRef();
        nullhandlerseen = c.nullhandler;
        looppass pass;
        pass.hadevent = c.hadevent;
        eventpass(pass);
        EXPECT_EQ(pass.sleep, c.sleep) << c.hadevent << c.front << c.dragging << c.nullhandler;
    }
    nullhandlerseen = seen;
    velevents::setbutton(false);
}

TEST_F(Loop, PensLeftHiddenAreShownAgain) {
    prepare();
    WindowRef window = openwindow();
    {
        PortGuard guard(GetWindowPort(window));
        HidePen();
        HidePen();
    }
    looppass pass;
    eventpass(pass);
    EXPECT_EQ(GetPortPenVisibility(GetWindowPort(window)), 0);
}

class Switching : public shelltest::Shell {};

TEST_F(Switching, TheHostWindowsFocusSuspendsAndResumes) {
    ASSERT_EQ(start(), 1);
    openwindow();
    standinworld::setscript(3,
                            "on suspend\rput \"s\"\rend suspend\r"
                            "on resume\rput \"r\"\rend resume\r");
    std::vector<std::string> shown;
    setmessagelistener([&](std::string_view line, bool) { shown.emplace_back(line); });
    looppass pass;
    do eventpass(pass);  // the window's activation first
    while (pass.hadevent);
    velinput::focus(false);
    eventpass(pass);
    EXPECT_EQ(mainglobals.suspended, 1);
    velinput::focus(true);
    eventpass(pass);
    EXPECT_EQ(mainglobals.suspended, 0);
    setmessagelistener({});
    EXPECT_EQ(shown, (std::vector<std::string>{"s", "r"}));
}

TEST_F(Switching, AResumeWithoutAWindowSendsNothing) {
    ASSERT_EQ(start(), 1);
    std::vector<std::string> shown;
    setmessagelistener([&](std::string_view line, bool) { shown.emplace_back(line); });
    mfswitch(0);
    mfswitch(1);
    setmessagelistener({});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(mainglobals.menubarshown, mainglobals.menubar);
}

TEST_F(Switching, TheBusyCursorTurnsWhereTheEventLayerTakesInput) {
    ASSERT_EQ(start(), 1);
    startbusycursor();
    UInt32 before = busycursorframe();
    host->wait(30);
    EventRecord event;
    // The wait passes a tick at each look at the events.
    for (int i = 0; i < 32; ++i) EventAvail(everyEvent, &event);
    EXPECT_GT(busycursorframe(), before);
    stopbusycursor();
    EXPECT_TRUE(mainglobals.cursorhand == nullptr);
}

} // namespace
