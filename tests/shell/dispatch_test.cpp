/*
 * Sends events through the running shell and checks what they do to the windows and to
 * mainglobals. The mouse tests post a click to the internal queue and run one pass of the loop;
 * the update test fills mainglobals.event itself and calls HandleEvent directly.
 */
#include "appshell/dispatch.h"

#include "foundation/eventqueue.h"
#include "platform/windows.h"
#include "appshell/eventloop.h"
#include "shell/handlers.h"
#include "state/mainglobals.h"
#include "shell/messagebox.h"
#include "storage/objects_standin.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

namespace {

class Dispatch : public shelltest::Shell {
protected:
    void SetUp() override {
        Shell::SetUp();
        // A fatal failure here keeps the test body from running on a shell that did not start.
        ASSERT_EQ(start(), 1);
    }
    // Posts a mouse-down at a global point and runs the loop until it is handled.
    void mousedown(Point where, UInt32 message = 0) {
        EventRecord e{};
        e.what = mouseDown;
        e.message = message;
        e.where = where;
        // The internal queue is served before ordinary events, so a single pass reaches this click
        // even if others are waiting.
        EXPECT_EQ(PostEventToInternalQueue(&e), noErr);
        looppass pass;
        eventpass(pass);
    }
    static Point centre(WindowRef window) {
        Rect r;
        GetWindowBounds(window, kWindowContentRgn, &r);
        // A Point takes the vertical coordinate first: bounds of 100, 300, 300, 600 give 200 down
        // and 450 across.
        return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    }
};

TEST_F(Dispatch, AContextualClickReachesTheCardWithTheControlKey) {
    WindowRef window = openwindow();
    mousedown(centre(window), contextclickmessage);
    EXPECT_EQ(mainglobals.event.what, mouseDown);
    // The event was posted with no modifiers, so the control bit can only come from handling the
    // message.
    EXPECT_TRUE(mainglobals.event.modifiers & controlKey);
    EXPECT_EQ(mainglobals.contextclick, 0);  // cleared after the event
}

TEST_F(Dispatch, AClickOnAWindowBehindBringsItForward) {
    WindowRef back = openwindow();
    Rect bounds{100, 300, 300, 600};
    WindowRef front = 0;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &front), noErr);
    SetWindowKind(front, 114);
    ShowWindow(front);
    SelectWindow(front);
    // Without this the last check could pass with the click doing nothing.
    ASSERT_EQ(FrontNonFloatingWindow(), front);
    Rect r;
    GetWindowBounds(back, kWindowContentRgn, &r);
    mousedown(Point{SInt16(r.top + 5), SInt16(r.left + 5)});  // a corner the other window leaves free
    EXPECT_EQ(FrontNonFloatingWindow(), back);
    EXPECT_FALSE(mainglobals.event.modifiers & controlKey);
}

TEST_F(Dispatch, UpdatesRedrawTheMessageBox) {
    fred value{};
    EXPECT_EQ(charstonewfred("shown", 5, &value), 0);
    drawmessage(&value, 0);
    disposfred(&value);
    Rect all{0, 0, 100, 600};
    // Gives the window a pending update region, so that finding it empty afterwards shows the
    // handler dealt with it.
    InvalWindowRect(mainglobals.msgwind, &all);
    mainglobals.event = EventRecord{updateEvt, mainglobals.msgwind.id, 0, {0, 0}, 0};
    // The 1 says an event is present; with 0 HandleEvent would take the idle route instead.
    HandleEvent(1, 0);
    RgnHandle pending = NewRgn();
    GetWindowRegion(mainglobals.msgwind, kWindowUpdateRgn, pending);
    EXPECT_TRUE(EmptyRgn(pending));
    DisposeRgn(pending);
}

} // namespace
