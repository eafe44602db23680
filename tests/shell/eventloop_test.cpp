#include "appshell/eventloop.h"

#include "files/dialogs.h"
#include "foundation/eventqueue.h"
#include "foundation/variables.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/quickdraw.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/tokenizer.h"
#include "appshell/dispatch.h"
#include "shell/handlers.h"
#include "state/mainglobals.h"
#include "shell/messagebox.h"
#include "shell/windowlist.h"
#include "storage/objects_standin.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

#include <cstring>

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
    EXPECT_EQ(PostEvent(mouseDown, 0), noErr);
    EventRecord disk{};
    disk.what = diskEvt;
    disk.message = volumemounted;
    EXPECT_EQ(PostEventToInternalQueue(&disk), noErr);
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
    interp().messages.sending = 2;
    interp().messages.leveltop = 3;
    interp().errors.offset = 7;
    interp().stacks.repeattop = interp().stacks.switchtop = 2;
    interp().stacks.trydepth = 1;
    interp().stacks.exprdepth = 4;
    g.repeattop = g.exprdepth = 0;
    looppass pass;
    eventpass(pass);
    EXPECT_EQ(g.lockmessages, 0);
    EXPECT_EQ(g.lockrecent, 0);
    EXPECT_EQ(g.dragspeed, 0);
    EXPECT_EQ(g.remapcolor, 1);
    EXPECT_EQ(g.dblclicked, 0);
    EXPECT_EQ(interp().messages.sending, 0);
    EXPECT_EQ(interp().messages.leveltop, -1);
    EXPECT_EQ(SInt32(interp().errors.offset), -1);
    EXPECT_EQ(interp().stacks.repeattop, -1);
    EXPECT_EQ(interp().stacks.switchtop, -1);
    EXPECT_EQ(interp().stacks.trydepth, 0);
    EXPECT_EQ(interp().stacks.exprdepth, -1);
    EXPECT_EQ(g.repeattop, -1);  // the copies external code reads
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
// something needs null events at that rate (a drag here), never less, and
// otherwise until the first thing falls due: "idle" (while a handler of idle
// or mouseWithin was seen), the next "mouseWithin" while the mouse rests in
// a part (here the mouse's next tracking pass); with nothing due, a minute.
TEST_F(Loop, TheWaitSleepsUntilSomethingIsDue) {
    prepare();
    struct Case {
        bool hadevent, front, dragging, nullhandler;
        UInt32 idlein;    // ticks until "idle" is due
        UInt32 withinin;  // the mouse rests in a part: ticks until it is tracked again (0: in none)
        UInt32 sleep;
    };
    const Case cases[] = {
        {true, true, false, true, 0, 0, 0},         // right after an event
        {false, true, false, true, 0, 0, 2},        // "idle" due at every pass: the foreground sleep
        {false, true, false, true, 45, 0, 45},      // until "idle" is due
        {false, true, false, true, 900, 500, 500},  // until "mouseWithin" is due
        {false, true, false, false, 45, 500, 3600}, // no handler of either: nothing is due
        {false, false, false, true, 0, 0, 50},      // background sleep
        {false, false, false, true, 45, 0, 50},     // never shorter than the background sleep
        {false, false, false, true, 90, 0, 90},
        {false, false, false, false, 0, 0, 3600},
        {false, false, true, true, 45, 0, 2},       // a drag sleeps the foreground time even behind
        {false, false, true, false, 0, 0, 2},
    };
    const bool seen = nullhandlerseen;
    for (const Case& c : cases) {
        velprocess::setfront(c.front);
        velevents::setbutton(c.dragging);
        host->wait(100000);  // the button stays down while the script lasts
        mainglobals.curdrag = c.dragging ? DragRef(1) : DragRef();
        nullhandlerseen = c.nullhandler;
        mainglobals.nextidle = TickCount() + c.idlein;
        mainglobals.mousespot = c.withinin ? 0 : -1;
        mainglobals.nexttrack = TickCount() + c.withinin;
        mainglobals.allowmousewithin = 1;
        looppass pass;
        pass.hadevent = c.hadevent;
        eventpass(pass);
        EXPECT_EQ(pass.sleep, c.sleep) << c.hadevent << c.front << c.dragging << c.nullhandler << " " << c.idlein
                                       << c.withinin;
    }
    nullhandlerseen = seen;
    mainglobals.mousespot = -1;
    mainglobals.curdrag = DragRef();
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

// Sheets of the alert command on a card window: the script goes on at once,
// and the button pressed later, by the user or by the time-out, reaches the
// card from the event loop as "sheetButton" with its title as the parameter's
// value, whatever quotes, returns and script words the title holds.
namespace {

using shelltest::pstring;

class Sheets : public shelltest::Shell {
protected:
    void SetUp() override {
        Shell::SetUp();
        prepare();
        window = openwindow();
        standinworld::setscript(hiercard, "on sheetButton t\rglobal got\rput t into got\rend sheetButton\r");
    }
    // Runs the host's script through the player's handling of sheet events.
    void pump() {
        while (!host->finished()) {
            EventRecord e;
            if (!WaitNextEvent(everyEvent, &e, 1, nullptr)) continue;
            if (sheetevent(&e)) continue;
            if (e.what == updateEvt) {
                BeginUpdate(WindowRef(e.message));
                EndUpdate(WindowRef(e.message));
            }
        }
    }
    static std::string global(const char* name) {
        const Size n = GetHandleSize(interp().variables.globals) / Size(sizeof(varentry));
        for (Size i = 0; i < n; ++i) {
            varentry e = derefas<varentry>(interp().variables.globals)[i];
            if (GetHandleSize(e.name) == Size(std::strlen(name)) &&
                std::memcmp(derefread(e.name), name, std::strlen(name)) == 0)
                return shelltest::text(derefas<fred>(e.value)->text);
        }
        return "<none>";
    }
    static UInt16 sheetflag(WindowRef w) {
        windloc record{};
        getwind(w, &record);
        return record.flags & 1;
    }
    WindowRef window{};
};

TEST_F(Sheets, AButtonClickedLaterReachesTheCard) {
    const std::string title = "He said \"hi\"\rput 1 into hacked";
    const auto message = pstring("Go on?"), ok = pstring(title), cancel = pstring("Cancel");
    ASSERT_EQ(runalert(message.c_str(), nullptr, 1, 1, 2, cancel.c_str(), ok.c_str(), nullptr, 0), 0)
        << "a sheet returns at once";
    DialogRef sheet = GetDialogFromWindow(FrontWindow());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(GetWRefCon(window), SRefCon(sheet.id));
    EXPECT_EQ(sheetflag(window), 1);
    // A click on the default button, later.
    velhost::Step s;
    s.kind = velhost::Step::Kind::call;
    s.call = [sheet] {
        Rect content, box;
        GetWindowBounds(GetDialogWindow(sheet), kWindowContentRgn, &content);
        DialogItemType type;
        ControlRef c;
        GetDialogItem(sheet, 1, &type, &c, &box);
        velinput::mousemoved(Point{SInt16(content.top + box.top + 5), SInt16(content.left + box.left + 5)});
        velinput::mousebutton(true, 1);
    };
    host->add(s);
    host->up();
    pump();
    EXPECT_EQ(global("got"), title);
    EXPECT_EQ(global("hacked"), "<none>") << "nothing in the title runs";
    EXPECT_FALSE(IsValidDialog(sheet));
    EXPECT_EQ(GetWRefCon(window), 0);
    EXPECT_EQ(sheetflag(window), 0);
}

TEST_F(Sheets, KeysPressTheSheetsButtons) {
    const auto message = pstring("Go on?"), no = pstring("No"), yes = pstring("Yes");
    ASSERT_EQ(runalert(message.c_str(), nullptr, 1, 1, 2, no.c_str(), yes.c_str(), nullptr, 0), 0);
    host->key("escape");
    pump();
    EXPECT_EQ(global("got"), "No");
    ASSERT_EQ(runalert(message.c_str(), nullptr, 1, 1, 2, no.c_str(), yes.c_str(), nullptr, 0), 0);
    host->key("return");
    pump();
    EXPECT_EQ(global("got"), "Yes");
}

TEST_F(Sheets, TheTimeOutSendsTheDefaultTitle) {
    const auto message = pstring("Go on?"), yes = pstring("Yes");
    ASSERT_EQ(runalert(message.c_str(), nullptr, 1, 1, 1, yes.c_str(), nullptr, nullptr, 2), 0);
    host->wait(60);
    pump();
    EXPECT_EQ(global("got"), "<none>") << "not before its time";
    host->wait(90);
    pump();
    EXPECT_EQ(global("got"), "Yes");
}

TEST_F(Sheets, InputStartsTheTimeOutAgain) {
    const auto message = pstring("Go on?"), yes = pstring("Yes");
    ASSERT_EQ(runalert(message.c_str(), nullptr, 1, 1, 1, yes.c_str(), nullptr, nullptr, 2), 0);
    host->wait(60);
    host->key("a");
    host->wait(90);
    pump();
    EXPECT_EQ(global("got"), "<none>") << "idle for 90 ticks only";
    host->wait(40);
    pump();
    EXPECT_EQ(global("got"), "Yes");
}

} // namespace
