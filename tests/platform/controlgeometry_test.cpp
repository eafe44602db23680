// Geometry and hit testing of scroll bars, sliders, little arrows, tabs and
// segmented views, as literal tables.
#include "platform/controls/geometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velcontrols;

namespace {

Rect r(int left, int top, int right, int bottom) { return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}; }
Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

void expectrect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.right, want.right) << what;
    EXPECT_EQ(got.bottom, want.bottom) << what;
}

} // namespace

TEST(ControlGeometry, ScrollBarThumbsByValueAndViewSize) {
    struct Case {
        Rect bounds;
        SInt32 value, minimum, maximum, viewsize;
        bool proportional;
        bool hasthumb;
        Rect thumb;
    };
    // A vertical bar 16 wide and 216 high: arrows of 16, a track of 184.
    const Case cases[] = {
        {r(0, 0, 16, 216), 0, 0, 100, 0, true, true, r(0, 16, 16, 32)},      // no view size: a square
        {r(0, 0, 16, 216), 100, 0, 100, 0, true, true, r(0, 184, 16, 200)},  // at the end
        {r(0, 0, 16, 216), 50, 0, 100, 0, true, true, r(0, 100, 16, 116)},   // (184 - 16) / 2 = 84
        {r(0, 0, 16, 216), 0, 0, 100, 100, true, true, r(0, 16, 16, 108)},   // half the track
        {r(0, 0, 16, 216), 100, 0, 100, 100, true, true, r(0, 108, 16, 200)},
        {r(0, 0, 16, 216), 0, 0, 100, 100, false, true, r(0, 16, 16, 32)},   // classic: square
        {r(0, 0, 16, 216), 0, 0, 1000, 1, true, true, r(0, 16, 16, 32)},     // never shorter than the width
        {r(0, 0, 16, 216), 500, 0, 100, 0, true, true, r(0, 184, 16, 200)},  // value beyond the range is held in
        {r(0, 0, 16, 216), 0, 0, 0, 0, true, false, r(0, 0, 0, 0)},          // empty range: no thumb
        {r(0, 0, 16, 40), 0, 0, 100, 0, true, false, r(0, 0, 0, 0)},         // too short for a thumb
        {r(10, 20, 210, 36), 25, 0, 100, 0, true, true, r(64, 20, 80, 36)},  // horizontal: 26 + 152/4 = 64
        {r(0, 0, 16, 216), -50, -100, 0, 0, true, true, r(0, 100, 16, 116)}, // negative ranges
    };
    for (const Case& c : cases) {
        ScrollBarGeometry g = scrollbargeometry(c.bounds, c.value, c.minimum, c.maximum, c.viewsize, c.proportional);
        EXPECT_EQ(g.hasthumb, c.hasthumb) << c.value << " " << c.viewsize;
        if (c.hasthumb) expectrect(g.thumb, c.thumb, "thumb");
    }
    // A bar shorter than two arrows splits between them.
    ScrollBarGeometry tiny = scrollbargeometry(r(0, 0, 16, 20), 0, 0, 10, 0, true);
    expectrect(tiny.up, r(0, 0, 16, 10), "up");
    expectrect(tiny.down, r(0, 10, 16, 20), "down");
}

TEST(ControlGeometry, ScrollBarPartsAndThumbDragging) {
    const Rect bounds = r(0, 0, 16, 216);
    ScrollBarGeometry g = scrollbargeometry(bounds, 50, 0, 100, 0, true);  // thumb 100..116
    struct Case { Point p; ControlPartCode part; };
    const Case cases[] = {
        {pt(8, 0), kControlUpButtonPart},     {pt(8, 15), kControlUpButtonPart},
        {pt(8, 16), kControlPageUpPart},      {pt(8, 99), kControlPageUpPart},
        {pt(8, 100), kControlIndicatorPart},  {pt(8, 115), kControlIndicatorPart},
        {pt(8, 116), kControlPageDownPart},   {pt(8, 199), kControlPageDownPart},
        {pt(8, 200), kControlDownButtonPart}, {pt(15, 215), kControlDownButtonPart},
        {pt(16, 100), kControlNoPart},        {pt(8, 216), kControlNoPart},   {pt(-1, 50), kControlNoPart},
    };
    for (const Case& c : cases) EXPECT_EQ(scrollbarpart(g, bounds, 0, 100, c.p), c.part) << c.p.h << "," << c.p.v;
    // An empty range has no parts at all.
    EXPECT_EQ(scrollbarpart(g, bounds, 5, 5, pt(8, 5)), kControlNoPart);
    // The thumb moves 168 pixels over the range of 100.
    struct Drag { int moved; SInt32 value; };
    const Drag drags[] = {{0, 50}, {84, 100}, {200, 100}, {-84, 0}, {-300, 0}, {17, 60}, {-2, 49}};
    for (const Drag& d : drags) EXPECT_EQ(scrollbarthumbvalue(g, 50, 0, 100, d.moved), d.value) << d.moved;
}

