/*
 * Checks region arithmetic on qd::Region values, the same operations through region handles, and a
 * few point and rectangle calls. Shapes are written as text: fromtext turns rows of characters
 * into a region and totext draws one back, so expected results can be read as pictures. Where the
 * internal form matters, the tests compare the band list or the stored bytes instead.
 */
#include "platform/quickdraw.h"
#include "platform/quickdraw/region.h"
#include "qdtest.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using qd::Region;
using qdtest::rows;

namespace {

// Regions, polygons and pictures are handle kinds of their own: one kind does
// not pass where another is wanted, a plain Handle becomes one only
// explicitly, and each passes where any handle is wanted, in the same four bytes.
template <class A, class B> constexpr bool apart = !std::is_convertible_v<A, B> && !std::is_assignable_v<A&, B>;
static_assert(apart<RgnHandle, PolyHandle> && apart<PolyHandle, RgnHandle>);
static_assert(apart<RgnHandle, PicHandle> && apart<PicHandle, RgnHandle>);
static_assert(apart<PolyHandle, PicHandle> && apart<PicHandle, PolyHandle>);
// Convertible covers implicit conversion and constructible also covers explicit, so together they
// say that a plain Handle needs a written-out conversion.
static_assert(!std::is_convertible_v<Handle, RgnHandle> && std::is_constructible_v<RgnHandle, Handle>);
static_assert(!std::is_convertible_v<Handle, PolyHandle> && std::is_constructible_v<PolyHandle, Handle>);
static_assert(std::is_convertible_v<RgnHandle, Handle> && std::is_convertible_v<PolyHandle, Handle>);
static_assert(sizeof(RgnHandle) == 4 && alignof(RgnHandle) == 2 && sizeof(PolyHandle) == 4);

// A region drawn as text: '#' is inside, anything else outside; the first
// character sits at (0, 0).
Region fromtext(const std::string& text) {
    qd::RegionBuilder b;
    int y = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline.
        if (end == std::string::npos) end = text.size();
        std::vector<int> xs;
        bool in = false;
        // The loop takes one step past the last character, where set is false, so a run that
        // reaches the end of the line is still closed. The row "..##" gives the flips 2 and 4.
        for (std::size_t i = start; i <= end; ++i) {
            bool set = i < end && text[i] == '#';
            if (set != in) {
                xs.push_back(int(i - start));
                in = set;
            }
        }
        // Rows without any inside pixel are added too, with an empty list, so y keeps step with
        // the text.
        b.addrow(y++, xs);
        start = end + 1;
    }
    return b.finish();
}

// Draws just the window from (0, 0) to the given size, so parts of a region beyond it do not show.
std::string totext(const Region& r, int width, int height) {
    std::string out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) out += r.contains(x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

// A frame one pixel thick around a hole. It meets the bar below only in row 3, at columns 2 and 3,
// and the bar runs on one row past it.
const std::string ring = rows({
    "######",
    "#....#",
    "#....#",
    "######",
});
const std::string bar = rows({
    "......",
    "..##..",
    "..##..",
    "..##..",
    "..##..",
});

TEST(Region, BooleanOperations) {
    struct Case {
        qd::RegionOp op;
        std::string expect;
    };
    const Case cases[] = {
        {qd::RegionOp::unite, rows({"######", "#.##.#", "#.##.#", "######", "..##..", "......"})},
        {qd::RegionOp::sect, rows({"......", "......", "......", "..##..", "......", "......"})},
        {qd::RegionOp::diff, rows({"######", "#....#", "#....#", "##..##", "......", "......"})},
        {qd::RegionOp::exclusive, rows({"######", "#.##.#", "#.##.#", "##..##", "..##..", "......"})},
    };
    Region a = fromtext(ring), b = fromtext(bar);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        Region r = qd::combine(a, b, c.op);
        EXPECT_EQ(totext(r, 6, 6), c.expect);
        // The result is canonical: building it again from its pixels gives the same bands.
        EXPECT_EQ(r, fromtext(totext(r, 6, 6)));
    }
}

