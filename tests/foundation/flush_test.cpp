// Screen flushing, the screen lock and the rectangle helpers.
#include "foundation/flush.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "state/mainglobals.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A copy of a value that may sit at an unaligned place in a packed record.
template <class T> T copy(T value) { return value; }

// The code under test works on global state, so each test starts from zeroed globals, no windows
// or events and a clock that moves when the test advances it.
class Flushing : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
        velscreen::configure(640, 480);
        velwindows::reset();
        velevents::reset();
        velclock::setmode(velclock::Mode::manual);
        // With the clock held at 1000, two flushes in a row see the same time, however long the
        // test takes to run.
        velclock::set(1000);
    }
    void TearDown() override {
        velwindows::reset();
        velevents::reset();
        velclock::setmode(velclock::Mode::real);
    }

    WindowRef cardwindow(SInt16 kind, bool visible = true) {
        const Rect bounds{50, 50, 250, 350};
        // The title is a Pascal string whose first byte, 4, is its length. The kind is set
        // afterwards, since the creation call does not take it.
        WindowRef w = NewCWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\004Card"), visible, 0,
                                 kFirstWindowOfClass, true, 0);
        SetWindowKind(w, kind);
        return w;
    }

    // Draws into the window so that its buffer holds something to show.
    static void draw(WindowRef w, SInt16 left) {
        // PaintRect paints in the current port, so the window's port has to be made current first.
        PortGuard guard(GetWindowPort(w));
        const Rect r{10, left, 20, SInt16(left + 10)};
        PaintRect(&r);
    }
};

TEST_F(Flushing, AtMostThirtyFlushesASecond) {
    WindowRef w = cardwindow(100);
    const CGrafPtr port = GetWindowPort(w);
    draw(w, 10);
    EconomyFlush(port, RgnHandle());
    EXPECT_FALSE(QDIsPortBufferDirty(port));
    EXPECT_EQ(copy(mainglobals.flushpending), 0);

    // The clock has not moved since the first flush, so this one is refused and noted in
    // flushpending.
    draw(w, 30);
    EconomyFlush(port, RgnHandle());
    EXPECT_TRUE(QDIsPortBufferDirty(port));  // too soon: left to the main loop
    EXPECT_EQ(copy(mainglobals.flushpending), 1);

    // With the button held, at once whatever the time.
    velevents::setbutton(true);
    EconomyFlush(port, RgnHandle());
    EXPECT_FALSE(QDIsPortBufferDirty(port));
    velevents::setbutton(false);

    draw(w, 50);
    // Three units after the last flush, made at 1000, is long enough for the next one to go
    // through.
    velclock::advance(3);
    EconomyFlush(port, RgnHandle());
    EXPECT_FALSE(QDIsPortBufferDirty(port));
}

TEST_F(Flushing, OnlyVisibleCardWindowsAreFlushed) {
    for (WindowRef w : {cardwindow(20), cardwindow(100, false), cardwindow(134)}) {
        draw(w, 10);
        // The state before the call is compared with the state after it, so the check holds
        // whether or not drawing marks a hidden window's buffer dirty.
        const bool dirty = QDIsPortBufferDirty(GetWindowPort(w));
        EconomyFlush(GetWindowPort(w), RgnHandle());
        EXPECT_EQ(QDIsPortBufferDirty(GetWindowPort(w)), dirty);
    }
    // A window passed over for its kind or for being hidden is not left for later, unlike a flush
    // that came too soon.
    EXPECT_EQ(copy(mainglobals.flushpending), 0);
}

TEST_F(Flushing, TheScreenLockNests) {
    EXPECT_EQ(unlockscreen(), 1);  // at depth 0: nothing changes
    EXPECT_EQ(copy(mainglobals.lockdepth), 0);
    EXPECT_EQ(lockscreen(), 1);
    EXPECT_EQ(lockscreen(), 2);
    // lockscreen returns the new depth, but unlockscreen returns whether the screen is now
    // unlocked: 0 while one lock remains, 1 at depth 0.
    EXPECT_EQ(unlockscreen(), 0);
    EXPECT_EQ(unlockscreen(), 1);
    EXPECT_EQ(copy(mainglobals.lockdepth), 0);
}

TEST_F(Flushing, RectangleHelpers) {
    const Rect r{0, 0, 100, 100}, inner{10, 10, 99, 99}, bogus{10, 20, 5, 30};
    // Containment is strict, so a rectangle is not inside itself. The bogus one has its bottom, 5,
    // above its top, 10.
    EXPECT_FALSE(rectinrect(&r, &r));
    EXPECT_TRUE(rectinrect(&inner, &r));
    EXPECT_TRUE(BogusRect(&bogus));
    EXPECT_FALSE(BogusRect(&r));
    // The vertical coordinate is measured from the bottom instead, 100 - 10 = 90, and the
    // horizontal one stays.
    const Point p = InvertQDPoint(Point{10, 7}, &r);
    EXPECT_EQ(copy(p.v), 90);
    EXPECT_EQ(copy(p.h), 7);
}

TEST_F(Flushing, PenVisibility) {
    WindowRef w = cardwindow(100);
    const CGrafPtr port = GetWindowPort(w);
    EXPECT_EQ(SetPortPenVisibility(port, -3), -3);
    EXPECT_EQ(GetPortPenVisibility(port), -3);
    // The result is the level just set, not the previous one, which was -3 here.
    EXPECT_EQ(SetPortPenVisibility(port, 0), 0);
}

TEST_F(Flushing, ASheetIsTakenDownOnce) {
    WindowRef w = cardwindow(100);
    const DialogRef sheet = veldialogs::newdialog(kSheetWindowClass, Rect{0, 0, 80, 200}, "", {});
    const WindowRef sheetwindow = GetDialogWindow(sheet);
    ASSERT_EQ(ShowSheetWindow(sheetwindow, w), noErr);
    // The window's reference constant holds the dialog's id, which ties the sheet to its window;
    // it is 0 again once the sheet is gone.
    SetWRefCon(w, SRefCon(sheet.id));
    windloc location{};
    location.window = w;
    location.flags = 1;
    GetRidOfThatSheetNow(&location);
    EXPECT_EQ(copy(location.flags), 0);
    EXPECT_FALSE(IsValidDialog(sheet));
    EXPECT_FALSE(IsValidWindowPtr(sheetwindow));
    EXPECT_EQ(GetWRefCon(w), 0);
    // Without the flag nothing is taken down.
    const DialogRef other = veldialogs::newdialog(kSheetWindowClass, Rect{0, 0, 80, 200}, "", {});
    SetWRefCon(w, SRefCon(other.id));
    // The first call cleared the flag in location, so the second sheet survives and the test has
    // to dispose of it.
    GetRidOfThatSheetNow(&location);
    EXPECT_TRUE(IsValidDialog(other));
    DisposeDialog(other);
}

} // namespace
