// Waiting for events, timers and handler-style events.
#include "tests/desktop/desktoptest.h"

#include "platform/clock.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "platform/timemanager.h"
#include "platform/windows.h"

#include <string>
#include <vector>

namespace {

using desktoptest::Desktop;
using desktoptest::rect;

class Waiting : public Desktop {};

// The key is posted after the window is shown, yet comes between its activate and its update:
// delivery goes by kind of event, not by order of arrival.
TEST_F(Waiting, ActivateBeforeQueueBeforeUpdate) {
    WindowRef w = 0;
    Rect r = rect(50, 50, 150, 150);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &w), noErr);
    ShowWindow(w);
    EXPECT_EQ(PostEvent(keyDown, 'a'), noErr);
    std::vector<UInt16> kinds;
    EventRecord e;
    // Stops early if nothing is waiting, so a missing event shows as a shorter list.
    for (int i = 0; i < 3 && WaitNextEvent(everyEvent, &e, 0, 0); ++i) kinds.push_back(e.what);
    EXPECT_EQ(kinds, (std::vector<UInt16>{activateEvt, keyDown, updateEvt}));
    // The update stays until the window is brought up to date.
    EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 0, 0));
    EXPECT_EQ(e.what, updateEvt);
    // This pair clears what the window has to redraw; without it the same update would be reported
    // again.
    BeginUpdate(w);
    EndUpdate(w);
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, 0));
    EXPECT_EQ(e.what, nullEvent);
}

// The tick count moves by exactly the sleep asked for. A sleep of 0 still costs one tick, so a
// loop that polls without sleeping sees time pass.
TEST_F(Waiting, HeadlessWaitMovesTheClockInsteadOfSleeping) {
    EventRecord e;
    UInt32 before = TickCount();
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 50, 0));
    EXPECT_EQ(TickCount() - before, 50u);
    before = TickCount();
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, 0));
    EXPECT_EQ(TickCount() - before, 1u);  // one step at least
}

TEST_F(Waiting, WithoutAHostTheWaitPassesAsTime) {
    // With the host taken away, an idle wait must still move the clock by its full sleep.
    velhost::install(nullptr);
    EventRecord e;
    UInt32 before = TickCount();
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 20, 0));
    EXPECT_EQ(TickCount() - before, 20u);
}

TEST_F(Waiting, MouseLeavingTheRegionEndsTheWait) {
    // The mouse is put outside the 100 by 100 region, so the wait ends with an event though
    // nothing was posted.
    host->move(desktoptest::pt(300, 300));
    RgnHandle area = NewRgn();
    SetRectRgn(area, 0, 0, 100, 100);
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 30, area));
    EXPECT_EQ(e.what, osEvt);
    // The top byte of an osEvt message tells which kind it is.
    EXPECT_EQ(UInt32(e.message) >> 24, UInt32(mouseMovedMessage));
    // The wider region holds (300, 300), so the same call now runs out its sleep and returns
    // false.
    SetRectRgn(area, 0, 0, 640, 480);
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 5, area));
    DisposeRgn(area);
}

// A move of the mouse ends a wait at once, with a null event (the caller
// sets the cursor for the new place); a wait without one, or with a move to
// where the mouse already is, lasts its whole sleep.
TEST_F(Waiting, AMoveOfTheMouseEndsTheWait) {
    const struct {
        const char* what;
        bool move;  // the mouse, at (200, 200), moves to the point while waiting
        int h, v;
        UInt32 ticks;
    } cases[] = {
        {"a move", true, 300, 300, 1},
        {"no move", false, 0, 0, 40},
        {"a move to where it is", true, 200, 200, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host->move(desktoptest::pt(200, 200));
        // Pumped before the measured wait, so that the move to the starting place is not what ends
        // it: the "no move" row must last all 40 ticks.
        host->pump(0);
        if (c.move) host->move(desktoptest::pt(c.h, c.v));
        EventRecord e;
        const UInt32 before = TickCount();
        EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 40, nullptr));
        EXPECT_EQ(e.what, nullEvent);
        EXPECT_EQ(TickCount() - before, c.ticks);
    }
}

// The tick of each firing, written by record; tests clear it first because it outlives them.
std::vector<UInt32> fired;

void record(EventLoopTimerRef, void*) { fired.push_back(TickCount()); }

TEST_F(Waiting, LoopTimersFireOnTimeWhileWaiting) {
    fired.clear();
    EventLoopTimerRef timer = 0;
    // At 60 ticks a second the delay is 30 ticks and the interval 15. From 1000 that gives 1030,
    // 1045 and 1060, the last on the final tick of the wait.
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.5, 0.25, record, nullptr, &timer), noErr);
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 60, 0);
    EXPECT_EQ(fired, (std::vector<UInt32>{1030, 1045, 1060}));
    // Put off, then removed: nothing more fires.
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, kEventDurationForever), noErr);
    WaitNextEvent(everyEvent, &e, 60, 0);
    EXPECT_EQ(fired.size(), 3u);
    // Due again in 6 ticks, but removed before any time passes. The 60-tick wait that follows
    // would show a firing if removal had not worked.
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, 0.1), noErr);
    ASSERT_EQ(RemoveEventLoopTimer(timer), noErr);
    WaitNextEvent(everyEvent, &e, 60, 0);
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_EQ(RemoveEventLoopTimer(timer), paramErr);
}

