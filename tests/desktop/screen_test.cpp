// The composed screen: devices, what is presented, the update hold, and the
// cursor drawn over everything.
#include "tests/desktop/desktoptest.h"

#include "platform/menus.h"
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