TEST(ControlGeometry, SlidersAndLittleArrows) {
    // Horizontal slider 0..100 over 111 pixels: the thumb 11 wide travels 100.
    const Rect bounds = r(0, 0, 111, 20);
    SliderGeometry g = slidergeometry(bounds, 30, 0, 100, kControlSliderDoesNotPoint, 0);
    expectrect(g.thumb, r(30, 0, 41, 20), "thumb");
    EXPECT_EQ(sliderpart(g, bounds, pt(35, 10)), kControlIndicatorPart);
    EXPECT_EQ(sliderpart(g, bounds, pt(10, 10)), kControlPageUpPart);
    EXPECT_EQ(sliderpart(g, bounds, pt(80, 10)), kControlPageDownPart);
    EXPECT_EQ(sliderpart(g, bounds, pt(80, 25)), kControlNoPart);
    EXPECT_EQ(sliderthumbvalue(g, 30, 0, 100, 25), 55);
    EXPECT_EQ(sliderthumbvalue(g, 30, 0, 100, -40), 0);
    // Tick marks pointing down take the bottom 6 pixels from the thumb.
    SliderGeometry ticked = slidergeometry(bounds, 0, 0, 100, kControlSliderPointsDownOrRight, 5);
    expectrect(ticked.thumb, r(0, 0, 11, 14), "ticked thumb");
    // A vertical slider has its minimum at the bottom.
    const Rect tall = r(0, 0, 20, 111);
    SliderGeometry v = slidergeometry(tall, 0, 0, 100, kControlSliderDoesNotPoint, 0);
    expectrect(v.thumb, r(0, 100, 20, 111), "vertical thumb");
    EXPECT_EQ(sliderpart(v, tall, pt(10, 10)), kControlPageDownPart);
    EXPECT_EQ(sliderthumbvalue(v, 0, 0, 100, -50), 50);

    const Rect arrows = r(0, 0, 13, 22);
    EXPECT_EQ(littlearrowspart(arrows, pt(6, 0)), kControlUpButtonPart);
    EXPECT_EQ(littlearrowspart(arrows, pt(6, 10)), kControlUpButtonPart);
    EXPECT_EQ(littlearrowspart(arrows, pt(6, 11)), kControlDownButtonPart);
    EXPECT_EQ(littlearrowspart(arrows, pt(6, 21)), kControlDownButtonPart);
    EXPECT_EQ(littlearrowspart(arrows, pt(13, 5)), kControlNoPart);
}

TEST(ControlGeometry, TabsAndSegments) {
    // Three titles 30, 10 and 60 wide: tabs 54, 36 (at least 3 caps) and 84, centred in 300.
    const std::vector<int> widths{30, 10, 60};
    TabsGeometry g = tabsgeometry(r(0, 0, 300, 200), widths, 0, false);
    ASSERT_EQ(g.tabs.size(), 3u);
    expectrect(g.tabs[0], r(63, 0, 117, 22), "tab 1");
    expectrect(g.tabs[1], r(117, 0, 153, 22), "tab 2");
    expectrect(g.tabs[2], r(153, 0, 237, 22), "tab 3");
    expectrect(g.pane, r(0, 11, 300, 200), "pane");
    EXPECT_EQ(tabspart(g, pt(63, 5)), 1);
    EXPECT_EQ(tabspart(g, pt(120, 21)), 2);
    EXPECT_EQ(tabspart(g, pt(236, 0)), 3);
    EXPECT_EQ(tabspart(g, pt(62, 5)), kControlNoPart);
    EXPECT_EQ(tabspart(g, pt(100, 30)), kControlNoPart);
    // Tabs along the bottom, and a row too wide squeezed to equal shares.
    TabsGeometry south = tabsgeometry(r(0, 0, 300, 200), widths, 1, true);
    // Small: caps 8, height 18; tabs 46, 26 and 76 from (300 - 148) / 2.
    expectrect(south.tabs[0], r(76, 182, 122, 200), "south tab");
    TabsGeometry squeezed = tabsgeometry(r(0, 0, 90, 100), widths, 0, false);
    expectrect(squeezed.tabs[2], r(60, 0, 90, 22), "squeezed");

    // Segments: fixed widths first, the rest shared (the odd pixels to the first automatic ones).
    const std::vector<int> fixed{0, 40, 0};
    std::vector<Rect> s = segmentrects(r(10, 0, 111, 20), fixed);
    ASSERT_EQ(s.size(), 3u);
    expectrect(s[0], r(10, 0, 41, 20), "segment 1");
    expectrect(s[1], r(41, 0, 81, 20), "segment 2");
    expectrect(s[2], r(81, 0, 111, 20), "segment 3");
    EXPECT_EQ(segmentpart(s, pt(40, 3)), 1);
    EXPECT_EQ(segmentpart(s, pt(41, 3)), 2);
    EXPECT_EQ(segmentpart(s, pt(110, 19)), 3);
    EXPECT_EQ(segmentpart(s, pt(111, 3)), kControlNoPart);
    EXPECT_TRUE(segmentrects(r(0, 0, 10, 10), std::vector<int>{}).empty());
}