// Runs in the middle of the test's wait, so the key enters the queue while WaitNextEvent is still
// inside its sleep.
void poster(EventLoopTimerRef, void*) { EXPECT_EQ(PostEvent(keyDown, 'z'), noErr); }

TEST_F(Waiting, AnEventPostedMeanwhileEndsTheWait) {
    EventLoopTimerRef timer = 0;
    // Ten ticks from now, and once only, since the interval is 0. The wait asks for 600 ticks but
    // must return at 1010, not 1600.
    InstallEventLoopTimer(GetMainEventLoop(), 10.0 / 60, 0, poster, nullptr, &timer);
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 600, 0));
    EXPECT_EQ(e.what, keyDown);
    EXPECT_EQ(TickCount(), 1010u);
}

int taskfires = 0;
void task(TMTask*) { ++taskfires; }

TEST_F(Waiting, TimeManagerTasks) {
    taskfires = 0;
    TMTask t{};
    t.tmAddr = task;
    InsTime(&t);
    // 100 ms * 60 / 1000 = 6 ticks: the first wait of 5 falls short and the second passes it.
    PrimeTime(&t, 100);  // milliseconds: six ticks
    // The top bit of qType is set while the task is primed and clear again after it has fired.
    EXPECT_TRUE(t.qType & 0x8000);
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 5, 0);
    EXPECT_EQ(taskfires, 0);
    WaitNextEvent(everyEvent, &e, 5, 0);
    EXPECT_EQ(taskfires, 1);
    EXPECT_EQ(t.tmCount, 0);
    EXPECT_FALSE(t.qType & 0x8000);
    // Taken out early it tells what was left.
    PrimeTime(&t, 1000);
    // 30 ticks are 500 of the 1000 ms, so RmvTime leaves the other 500 in tmCount. The later wait
    // runs past the old due time to show the task is really out.
    WaitNextEvent(everyEvent, &e, 30, 0);
    RmvTime(&t);
    EXPECT_EQ(t.tmCount, 500);
    WaitNextEvent(everyEvent, &e, 60, 0);
    EXPECT_EQ(taskfires, 1);
    // Microseconds as a negative count.
    InsTime(&t);
    PrimeTime(&t, -40000);  // 2.4 ticks
    // Two ticks are too early for 2.4, so the task fires on the third.
    WaitNextEvent(everyEvent, &e, 2, 0);
    EXPECT_EQ(taskfires, 1);
    WaitNextEvent(everyEvent, &e, 1, 0);
    EXPECT_EQ(taskfires, 2);
    // The task is a local that the Time Manager knows by address, so it must be out of the queue
    // before the test returns.
    RmvTime(&t);
}

TEST_F(Waiting, DelayMovesTheManualClock) {
    UInt32 end = 0;
    Delay(6, &end);
    EXPECT_EQ(end, 1006u);
    // UpTime counts nanoseconds: 1006 ticks come to 16766666666. Multiplying before dividing keeps
    // the part of a second.
    EXPECT_EQ(UpTime(), AbsoluteTime(1006) * 1000000000ull / 60);
}

// --- handler-style events ------------------------------------------------------------------

class Handlers : public Desktop {};

// The handlers' names in the order they ran, filled by named and cleared by the test before each
// round.
std::vector<std::string> order;

// One procedure plays all the handlers, told apart by the name in its data. "window-new" declines,
// so the event passes on; "window-old" runs the rest of the chain itself and logs again
// afterwards; any other name handles the event.
OSStatus named(EventHandlerCallRef call, EventRef e, void* data) {
    std::string name = static_cast<const char*>(data);
    order.push_back(name);
    if (name == "window-new") return eventNotHandledErr;
    if (name == "window-old") {
        OSStatus rest = CallNextEventHandler(call, e);
        order.push_back("back in window-old");
        return rest;
    }
    return noErr;
}

