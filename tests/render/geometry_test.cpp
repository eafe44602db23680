// Drawn bounds, arcs, list bounds and moving or resizing parts with their shape data.
#include "render/geometry.h"
#include "tests/render/renderfixture.h"

#include <gtest/gtest.h>

namespace {

using namespace rendertest;

// One row of the drawn bounds table: a part and the rectangle that lowcalc must give for it.
struct BoundsCase {
    const char* what;
    spot part;
    Rect expected;
};

// This and the next two helpers take the part by value and return the changed copy, so they can be
// nested in a table row.
spot withpen(spot s, int w, int h) {
    s.pen[0] = SInt16(w), s.pen[1] = SInt16(h);
    return s;
}
spot withshadow(spot s, int d) {
    // The shadow's depth shares the pen array with the pen's width and height, in slot 3.
    s.pen[3] = SInt16(d);
    return s;
}
spot withflags(spot s, UInt32 flags) {
    // Adds to the flags, so those the part already has stay set.
    s.flags |= flags;
    return s;
}
spot line(Rect r, Point a, Point b) {
    // The end points are stored apart from the rectangle, so both must be given and should agree.
    spot s = part(103, r);
    setspotline(s, a, b);
    return s;
}

TEST(DrawnBounds, GrowByShadowPenFocusAndControlFrames) {
    // Worked rows: the framed line ends at 50 + 3 and 10 + 2. The field goes from 10 - 4 = 6 to 50
    // + 4 + 2 = 56, so its shadow adds to the outset on the right and bottom only. The version-4
    // rows have neither fill nor frame, and each control style has margins of its own: the tabs
    // grow by 16 left, right and below but by 5 above.
    const BoundsCase cases[] = {
        {"plain rectangle", part(100, rect(10, 20, 50, 60)), rect(10, 20, 50, 60)},
        {"framed line hangs its pen right and down",
         withpen(line(rect(10, 10, 50, 10), pt(10, 10), pt(50, 10)), 3, 2), rect(10, 10, 53, 12)},
        {"unframed line keeps its rectangle",
         withpen(filled(line(rect(10, 10, 50, 10), pt(10, 10), pt(50, 10)), false, false), 3, 2), rect(10, 10, 50, 10)},
        {"filled button with a shadow", withshadow(part(200, rect(0, 0, 40, 20)), 3), rect(0, 0, 43, 23)},
        {"unfilled button ignores its shadow", withshadow(filled(part(200, rect(0, 0, 40, 20)), false, true), 3),
         rect(0, 0, 40, 20)},
        {"check box ignores its shadow", withshadow(part(204, rect(0, 0, 40, 20)), 3), rect(0, 0, 40, 20)},
        {"field with a shadow, outset by 4", withshadow(part(300, rect(10, 10, 50, 50)), 2), rect(6, 6, 56, 56)},
        {"focus ring", withflags(part(100, rect(10, 10, 20, 20)), spotfocushilite), rect(6, 6, 24, 24)},
        {"version-4 tabs", withflags(filled(part(210, rect(20, 20, 80, 60)), false, false), spotversion4),
         rect(4, 15, 96, 76)},
        {"version-4 push button", withflags(filled(part(201, rect(20, 20, 80, 40)), false, false), spotversion4),
         rect(14, 15, 86, 45)},
        {"version-4 bevel", withflags(filled(part(205, rect(20, 20, 80, 40)), false, false), spotversion4),
         rect(20, 15, 80, 40)},
        {"version-4 slider", withflags(filled(part(209, rect(20, 20, 80, 40)), false, false), spotversion4),
         rect(18, 15, 82, 43)},
    };
    for (const auto& c : cases) {
        Rect r;
        lowcalc(&c.part, &r);
        EXPECT_EQ(r, c.expected) << c.what;
    }
    // Filled with ones, to show that a null part clears the rectangle instead of leaving it
    // untouched.
    Rect none{1, 1, 1, 1};
    lowcalc(nullptr, &none);
    EXPECT_EQ(none, Rect{});
}

TEST(Arcs, PointsOnTheEllipse) {
    // Angles are in degrees, clockwise from the top. Those of a full turn or more wrap: 450 gives
    // the point of 90, and 720 that of 0.
    const Rect oval = rect(0, 0, 100, 100);
    struct {
        SInt16 angle;
        Point expected;
    } cases[] = {{0, pt(50, 0)}, {90, pt(100, 50)}, {180, pt(50, 100)}, {270, pt(0, 50)}, {450, pt(100, 50)},
                 {720, pt(50, 0)}};
    for (auto c : cases) {
        Point p;
        arcpoint(&oval, c.angle, &p);
        EXPECT_EQ(p, c.expected) << c.angle;
    }
}

// The bounds take in the centre, both ends of the arc and each extreme of the ellipse it passes.
// For 300 and 120 the ends lie at 300 and 60 degrees, x = 50 - 43.3 and 50 + 43.3, cut to 6 and
// 93; passing 0 gives the top, 0, and the centre gives the bottom, 50.
TEST(Arcs, WedgeBounds) {
    const Rect oval = rect(0, 0, 100, 100);
    struct {
        SInt16 start, arc;
        Rect expected;
    } cases[] = {
        {0, 90, rect(50, 0, 100, 50)},     // top centre, right middle, centre
        {0, 180, rect(50, 0, 100, 100)},   // passes the right extreme
        {45, 270, rect(0, 14, 100, 100)},  // passes right, bottom and left
        {300, 120, rect(6, 0, 93, 50)},    // wraps through 0 at the top
        {90, -45, rect(50, 14, 100, 50)},  // a negative arc adds no extreme point
    };
    for (auto c : cases) {
        Rect r;
        arcbounds(&oval, c.start, c.arc, &r);
        EXPECT_EQ(r, c.expected) << c.start << " " << c.arc;
    }
}

TEST(ListBounds, UnionOfChosenPartsOrInverted) {
    spot a = part(100, rect(10, 10, 20, 20)), b = part(100, rect(30, 5, 40, 15));
    // Set before the list is built, because partlist receives copies of the parts.
    b.select = 1;
    Handle list = partlist({a, b});
    Rect r;
    calcbounds(list, &r, boundsall);
    EXPECT_EQ(r, rect(10, 5, 40, 20));
    calcbounds(list, &r, boundsselected);
    EXPECT_EQ(r, rect(30, 5, 40, 15));
    calcbounds(list, &r, boundsunselected);
    EXPECT_EQ(r, rect(10, 10, 20, 20));
    // In the order top, left, bottom, right: the start value of a union, which the first rectangle
    // replaces on every side. It comes back when no part was chosen, so callers must expect it,
    // while calcspot below gives an all-zero rectangle for a missing list or index.
    const Rect inverted{32767, 32767, -32768, -32768};
    Handle empty = partlist({});
    calcbounds(empty, &r, boundsall);
    EXPECT_EQ(r, inverted);
    Handle unselected = partlist({a});
    calcbounds(unselected, &r, boundsselected);
    EXPECT_EQ(r, inverted);
    calcspot(nullptr, 0, &r);
    EXPECT_EQ(r, Rect{});
    calcspot(list, 5, &r);
    EXPECT_EQ(r, Rect{});
    for (Handle h : {list, empty, unselected}) DisposeHandle(h);
}

TEST(MapSpot, LinesArcsPolygonsAndGroupsFollowTheirRectangle) {
    CardWindow window;
    Handle card = window.card();
    SInt16 l = window.add(card, line(rect(0, 0, 10, 10), pt(0, 0), pt(10, 10)));
    Rect to = rect(30, 20, 90, 60);
    mapspot(card, l, &to, 1);
    // Read again after mapspot, as the change is made in the card's list and not in the spot that
    // was added.
    spot moved = getspot(card, l);
    EXPECT_EQ(spotlinestart(moved), pt(30, 20));
    EXPECT_EQ(spotlineend(moved), pt(90, 60));
    EXPECT_EQ(moved.rect, to);

    spot arc = part(107, rect(50, 0, 100, 50));
    setspotarea(arc, 0, SInt16(0));
    setspotarea(arc, 2, SInt16(90));
    // The rectangle is just the upper right quarter that the wedge covers; the whole ellipse is
    // kept apart and must be mapped along with it.
    setspotoval(arc, rect(0, 0, 100, 100));
    SInt16 a = window.add(card, arc);
    Rect bigger = rect(100, 0, 200, 100);
    mapspot(card, a, &bigger, 1);
    spot mappedarc = getspot(card, a);
    // Mapping the wedge from 50 x 50 to 100 x 100 doubles everything around its corner: the oval's
    // left is 100 + (0 - 50) * 2 = 0 and its right 100 + (100 - 50) * 2 = 200.
    EXPECT_EQ(spotoval(mappedarc), rect(0, 0, 200, 200));
    EXPECT_EQ(mappedarc.rect, rect(100, 0, 200, 100));  // the wedge, not the new rectangle

    spot poly = part(104, rect(0, 0, 10, 10));
    poly.contents = polygon({pt(0, 0), pt(10, 0), pt(10, 10)});
    SInt16 p = window.add(card, poly);
    Rect doubled = rect(0, 0, 20, 20);
    mapspot(card, p, &doubled, 1);
    // A point takes 4 bytes, so the third one starts 8 bytes after the header.
    Point third = loadrec<Point>(deref(getspot(card, p).contents) + polygonHeaderSize + 8);
    EXPECT_EQ(third, pt(20, 20));

    spot group = part(108, rect(0, 0, 20, 20));
    group.contents = partlist({part(100, rect(0, 0, 10, 10)), part(100, rect(10, 10, 20, 20))});
    SInt16 g = window.add(card, group);
    Rect moveto = rect(100, 100, 140, 140);
    mapspot(card, g, &moveto, 1);
    spot mappedgroup = getspot(card, g);
    // Parts inside a group move in proportion: the group doubles from 20 to 40, so the second
    // part's left is 100 + 10 * 2 = 120.
    EXPECT_EQ(getspot(mappedgroup.contents, 1).rect, rect(120, 120, 140, 140));
    EXPECT_EQ(mappedgroup.rect, moveto);

    // Styles outside the known ranges are left alone.
    spot odd = part(208, rect(0, 0, 10, 10));
    SInt16 o = window.add(card, odd);
    mapspot(card, o, &moveto, 1);
    EXPECT_EQ(getspot(card, o).rect, rect(0, 0, 10, 10));
}

TEST(MapSpot, BitmapsScaleOrKeepTheirPixels) {
    CardWindow window;
    Handle card = window.card();
    // A 16 x 2 one-bit bitmap: the first pixel of each row set.
    spot bitmap = part(105, rect(0, 0, 16, 2));
    // Two rows of 16 bits, 2 bytes each, so the second row starts at byte 2.
    bitmap.contents = NewHandleClear(4);
    deref(bitmap.contents)[0] = 0x80;
    deref(bitmap.contents)[2] = 0x80;
    SInt16 kept = window.add(card, bitmap);
    Rect wider = rect(0, 0, 32, 4);
    // The last argument chooses what happens to the pixels: 0 keeps them at their size in a larger
    // bitmap, 1 stretches them.
    mapspot(card, kept, &wider, 0);
    spot k = getspot(card, kept);
    // An ASSERT, because the checks below read up to byte 8, which the original 4 bytes don't
    // have.
    ASSERT_EQ(GetHandleSize(k.contents), 16);  // rows of 4 bytes, 4 rows
    const UInt8* bits = deref(k.contents);
    EXPECT_EQ(bits[0], 0x80);
    // The second row moved from byte 2 to byte 4, as rows are now 4 bytes wide; copying the bytes
    // in one piece would misplace it.
    EXPECT_EQ(bits[4], 0x80);
    EXPECT_EQ(bits[8], 0x00);  // new rows are white
    EXPECT_EQ(k.rect, wider);

    spot other = part(105, rect(0, 0, 16, 2));
    other.contents = NewHandleClear(4);
    deref(other.contents)[0] = 0x80;
    deref(other.contents)[2] = 0x80;
    SInt16 scaled = window.add(card, other);
    mapspot(card, scaled, &wider, 1);
    const UInt8* s = deref(getspot(card, scaled).contents);
    EXPECT_EQ(s[0], 0xC0);  // each pixel doubled
    EXPECT_EQ(s[4], 0xC0);
    // Byte 8 starts the third row, which comes from the old second row as the height doubles too.
    // With the pixels kept, the same byte was 0.
    EXPECT_EQ(s[8], 0xC0);

    // Pixels shorter than the rectangle says: nothing changes.
    spot broken = part(105, rect(0, 0, 16, 8));
    // Eight rows of 2 bytes need 16 bytes, but only 4 are there, so even the rectangle has to stay
    // as it was.
    broken.contents = NewHandleClear(4);
    SInt16 b = window.add(card, broken);
    mapspot(card, b, &wider, 1);
    EXPECT_EQ(getspot(card, b).rect, rect(0, 0, 16, 8));
}

} // namespace