TEST(Region, BandsMergeAndBoundsFollow) {
    Region r = fromtext(rows({"..##", "..##", "####", "..##"}));
    // Each band is its top, bottom and number of spans, then a left and right for each span. Rows
    // 0 and 1 are alike and merge into the band 0 to 2 with the one span 2 to 4. Row 3 has the
    // same span but stays apart because row 2 lies between.
    EXPECT_EQ(r.data(), (std::vector<SInt16>{0, 2, 1, 2, 4, 2, 3, 1, 0, 4, 3, 4, 1, 2, 4}));
    EXPECT_EQ(r.bounds(), (Rect{0, 0, 4, 4}));
    EXPECT_TRUE(qd::diff(r, r).empty());
    // Two squares side by side share an edge, and their union has to come out as a single span.
    EXPECT_TRUE(qd::unite(Region(Rect{0, 0, 2, 2}), Region(Rect{0, 2, 2, 4})).isrect());
    // Top and bottom are equal, so the rectangle holds no pixels despite its width.
    EXPECT_TRUE(Region(Rect{5, 5, 5, 9}).empty());
}

TEST(Region, OffsetInsetAndMap) {
    Region plus = fromtext(rows({".###.", "#####", "#####", "#####", ".###."}));
    // A pixel stays when the whole 3 x 3 block around it is inside. Pixel (1, 1) goes because the
    // corner (0, 0) is missing, while (2, 1) stays.
    EXPECT_EQ(totext(qd::inset(plus, 1, 1), 5, 5), rows({".....", "..#..", ".###.", "..#..", "....."}));
    // Negative amounts grow the region: one pixel at (2, 2) becomes 3 wide and 5 high.
    EXPECT_EQ(totext(qd::inset(Region(Rect{2, 2, 3, 3}), -1, -2), 5, 5),
              rows({".###.", ".###.", ".###.", ".###.", ".###."}));
    // A hole closes when the region grows.
    Region hollow = fromtext(rows({"#####", "#...#", "#####"}));
    // Growing by one row up and down fills the hole from both sides and leaves a plain rectangle.
    EXPECT_TRUE(qd::inset(hollow, 0, -1).isrect());
    // The frame is one pixel thick, so no pixel has all its neighbours inside.
    EXPECT_TRUE(qd::inset(hollow, 1, 1).empty());
    EXPECT_EQ(qd::offset(Region(Rect{0, 0, 2, 2}), 3, -1).bounds(), (Rect{-1, 3, 1, 5}));
    // Offsets past the coordinate range are clamped, never wrap.
    EXPECT_EQ(qd::offset(Region(Rect{0, 0, 10, 10}), 32760, 0).bounds(), (Rect{0, 32760, 10, 32767}));
    // The target is twice as high and three times as wide as the source, so 2 x 2 becomes 4 high
    // and 6 wide.
    Region scaled = qd::map(Region(Rect{0, 0, 2, 2}), Rect{0, 0, 4, 4}, Rect{0, 0, 8, 12});
    EXPECT_EQ(scaled.bounds(), (Rect{0, 0, 4, 6}));
}

TEST(Region, ContainsAndIntersects) {
    Region r = fromtext(ring);
    EXPECT_TRUE(r.contains(0, 0));
    EXPECT_FALSE(r.contains(2, 2));
    EXPECT_FALSE(r.contains(6, 0));  // right edge is outside
    EXPECT_TRUE(r.intersects(Rect{2, 2, 4, 6}));
    // This rectangle fills the hole exactly, so overlapping the region's bounds is not enough to
    // intersect it.
    EXPECT_FALSE(r.intersects(Rect{1, 1, 3, 5}));
}