TEST_F(Handlers, NewestFirstThenParentsAndCallNext) {
    order.clear();
    WindowRef w = 0;
    Rect r = rect(10, 40, 100, 100);
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &w), noErr);
    EventTypeSpec zoom{kEventClassWindow, kEventWindowZoom};
    EventHandlerRef app = 0, old = 0, fresh = 0;
    ASSERT_EQ(InstallApplicationEventHandler(named, 1, &zoom, (void*)"app", &app), noErr);
    ASSERT_EQ(InstallWindowEventHandler(w, named, 1, &zoom, (void*)"window-old", &old), noErr);
    ASSERT_EQ(InstallWindowEventHandler(w, named, 1, &zoom, (void*)"window-new", &fresh), noErr);
    // The window handler installed last is asked first. It declines, "window-old" calls on to
    // "app", and only then logs its return, so that entry comes last. The noErr is the application
    // handler's, handed back through the chain.
    OSStatus result = velhandlers::send(GetWindowEventTarget(w), kEventClassWindow, kEventWindowZoom, [](EventRef) {});
    EXPECT_EQ(result, noErr);
    EXPECT_EQ(order, (std::vector<std::string>{"window-new", "window-old", "app", "back in window-old"}));

    // Other kinds go past them; removed handlers are not asked; a window's
    // handlers go with it.
    order.clear();
    EXPECT_EQ(velhandlers::send(GetWindowEventTarget(w), kEventClassWindow, kEventWindowClose, [](EventRef) {}),
              eventNotHandledErr);
    RemoveEventHandler(old);
    DisposeWindow(w);
    // One window handler was removed by hand and the other went with its window, so only the
    // application's is left to answer.
    EXPECT_EQ(velhandlers::send(GetWindowEventTarget(w), kEventClassWindow, kEventWindowZoom, [](EventRef) {}), noErr);
    EXPECT_EQ(order, (std::vector<std::string>{"app"}));
    EXPECT_EQ(RemoveEventHandler(old), paramErr);
    // A target that does not exist is refused at installation.
    EXPECT_EQ(InstallEventHandler(EventTargetRef(12345), named, 1, &zoom, nullptr, nullptr), paramErr);
}

TEST_F(Handlers, ParametersKeepTheirType) {
    EventRef e = 0;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, 0, 0, &e), noErr);
    SInt32 delta = -3;
    SetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, 4, &delta);
    SInt32 got = 0;
    EventParamType type = 0;
    UInt32 size = 0;
    EXPECT_EQ(GetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, &type, 4, &size, &got), noErr);
    EXPECT_EQ(got, -3);
    EXPECT_EQ(type, typeSInt32);
    // The type must match exactly: a signed value is not found as an unsigned one of the same
    // size. typeWildCard takes it as whatever it was stored as.
    EXPECT_EQ(GetEventParameter(e, kEventParamMouseWheelDelta, typeUInt32, nullptr, 4, nullptr, &got),
              eventParameterNotFoundErr);
    EXPECT_EQ(GetEventParameter(e, kEventParamMouseWheelDelta, typeWildCard, nullptr, 4, nullptr, &got), noErr);
    EXPECT_EQ(GetEventParameter(e, kEventParamKeyCode, typeWildCard, nullptr, 4, nullptr, &got),
              eventParameterNotFoundErr);
    // A short buffer gets what fits; the whole size is told.
    UInt8 first = 0;
    // One byte of four is copied and the call still succeeds, so a caller learns of the cut only
    // by comparing the size with its buffer.
    EXPECT_EQ(GetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, nullptr, 1, &size, &first), noErr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(GetEventClass(e), kEventClassMouse);
    EXPECT_EQ(GetEventKind(e), UInt32(kEventMouseWheelMoved));
    // A new event starts with a count of 1: retaining makes 2, the first release 1, the second 0.
    // After that the reference is dead, and reading from it gives paramErr.
    RetainEvent(e);
    ReleaseEvent(e);
    EXPECT_EQ(GetEventRetainCount(e), 1u);
    ReleaseEvent(e);
    EXPECT_EQ(GetEventRetainCount(e), 0u);
    EXPECT_EQ(GetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, nullptr, 4, nullptr, &got), paramErr);
}

TEST_F(Handlers, UserCancelAndContextualClicks) {
    // Builds a raw key event, asks whether it means cancel, and releases the event before
    // returning the answer.
    auto rawkey = [](UInt32 code, char c, UInt32 modifiers) {
        EventRef e = 0;
        CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &e);
        SetEventParameter(e, kEventParamKeyCode, typeUInt32, 4, &code);
        SetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, 1, &c);
        SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, 4, &modifiers);
        bool cancel = IsUserCancelEventRef(e);
        ReleaseEvent(e);
        return cancel;
    };
    // Two keys cancel: a period with Command and Escape without it. The swapped pairs below show
    // that the modifier counts in both.
    EXPECT_TRUE(rawkey(0x2F, '.', cmdKey));
    EXPECT_TRUE(rawkey(kVKEscape, 27, 0));
    EXPECT_FALSE(rawkey(0x2F, '.', 0));
    EXPECT_FALSE(rawkey(kVKEscape, 27, cmdKey));

    EventRecord click{};
    click.what = mouseDown;
    click.modifiers = controlKey;
    // The same mouse press asks for a contextual menu with Control held, but not with Command.
    EXPECT_TRUE(IsShowContextualMenuClick(&click));
    click.modifiers = cmdKey;
    EXPECT_FALSE(IsShowContextualMenuClick(&click));
}

} // namespace
