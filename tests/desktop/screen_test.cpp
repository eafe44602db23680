// The composed screen: devices, what is presented, the update hold, and the
// cursor drawn over everything.
#include "tests/desktop/desktoptest.h"

#include "platform/clock.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/screenstart.h"
#include "platform/windows.h"
#include "tests/support/addresslimit.h"

#include <algorithm>

namespace {

using desktoptest::Desktop;
using desktoptest::pt;
using desktoptest::rect;
using desktoptest::screenpixel;

class Screen : public Desktop {};

TEST_F(Screen, OneDeviceOfThirtyTwoBits) {
    GDHandle gd = GetMainDevice();
    ASSERT_TRUE(gd);
    EXPECT_EQ(GetGDevice(), gd);
    EXPECT_EQ(GetDeviceList(), gd);
    EXPECT_EQ(GetNextDevice(gd), GDHandle());
    EXPECT_EQ(derefas<GDevice>(gd)->gdRect, rect(0, 0, 640, 480));
    EXPECT_EQ(GetPixDepth(derefas<GDevice>(gd)->gdPMap), 32);
    EXPECT_TRUE(TestDeviceAttribute(gd, mainScreen));
    EXPECT_TRUE(TestDeviceAttribute(gd, screenDevice));
    EXPECT_FALSE(TestDeviceAttribute(gd, 99));
    EXPECT_EQ(HasDepth(gd, 32, 0, 0), 1);
    EXPECT_EQ(HasDepth(gd, 8, 0, 0), 0);
    BitMap bits;
    GetQDGlobalsScreenBits(&bits);
    EXPECT_EQ(bits.bounds, rect(0, 0, 640, 480));
    Rect avail;
    GetAvailableWindowPositioningBounds(gd, &avail);
    EXPECT_EQ(avail, rect(0, GetMBarHeight(), 640, 480));

    struct Gray {
        RGBColor back, fore, mid;
        bool distinct;
    };
    const Gray grays[] = {
        {{0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}, {0x7FFF, 0x7FFF, 0x7FFF}, true},
        {{0x1000, 0x2000, 0x3000}, {0x1000, 0x2000, 0x3000}, {0x1000, 0x2000, 0x3000}, false},
        {{0x1000, 0x1000, 0x1000}, {0x1100, 0x1100, 0x1100}, {0x1080, 0x1080, 0x1080}, false},
    };
    for (const Gray& g : grays) {
        RGBColor fore = g.fore;
        EXPECT_EQ(bool(GetGray(gd, &g.back, &fore)), g.distinct);
        EXPECT_EQ(fore, g.mid);
    }
}

TEST_F(Screen, PresentsWhatChangedAndHoldsWhileLocked) {
    velscreen::update();
    host->takepresented();
    WindowRef w = desktoptest::window(kPlainWindowClass, 0, rect(100, 100, 200, 200));
    velscreen::update();
    std::vector<Rect> shown = host->takepresented();
    ASSERT_FALSE(shown.empty());
    Rect all = shown.front();
    for (const Rect& r : shown) UnionRect(&all, &r, &all);
    EXPECT_EQ(all, rect(99, 99, 201, 201));  // the window with its frame, nothing else
    DisableScreenUpdates();
    DisableScreenUpdates();
    HideWindow(w);
    velscreen::update();
    EXPECT_TRUE(host->takepresented().empty());
    EnableScreenUpdates();
    EXPECT_TRUE(host->takepresented().empty());
    EnableScreenUpdates();
    EXPECT_FALSE(host->takepresented().empty());
    EXPECT_EQ(screenpixel(150, 150), velscreen::desktopcolor & 0xFFFFFF);
}

TEST_F(Screen, TheCursorFollowsTheMouseAndHides) {
    host->move(pt(300, 300));
    runscript([](const EventRecord&) {});
    const Cursor& arrow = cursors::theme(kThemeArrowCursor);
    // A pixel the arrow paints black.
    int bh = -1, bv = -1;
    for (int v = 0; v < 16 && bh < 0; ++v)
        for (int h = 0; h < 16 && bh < 0; ++h)
            if (cursors::pixel(arrow, h, v) == cursors::Ink::black) bh = h, bv = v;
    ASSERT_GE(bh, 0);
    int h = 300 - arrow.hotSpot.h + bh, v = 300 - arrow.hotSpot.v + bv;
    UInt32 desktop = velscreen::desktopcolor & 0xFFFFFF;
    EXPECT_EQ(screenpixel(h, v), 0u);
    HideCursor();
    HideCursor();
    ShowCursor();
    EXPECT_EQ(screenpixel(h, v), desktop);
    ShowCursor();
    EXPECT_EQ(screenpixel(h, v), 0u);
    ObscureCursor();
    EXPECT_FALSE(velscreen::cursorshown());
    host->move(pt(340, 300));
    runscript([](const EventRecord&) {});
    EXPECT_TRUE(velscreen::cursorshown());
    EXPECT_EQ(screenpixel(h, v), desktop);  // moved on: the old place is clean
    EXPECT_EQ(screenpixel(h + 40, v), 0u);
    EXPECT_EQ(SetThemeCursor(kThemeCursorCount), paramErr);
    EXPECT_EQ(SetThemeCursor(kThemeIBeamCursor), noErr);
    Cursor c;
    GetQDGlobalsArrow(&c);
    EXPECT_EQ(c.hotSpot, arrow.hotSpot);
}

// A layer of one colour over its box that notes where it was painted; an
// opaque one covers all of its box.
struct Probe final : velscreen::Layer {
    Rect box;
    UInt32 colour;
    bool solid;
    mutable qd::Region painted;
    Probe(const Rect& b, UInt32 c, bool o) : box(b), colour(c), solid(o) {}
    void paint(const Rect& area, velscreen::Canvas& out) const override {
        painted = qd::unite(painted, qd::Region(area));
        velscreen::fillpixels(out, area, colour);
    }
    Rect extent() const override { return box; }
    bool opaque() const override { return solid; }
};

// A layer is painted only where it shows: not under a layer in front that
// covers it (a window opened over fifty others painted all fifty), but
// beside it and under one that lets it show through.
TEST_F(Screen, ALayerIsPaintedOnlyWhereItShows) {
    const Rect lowbox = rect(100, 100, 300, 300), highbox = rect(150, 150, 250, 250);
    struct Case {
        const char* what;
        bool opaque;
        Rect area;
        qd::Region underpainted;
        Point seen;  // a pixel of the area
        bool seesunder;
    };
    const Case cases[] = {
        {"inside an opaque layer", true, rect(160, 160, 240, 240), qd::Region(), pt(200, 200), false},
        {"beside an opaque layer", true, rect(120, 120, 240, 240),
         qd::diff(qd::Region(rect(120, 120, 240, 240)), qd::Region(highbox)), pt(130, 130), true},
        {"inside a layer that does not cover", false, rect(160, 160, 240, 240), qd::Region(rect(160, 160, 240, 240)),
         pt(200, 200), false},
    };
    const UInt32 under = 0xFF20A040, front = 0xFFC03020;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe low(lowbox, under, true), high(highbox, front, c.opaque);
        velscreen::setlayers(velscreen::Band::menus, {&low});
        velscreen::setlayers(velscreen::Band::overlay, {&high});
        velscreen::update();
        low.painted = high.painted = qd::Region();
        velscreen::invalidate(c.area);
        velscreen::update();
        EXPECT_TRUE(low.painted == c.underpainted);
        EXPECT_TRUE(high.painted == qd::Region(qd::sectrect(c.area, highbox)));
        EXPECT_EQ(screenpixel(c.seen.h, c.seen.v), (c.seesunder ? under : front) & 0xFFFFFF);
        velscreen::setlayers(velscreen::Band::overlay, {});
        velscreen::setlayers(velscreen::Band::menus, {});
    }
}