TEST(Region, FromBits) {
    const std::uint8_t bits[] = {0b10011000, 0xFF, 0b10000000, 0x00, 0xFF, 0b11000000};
    // Rows are 3 bytes apart, the first pixel is at (10, 20) and the area is 10 wide and 2 high.
    // Row 0 has bits 0, 3, 4, 8 and 9 set within that width, giving the spans 10-11, 13-15 and
    // 18-20. Set bits from the tenth on are ignored.
    Region r = qd::frombits(bits, 3, 10, 20, 10, 2);
    EXPECT_EQ(r.data(), (std::vector<SInt16>{20, 21, 3, 10, 11, 13, 15, 18, 20, 21, 22, 1, 18, 20}));
}

TEST(Region, StoredFormRoundTrips) {
    const std::string shapes[] = {ring, bar, rows({"#.#", ".#.", "#.#"}), rows({"###"})};
    for (const std::string& s : shapes) {
        Region r = fromtext(s);
        std::vector<std::uint8_t> bytes = qd::encodestored(r);
        Region back;
        ASSERT_TRUE(qd::decodestored(bytes, back)) << s;
        EXPECT_EQ(back, r) << s;
    }
    // The stored form of a 2x2 block with a pixel cut from its corner.
    Region notch = fromtext(rows({"##", "#."}));
    // Each row lists only the places where it differs from the row above, ended by 0x7FFF, and one
    // more 0x7FFF ends the region. The size counts itself: 2 + 8 for the box + 3 rows of 8 + 2 =
    // 36.
    EXPECT_EQ(qd::encodestored(notch),
              (std::vector<std::uint8_t>{0, 36, 0, 0, 0, 0, 0, 2, 0, 2,  // size, box
                                         0, 0, 0, 0, 0, 2, 0x7F, 0xFF,      // row 0: 0 2
                                         0, 1, 0, 1, 0, 2, 0x7F, 0xFF,      // row 1: flips at 1 and 2
                                         0, 2, 0, 0, 0, 1, 0x7F, 0xFF,      // row 2: closes 0 1
                                         0x7F, 0xFF}));
}

TEST(Region, DamagedStoredFormsAreRefused) {
    std::vector<std::uint8_t> good = qd::encodestored(fromtext(ring));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"too short", {0, 10, 0, 0}},
        {"size past the end", {0, 40, 0, 0, 0, 0, 0, 1, 0, 1}},
        {"no end mark", {0, 14, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0}},
        {"odd flips", {0, 20, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF}},
        {"rows going up", {0, 30, 0, 0, 0, 0, 0, 1, 0, 1, 0, 5, 0, 0, 0, 1, 0x7F, 0xFF,
                           0, 2, 0, 0, 0, 1, 0x7F, 0xFF, 0x7F, 0xFF}},
    };
    // Dropping four bytes removes the last row's end mark and the region's. The size word is then
    // rewritten, high byte first, to match the shorter data, so that the missing marks are what is
    // met and not a wrong size.
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 4);
    cut[0] = std::uint8_t(cut.size() >> 8);
    cut[1] = std::uint8_t(cut.size());
    cases.push_back({"truncated", cut});
    for (const Case& c : cases) {
        // The region starts out filled, so finding it empty afterwards proves that a failed decode
        // clears it.
        Region r = fromtext(bar);
        EXPECT_FALSE(qd::decodestored(c.bytes, r)) << c.what;
        EXPECT_TRUE(r.empty()) << c.what;
    }
}