bool meets(const std::vector<Rect>& rects, const Rect& box) {
    return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
        Rect common;
        return bool(SectRect(&r, &box, &common));
    });
}

Rect structure(WindowRef w) {
    Rect r;
    GetWindowBounds(w, kWindowStructureRgn, &r);
    return r;
}

// A window opened in front of others, or closed, repaints itself and the
// window whose highlight it takes or gives back, not every window there is.
TEST_F(Screen, AWindowOpenedOrClosedInFrontRepaintsOnlyWhatItChanges) {
    WindowRef far = desktoptest::window(kDocumentWindowClass, 0, rect(20, 60, 120, 160));
    WindowRef near = desktoptest::window(kDocumentWindowClass, 0, rect(200, 60, 300, 160));
    velscreen::update();
    host->takepresented();
    WindowRef front = desktoptest::window(kDocumentWindowClass, 0, rect(400, 60, 500, 160));
    velscreen::update();
    std::vector<Rect> shown = host->takepresented();
    EXPECT_TRUE(meets(shown, structure(front)));
    EXPECT_TRUE(meets(shown, structure(near)));  // no longer highlighted
    EXPECT_FALSE(meets(shown, structure(far)));
    DisposeWindow(front);
    velscreen::update();
    shown = host->takepresented();
    EXPECT_TRUE(meets(shown, structure(near)));  // highlighted again
    EXPECT_FALSE(meets(shown, structure(far)));
    EXPECT_EQ(screenpixel(450, 100), velscreen::desktopcolor & 0xFFFFFF);
    DisposeWindow(near);
    DisposeWindow(far);
}