TEST(RegionHandles, CallsOverHandles) {
    RgnHandle a = NewRgn(), b = NewRgn(), c = NewRgn();
    SetRectRgn(a, 0, 0, 4, 4);
    SetRectRgn(b, 2, 2, 6, 6);
    EXPECT_TRUE(IsRegionRectangular(a));
    UnionRgn(a, b, c);
    EXPECT_FALSE(IsRegionRectangular(c));
    Rect box;
    EXPECT_EQ(*GetRegionBounds(c, &box), (Rect{0, 0, 6, 6}));
    EXPECT_TRUE(PtInRgn(Point{5, 5}, c));
    // The point lists the vertical first: row 0, column 5 is inside the union's bounding box but
    // in neither square.
    EXPECT_FALSE(PtInRgn(Point{0, 5}, c));
    SectRgn(a, b, c);
    EXPECT_EQ(*GetRegionBounds(c, &box), (Rect{2, 2, 4, 4}));
    // Both sources may be the same handle, and c still holds the last result, which is replaced.
    DiffRgn(a, a, c);
    EXPECT_TRUE(EmptyRgn(c));
    // The two squares' exclusive or spans 0 to 6. Growing by one makes that -1 to 7, and the
    // offset moves it to 0 to 8.
    XorRgn(a, b, c);
    InsetRgn(c, -1, -1);
    OffsetRgn(c, 1, 1);
    EXPECT_EQ(*GetRegionBounds(c, &box), (Rect{0, 0, 8, 8}));
    CopyRgn(a, c);
    EXPECT_TRUE(EqualRgn(a, c));
    // Only pixel (3, 3) of this rectangle lies in a, which is enough.
    Rect r{3, 3, 10, 10};
    EXPECT_TRUE(RectInRgn(&r, a));
    DisposeRgn(a);
    DisposeRgn(b);
    DisposeRgn(c);
}

TEST(RegionHandles, BitMapToRegion) {
    std::uint8_t bits[4] = {0xF0, 0, 0x0F, 0};
    // Two rows of 16 pixels starting at (5, 5). 0xF0 sets columns 5 to 8 of row 5, and 0x0F sets
    // columns 9 to 12 of row 6.
    BitMap map{bits, 2, Rect{5, 5, 7, 21}};
    RgnHandle rgn = NewRgn();
    ASSERT_EQ(BitMapToRegion(rgn, &map), noErr);
    EXPECT_TRUE(PtInRgn(Point{5, 5}, rgn));
    EXPECT_TRUE(PtInRgn(Point{6, 12}, rgn));
    EXPECT_FALSE(PtInRgn(Point{6, 5}, rgn));
    // Only one-bit maps can become regions, so an 8-bit world is refused.
    qdtest::World deep(2, 2, 8);
    EXPECT_EQ(BitMapToRegion(rgn, GetPortBitMapForCopyBits(deep.get())), pixmapTooDeepErr);
    DisposeRgn(rgn);
}

TEST(Geometry, RectanglesAndAngles) {
    Rect r{0, 0, 10, 20};
    EXPECT_TRUE(PtInRect(Point{0, 0}, &r));
    EXPECT_FALSE(PtInRect(Point{10, 5}, &r));  // bottom edge
    EXPECT_FALSE(PtInRect(Point{5, 20}, &r));  // right edge
    struct AngleCase {
        Point pt;
        SInt16 angle;
    };
    // Angles run clockwise from the top and are scaled to the rectangle, so its corners are at 45,
    // 135 and 315 degrees even though it is twice as wide as high.
    const AngleCase angles[] = {
        {{0, 10}, 0}, {{0, 20}, 45}, {{5, 20}, 90}, {{10, 20}, 135}, {{10, 10}, 180}, {{5, 0}, 270}, {{0, 0}, 315},
    };
    for (const AngleCase& a : angles) {
        // Starts at a value no case expects, so a call that wrote nothing would be noticed.
        SInt16 got = -1;
        PtToAngle(&r, a.pt, &got);
        EXPECT_EQ(got, a.angle) << a.pt.h << "," << a.pt.v;
    }
    Rect src{0, 0, 10, 10}, dst{100, 100, 120, 130};
    Point p{5, 5};
    // The target doubles heights and triples widths: 100 + 5 * 2 = 110 down and 100 + 5 * 3 = 115
    // across.
    MapPt(&p, &src, &dst);
    EXPECT_EQ(p, (Point{110, 115}));
    Rect m{0, 0, 10, 10};
    MapRect(&m, &src, &dst);
    EXPECT_EQ(m, dst);
    Rect a{0, 0, 5, 5}, b{5, 5, 10, 10}, out;
    // The rectangles touch only at a corner, which is no overlap, and the result is then set to
    // all zeros.
    EXPECT_FALSE(SectRect(&a, &b, &out));
    EXPECT_EQ(out, (Rect{0, 0, 0, 0}));
}

} // namespace