// What a window draws under another is not looked for until it shows:
// nothing is composed for it meanwhile, what it draws where it shows is, and
// all of it shows once the window in front goes.
TEST_F(Screen, DrawingUnderAnotherWindowShowsWhenItIsUncovered) {
    struct Case {
        const char* what;
        Rect front;    // the window in front
        Rect drawing;  // in the content of the window behind, at 100,100
        bool presented;
    };
    const Case cases[] = {
        {"wholly under", rect(80, 80, 220, 220), rect(0, 0, 100, 100), false},
        {"under the part in front", rect(80, 80, 160, 220), rect(10, 10, 50, 90), false},
        {"beside the part in front", rect(80, 80, 160, 220), rect(70, 10, 90, 90), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRef back = desktoptest::window(kPlainWindowClass, 0, rect(100, 100, 200, 200));
        WindowRef front = desktoptest::window(kPlainWindowClass, 0, c.front);
        velclock::advance(1);  // the windows are flushed once a tick
        velscreen::update();
        host->takepresented();
        SetPortWindowPort(back);
        const RGBColor red{0xFFFF, 0, 0};
        RGBForeColor(&red);
        PaintRect(&c.drawing);
        velclock::advance(1);
        velscreen::update();
        Rect drawn = c.drawing;
        OffsetRect(&drawn, 100, 100);
        EXPECT_EQ(meets(host->takepresented(), drawn), c.presented);
        const Point middle = pt((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2);
        EXPECT_EQ(screenpixel(middle.h, middle.v), c.presented ? 0xFF0000u : 0xFFFFFFu);
        HideWindow(front);
        EXPECT_EQ(screenpixel(middle.h, middle.v), 0xFF0000u);
        DisposeWindow(front);
        DisposeWindow(back);
    }
}

// A screen whose pixels find no memory is not made, and says so; the size
// that fits is made after it. Before, the allocation's failure ended the
// player at its start.
TEST_F(Screen, ASizeWithoutMemoryForItsPixelsIsRefused) {
#if defined(__SANITIZE_ADDRESS__) || defined(VELMORA_SANITIZE)
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit here leaves";
#else
    const int answer = testsupport::withaddresslimit(std::size_t(24) << 20, [] {
        if (velscreen::open(4094, 4094)) return 1;  // 64 MB of pixels
        if (!velscreen::open(640, 480)) return 2;
        return velscreen::width() == 640 && velscreen::height() == 480 && velscreen::pixels() ? 0 : 3;
    });
    EXPECT_EQ(answer, 0);
#endif
}

} // namespace
