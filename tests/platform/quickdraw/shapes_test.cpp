/*
 * Draws QuickDraw shapes into small offscreen ports and compares the pixels with pictures made of
 * '#' and '.', one string for each row. The shape calls name no port, so a World has to exist
 * before any of them runs, and its text is read back afterwards. The later tests need no pictures:
 * they draw a table of awkward boxes once through a rectangular clip and once through a clip that
 * is a region, and expect equal text. The last ones skip the port and compare the regions that two
 * ways of building a shape give.
 */
#include "platform/quickdraw.h"
#include "platform/quickdraw/modes.h"
#include "platform/quickdraw/shapes.h"
#include "qdtest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using qdtest::World;
using qdtest::rows;

namespace {

// One picture test: the pixels left by draw must equal expect, and name is printed when they do
// not.
struct ShapeCase {
    const char* name;
    std::function<void()> draw;
    std::string expect;
};

void runcases(int width, int height, const std::vector<ShapeCase>& cases) {
    for (const ShapeCase& c : cases) {
        // A new World for each case brings back the default pen and a white picture, so the 2x2
        // pen of one line case does not thicken the lines of the next.
        World w(width, height);
        c.draw();
        EXPECT_EQ(w.text(), c.expect) << c.name;
    }
}

// Takes left before top, while Rect stores top first. Rect literals elsewhere in the tests use the
// stored order, so Rect{1, 11, 3, 13} is R(11, 1, 13, 3). The casts cut to 16 bits without
// warning, so the edges must lie between -32768 and 32767.
Rect R(int left, int top, int right, int bottom) { return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}; }

TEST(Shapes, Rectangles) {
    // Edges run between pixels: R(1, 1, 4, 3) covers columns 1 to 3 and rows 1 and 2. A frame lies
    // inside these edges, the pen's width giving the thickness of the sides and its height that of
    // the top and bottom. In the invert case the boxes share columns 2 and 3 of rows 2 and 3, and
    // those pixels are turned twice and end white.
    runcases(6, 5, {
        {"paint covers up to the right and bottom edges", [] { Rect r = R(1, 1, 4, 3); PaintRect(&r); },
         rows({"......", ".###..", ".###..", "......", "......"})},
        {"frame with the default pen", [] { Rect r = R(0, 0, 5, 4); FrameRect(&r); },
         rows({"#####.", "#...#.", "#...#.", "#####.", "......"})},
        {"frame with a 2x1 pen", [] { Rect r = R(0, 0, 6, 4); PenSize(2, 1); FrameRect(&r); },
         rows({"######", "##..##", "##..##", "######", "......"})},
        {"a pen wider than the rectangle fills it", [] { Rect r = R(1, 1, 4, 4); PenSize(2, 2); FrameRect(&r); },
         rows({"......", ".###..", ".###..", ".###..", "......"})},
        {"empty and inverted rectangles draw nothing", [] { Rect r = R(3, 3, 1, 1); PaintRect(&r); r = R(1, 1, 1, 4); PaintRect(&r); },
         rows({"......", "......", "......", "......", "......"})},
        {"invert twice restores", [] { Rect a = R(0, 0, 4, 4), b = R(2, 2, 6, 5); InvertRect(&a); InvertRect(&b); },
         rows({"####..", "####..", "##..##", "##..##", "..####"})},
        {"erase paints the background", [] { Rect a = R(0, 0, 6, 5), b = R(1, 1, 5, 4); PaintRect(&a); EraseRect(&b); },
         rows({"######", "#....#", "#....#", "#....#", "######"})},
        {"zero pen frames nothing", [] { Rect r = R(0, 0, 5, 4); PenSize(0, 3); FrameRect(&r); },
         rows({"......", "......", "......", "......", "......"})},
    });
}

TEST(Shapes, OvalsAndRoundRects) {
    // A pixel belongs to an oval when its centre does. In the 8 by 6 oval the first row's centres
    // lie 2.5 above the middle, where the half width is 4 * sqrt(1 - (2.5 / 3)^2) = 2.2; the
    // centres at 0.5 and 1.5 on each side fit, which makes four pixels. In the 2 by 7 oval a
    // corner centre gives (0.5 / 1)^2 + (3 / 3.5)^2 = 0.98, less than 1, so the corners stay.
    runcases(8, 8, {
        {"oval", [] { Rect r = R(0, 0, 8, 6); PaintOval(&r); },
         rows({"..####..", ".######.", "########", "########", ".######.", "..####..", "........", "........"})},
        {"oval frame", [] { Rect r = R(0, 0, 8, 8); FrameOval(&r); },
         rows({"..####..", ".#....#.", "#......#", "#......#", "#......#", "#......#", ".#....#.", "..####.."})},
        {"narrow oval: corner centres fall inside", [] { Rect r = R(1, 0, 3, 7); PaintOval(&r); },
         rows({".##.....", ".##.....", ".##.....", ".##.....", ".##.....", ".##.....", ".##.....", "........"})},
        {"round rect", [] { Rect r = R(0, 0, 8, 6); PaintRoundRect(&r, 4, 4); },
         rows({".######.", "########", "########", "########", "########", ".######.", "........", "........"})},
        {"round rect frame", [] { Rect r = R(0, 0, 8, 6); FrameRoundRect(&r, 6, 6); },
         rows({".######.", "##....##", "#......#", "#......#", "##....##", ".######.", "........", "........"})},
        {"corners larger than the box make an oval", [] { Rect r = R(0, 0, 8, 6); PaintRoundRect(&r, 40, 40); },
         rows({"..####..", ".######.", "########", "########", ".######.", "..####..", "........", "........"})},
    });
}

// The largest boxes a rectangle can give: the oval fills the box's bounds,
// and its first row is as wide as the oval's equation says.
TEST(Shapes, OvalsOfTheLargestBoxes) {
    // A box 65535 wide has a pixel centre on its middle, so a half width w covers 2 * floor(w) + 1
    // pixels. The first row of the square box has w = sqrt(32767.5^2 - 32767^2) = 181.02, hence
    // 363. At height 3 it is 32767.5 * sqrt(1 - (1 / 1.5)^2), about 24423.4, hence 48847. At width
    // 3 and full height w is below 1, and the middle pixel alone is left.
    const struct {
        Rect box;
        int firstwidth;
    } cases[] = {
        {R(-32768, -32768, 32767, 32767), 363},
        {R(-32768, 0, 32767, 3), 48847},
        {R(0, -32768, 3, 32767), 1},
    };
    for (const auto& c : cases) {
        const qd::Region oval = qd::ovalregion(c.box);
        EXPECT_EQ(oval.bounds().left, c.box.left);
        EXPECT_EQ(oval.bounds().right, c.box.right);
        EXPECT_EQ(oval.bounds().top, c.box.top);
        EXPECT_EQ(oval.bounds().bottom, c.box.bottom);
        int firstwidth = -1;
        // Keeps the first band with a single run of pixels, whose left and right edges are in xs.
        // The subtraction is done in int, so 48847 does not overflow the 16-bit coordinates. If no
        // such band comes, -1 stays and the comparison fails.
        oval.forbands([&](int, int, std::span<const SInt16> xs) {
            if (firstwidth < 0 && xs.size() == 2) firstwidth = xs[1] - xs[0];
        });
        EXPECT_EQ(firstwidth, c.firstwidth);
    }
}

TEST(Shapes, Arcs) {
    // Angles count in degrees from 12 o'clock, clockwise when positive, and the second number is
    // the extent and not the end. So (90, 270) starts at 3 o'clock and runs to 12, leaving out
    // only the upper right quarter. An extent beyond 360 gives the whole oval wherever it starts.
    // A framed arc is the curve alone, without the two radii.
    runcases(8, 8, {
        {"quarter from 12 o'clock", [] { Rect r = R(0, 0, 8, 8); PaintArc(&r, 0, 90); },
         rows({"....##..", "....###.", "....####", "....####", "........", "........", "........", "........"})},
        {"negative arc goes anticlockwise", [] { Rect r = R(0, 0, 8, 8); PaintArc(&r, 0, -90); },
         rows({"..##....", ".###....", "####....", "####....", "........", "........", "........", "........"})},
        {"three quarters", [] { Rect r = R(0, 0, 8, 8); PaintArc(&r, 90, 270); },
         rows({"..##....", ".###....", "####....", "####....", "########", "########", ".######.", "..####.."})},
        {"full turn is the oval", [] { Rect r = R(0, 0, 8, 8); PaintArc(&r, 45, 400); },
         rows({"..####..", ".######.", "########", "########", "########", "########", ".######.", "..####.."})},
        {"frame of a half", [] { Rect r = R(0, 0, 8, 8); FrameArc(&r, 90, 180); },
         rows({"........", "........", "........", "........", "#......#", "#......#", ".#....#.", "..####.."})},
    });
}

TEST(Shapes, LinesHangRightAndBelow) {
    // The pen hangs right of and below its position, so a line covers the pixel at each end: from
    // (1, 1) to (4, 1) is four pixels, not three. A 2x2 pen going from (0, 0) to (3, 3) therefore
    // reaches column and row 4. In the last case the hidden pen still arrives at (5, 0), which is
    // where the visible line begins.
    runcases(6, 6, {
        {"horizontal covers both ends", [] { MoveTo(1, 1); LineTo(4, 1); },
         rows({"......", ".####.", "......", "......", "......", "......"})},
        {"diagonal", [] { MoveTo(0, 0); LineTo(5, 5); },
         rows({"#.....", ".#....", "..#...", "...#..", "....#.", ".....#"})},
        {"shallow", [] { MoveTo(0, 1); LineTo(5, 3); },
         rows({"......", "##....", "..##..", "....##", "......", "......"})},
        {"2x2 pen", [] { PenSize(2, 2); MoveTo(0, 0); LineTo(3, 3); },
         rows({"##....", "###...", ".###..", "..###.", "...##.", "......"})},
        {"pen moves with Line", [] { MoveTo(5, 0); Line(0, 2); Line(-3, 0); },
         rows({".....#", ".....#", "..####", "......", "......", "......"})},
        {"hidden pen moves but does not draw", [] { HidePen(); MoveTo(0, 0); LineTo(5, 0); ShowPen(); LineTo(5, 2); },
         rows({".....#", ".....#", ".....#", "......", "......", "......"})},
    });
}

TEST(Shapes, PolygonsAndRegions) {
    // A painted polygon is bounded by its edges like a rectangle, while its frame is drawn with
    // the hanging pen, so the frame with corners at column 5 marks column 5 itself. That polygon
    // was not closed by a last LineTo, and its frame shows just the two recorded lines. The
    // region's frame stays inside the union and follows its inner corners.
    runcases(6, 6, {
        {"triangle", [] {
             PolyHandle p = OpenPoly();
             MoveTo(0, 0); LineTo(6, 0); LineTo(0, 6); LineTo(0, 0);
             ClosePoly();
             PaintPoly(p);
             KillPoly(p);
         },
         rows({"######", "#####.", "####..", "###...", "##....", "#....."})},
        {"polygon frame draws its lines", [] {
             PolyHandle p = OpenPoly();
             MoveTo(0, 0); LineTo(5, 0); LineTo(5, 3);
             ClosePoly();
             FramePoly(p);
             KillPoly(p);
         },
         rows({"######", ".....#", ".....#", ".....#", "......", "......"})},
        {"region frame is inside the region", [] {
             RgnHandle a = NewRgn(), b = NewRgn();
             SetRectRgn(a, 0, 0, 4, 4);
             SetRectRgn(b, 2, 2, 6, 6);
             UnionRgn(a, b, a);
             FrameRgn(a);
             DisposeRgn(a);
             DisposeRgn(b);
         },
         rows({"####..", "#..#..", "#..###", "###..#", "..#..#", "..####"})},
    });
}

// A polygon painted and then framed is solid: on every row its painted
// pixels meet those of its frame, whichever way its edges slant.
TEST(Shapes, APaintedPolygonMeetsItsFrame) {
    // Points are {v, h}.
    const std::vector<std::vector<Point>> polygons = {
        {{0, 0}, {0, 24}, {16, 12}},          // the right edge slants back, the left forward
        {{0, 0}, {0, 9}, {19, 24}, {19, 0}},  // the right edge slants forward
        {{0, 12}, {8, 24}, {19, 2}},          // no edge upright
        {{0, 0}, {2, 24}, {19, 1}, {10, 9}},  // shallow and steep edges
    };
    for (const std::vector<Point>& points : polygons) {
        World w(26, 26);
        PolyHandle p = OpenPoly();
        MoveTo(points[0].h, points[0].v);
        // The first LineTo goes to the point where the pen already is, so each polygon also holds
        // an edge of no length.
        for (const Point& q : points) LineTo(q.h, q.v);
        LineTo(points[0].h, points[0].v);
        ClosePoly();
        PaintPoly(p);
        FramePoly(p);
        KillPoly(p);
        std::string row;
        for (char c : w.text()) {
            if (c != '\n') {
                row += c;
                continue;
            }
            const std::size_t first = row.find('#'), last = row.rfind('#');
            if (first != std::string::npos) {
                // No '.' may stand between the first and last '#' of a row. In "..##.#" the first
                // '#' is at 2, the last at 5 and the next '.' at 4, so the check fails. When no
                // '.' follows, find gives npos, which is greater than any position and passes.
                EXPECT_GT(row.find('.', first), last) << "a gap in " << row;
            }
            row.clear();
        }
    }
}

TEST(Shapes, PolygonRecord) {
    World w(4, 4);
    PolyHandle p = OpenPoly();
    MoveTo(3, 1);
    LineTo(1, 3);
    Line(2, 0);
    ClosePoly();
    EXPECT_EQ(w.text(), rows({"....", "....", "....", "...."}));  // nothing drawn while open
    const Polygon* pg = derefas<Polygon>(p);
    // The record is a 2-byte size, an 8-byte bounding box and 4 bytes for each point. The three
    // points are the start given by MoveTo and the ends of the two lines, so the size is 22.
    EXPECT_EQ(pg->polySize, 10 + 3 * 4);
    EXPECT_EQ(pg->polyBBox, (Rect{1, 1, 3, 3}));
    EXPECT_EQ(pg->polyPoints[0], (Point{1, 3}));
    EXPECT_EQ(pg->polyPoints[2], (Point{3, 3}));
    // The offsets are horizontal first, then vertical: left and right go from 1 and 3 to 11 and
    // 13, and top and bottom stay.
    OffsetPoly(p, 10, 0);
    EXPECT_EQ(derefas<Polygon>(p)->polyBBox, (Rect{1, 11, 3, 13}));
    KillPoly(p);
}

TEST(Shapes, RecordedRegionsAreEvenOdd) {
    World w(6, 6);
    RgnHandle rgn = NewRgn();
    OpenRgn();
    // While the region is open the shapes add outlines instead of pixels, and a pixel is inside
    // when an odd number of them surround it. Pixel (0, 0) lies in the outer square and the
    // triangle, so it is out; (2, 2) lies in the square and the 2 by 2 oval and is out as well.
    Rect outer = R(0, 0, 6, 6), inner = R(2, 2, 4, 4);
    FrameRect(&outer);
    FrameOval(&inner);
    MoveTo(0, 0);  // a triangle of lines over the corner
    LineTo(2, 0);
    LineTo(0, 2);
    LineTo(0, 0);
    CloseRgn(rgn);
    EXPECT_EQ(w.text(), rows({"......", "......", "......", "......", "......", "......"}));
    PaintRgn(rgn);
    EXPECT_EQ(w.text(), rows({"..####", ".#####", "##..##", "##..##", "######", "######"}));
    DisposeRgn(rgn);
}

TEST(Shapes, ClipAndOriginApply) {
    World w(6, 4);
    Rect clip = R(1, 1, 5, 3);
    ClipRect(&clip);
    Rect all = R(0, 0, 6, 4);
    PaintRect(&all);
    EXPECT_EQ(w.text(), rows({"......", ".####.", ".####.", "......"}));
    SetOrigin(10, 10);  // the clip stays where it was in the new coordinates
    Rect again = R(10, 10, 16, 14);
    // In the new coordinates the port spans 10 to 16 by 10 to 14, and the old clip of 1 to 5 by 1
    // to 3 lies wholly outside it. Without this call the erase and the dot would draw nothing. The
    // dot at (12, 11) then lands on column 2 of row 1.
    ClipRect(&again);
    EraseRect(&again);
    Rect dot = R(12, 11, 13, 12);
    PaintRect(&dot);
    EXPECT_EQ(w.text(), rows({"......", "..#...", "......", "......"}));
}

TEST(Shapes, ReplacedBottleneckSeesEveryRectangle) {
    // Static, because a lambda used as a plain function pointer cannot capture locals. The count
    // is set to zero by hand so that a repeated run in the same process starts afresh.
    static int calls;
    static GrafVerb lastverb;
    calls = 0;
    World w(4, 4);
    QDProcs procs;
    // Fills in the standard procedures first, so that replacing rectProc leaves the others usable.
    SetStdCProcs(&procs);
    procs.rectProc = [](GrafVerb verb, const Rect* r) {
        ++calls;
        lastverb = verb;
        // The replacement hands on painting but drops inverting, so the square is still black at
        // the end although InvertRect was called and counted.
        if (verb != kQDGrafVerbInvert) StdRect(verb, r);  // ignores inverted rectangles
    };
    SetPortGrafProcs(w.get(), &procs);
    Rect r = R(0, 0, 2, 2);
    PaintRect(&r);
    InvertRect(&r);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(lastverb, kQDGrafVerbInvert);
    EXPECT_EQ(w.text(), rows({"##..", "##..", "....", "...."}));
    // procs is declared after w and so destroyed before it; the port must let go of the pointer
    // while procs still exists.
    SetPortGrafProcs(w.get(), nullptr);
}

// Rectangles, ovals, rounded rectangles and arcs are filled row by row
// when the drawing area is a rectangle and through their regions
// otherwise; other shapes' regions are cut band by band by a rectangular
// area and intersected with another. Both ways must give the same pixels.
// A clip that adds one pixel far from the shape makes the area a region
// without changing where the shape may land.
struct RowsCase {
    const char* name;
    // A line runs from the box's top left corner to its bottom right. The polygon is a triangle
    // from the top left corner to the middle of the right edge and the middle of the bottom edge.
    Rect box;
    int penw, penh;
    int ovalw, ovalh;        // rounded rectangles
    int start, arc;          // arcs
};

// Each row serves every kind of shape, and a kind ignores the numbers it has no use for. In "pen
// wider than the shape" the box is 8 by 10 and the pen 6 by 7, so opposite sides of a frame
// overlap (12 > 8 and 14 > 10). Empty and inverted boxes still give a line or a polygon something
// to draw.
const RowsCase rowscases[] = {
    {"small", R(3, 3, 9, 8), 1, 1, 4, 4, 0, 90},
    {"one pixel wide", R(10, 2, 11, 30), 1, 1, 6, 6, 45, 180},
    {"one pixel high", R(2, 20, 40, 21), 2, 1, 8, 2, -30, 60},
    {"wide pen", R(4, 4, 44, 30), 5, 3, 20, 12, 90, 270},
    {"pen wider than the shape", R(6, 6, 14, 16), 6, 7, 9, 9, 10, -100},
    {"odd sizes", R(1, 2, 38, 35), 2, 2, 37, 33, 200, 300},
    {"corners larger than the box", R(5, 5, 25, 15), 1, 2, 60, 60, 0, 360},
    {"cut by the port's edge", R(-10, -6, 30, 20), 3, 2, 16, 10, 300, -200},
    {"empty", R(10, 10, 10, 20), 1, 1, 4, 4, 0, 90},
    {"inverted", R(20, 20, 10, 10), 1, 1, 4, 4, 0, 90},
    {"zero arc", R(3, 3, 30, 30), 1, 1, 4, 4, 45, 0},
};

// A failing comparison prints kind and verb as numbers in the order given here, from 0, so a new
// entry in the middle shifts their meaning.
enum class Verb { frame, paint, erase, invert, fill };
enum class Kind { rect, oval, rrect, arc, line, polygon };

// Makes the one call that belongs to kind and verb in the current port, using whatever pen,
// background and clip the caller has set. Lines have no verbs and are drawn the same way for each.
void drawshape(Kind kind, Verb verb, const RowsCase& c) {
    static const Pattern gray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    // Each row is the one above turned left by one bit (0xF0, 0xE1, 0xC3), so the pattern changes
    // along both axes, and a run of pixels put in the wrong row or column shows.
    static const Pattern stripes{{0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78}};
    const Rect& r = c.box;
    switch (kind) {
    case Kind::rect:
        switch (verb) {
        case Verb::frame: FrameRect(&r); break;
        case Verb::paint: PaintRect(&r); break;
        case Verb::erase: EraseRect(&r); break;
        case Verb::invert: InvertRect(&r); break;
        case Verb::fill: FillRect(&r, &stripes); break;
        }
        break;
    case Kind::oval:
        switch (verb) {
        case Verb::frame: FrameOval(&r); break;
        case Verb::paint: PaintOval(&r); break;
        case Verb::erase: EraseOval(&r); break;
        case Verb::invert: InvertOval(&r); break;
        case Verb::fill: FillOval(&r, &stripes); break;
        }
        break;
    case Kind::rrect: {
        const SInt16 ow = SInt16(c.ovalw), oh = SInt16(c.ovalh);
        switch (verb) {
        case Verb::frame: FrameRoundRect(&r, ow, oh); break;
        case Verb::paint: PaintRoundRect(&r, ow, oh); break;
        case Verb::erase: EraseRoundRect(&r, ow, oh); break;
        case Verb::invert: InvertRoundRect(&r, ow, oh); break;
        case Verb::fill: FillRoundRect(&r, ow, oh, &stripes); break;
        }
        break;
    }
    case Kind::line:
        MoveTo(r.left, r.top);
        LineTo(r.right, r.bottom);
        break;
    case Kind::polygon: {
        PolyHandle poly = OpenPoly();
        MoveTo(r.left, r.top);
        LineTo(r.right, SInt16((r.top + r.bottom) / 2));
        LineTo(SInt16((r.left + r.right) / 2), r.bottom);
        LineTo(r.left, r.top);
        ClosePoly();
        switch (verb) {
        case Verb::frame: FramePoly(poly); break;
        case Verb::paint: PaintPoly(poly); break;
        case Verb::erase: ErasePoly(poly); break;
        case Verb::invert: InvertPoly(poly); break;
        case Verb::fill: FillPoly(poly, &stripes); break;
        }
        KillPoly(poly);
        break;
    }
    case Kind::arc: {
        const SInt16 s = SInt16(c.start), a = SInt16(c.arc);
        switch (verb) {
        case Verb::frame: FrameArc(&r, s, a); break;
        case Verb::paint: PaintArc(&r, s, a); break;
        case Verb::erase: EraseArc(&r, s, a); break;
        case Verb::invert: InvertArc(&r, s, a); break;
        case Verb::fill: FillArc(&r, s, a, &gray); break;
        }
        break;
    }
    }
}

// Draws over a background of diagonal stripes (so that erase, invert and
// the pen modes show) with a gray pen in the given mode, the clip a
// rectangle or that rectangle and one far pixel.
std::string drawnthrough(bool regionclip, Kind kind, Verb verb, SInt16 penmode, const RowsCase& c) {
    static const Pattern gray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    static const Pattern diagonal{{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}};
    World w(48, 48);
    Rect all = R(0, 0, 48, 48);
    // Filled before the clip is set, so the background covers the whole port and pixels drawn
    // outside the clip would be noticed.
    FillRect(&all, &diagonal);
    BackPat(&gray);
    PenPat(&gray);
    PenMode(penmode);
    PenSize(SInt16(c.penw), SInt16(c.penh));
    const Rect cut = R(2, 1, 45, 40);
    RgnHandle clip = NewRgn();
    RectRgn(clip, &cut);
    // The dot is the port's last pixel, (47, 47), clear of the cut, which ends before column 45
    // and row 40. It turns the clip into a region that is no longer a rectangle, while no shape in
    // the table reaches it.
    if (regionclip) {
        RgnHandle far = NewRgn();
        const Rect dot = R(47, 47, 48, 48);
        RectRgn(far, &dot);
        UnionRgn(clip, far, clip);
        DisposeRgn(far);
    }
    SetClip(clip);
    DisposeRgn(clip);
    drawshape(kind, verb, c);
    return w.text();
}

TEST(Shapes, RowByRowMatchesTheRegions) {
    const Verb verbs[] = {Verb::frame, Verb::paint, Verb::erase, Verb::invert, Verb::fill};
    const SInt16 penmodes[] = {patCopy, patOr, patXor, notPatBic};
    for (Kind kind : {Kind::rect, Kind::oval, Kind::rrect, Kind::arc, Kind::line, Kind::polygon})
        for (const RowsCase& c : rowscases)
            for (Verb verb : verbs)
                for (SInt16 mode : penmodes) {
                    // Only framing and painting use the pen's mode, so the other verbs run once,
                    // under patCopy. That makes 2 * 4 + 3 = 11 comparisons for each kind and box.
                    if (mode != patCopy && verb != Verb::frame && verb != Verb::paint) continue;
                    EXPECT_EQ(drawnthrough(false, kind, verb, mode, c), drawnthrough(true, kind, verb, mode, c))
                        << c.name << ", shape " << int(kind) << ", verb " << int(verb) << ", mode " << mode;
                }
}

// A shape's rows are those of the region built by combining its pieces.
TEST(Shapes, RowsAreTheRegionsRows) {
    // Needs no port. The empty and inverted boxes are included, so both ways must also agree on
    // shapes without pixels.
    for (const RowsCase& c : rowscases) {
        EXPECT_EQ(qd::ShapeRows::rect(c.box).region(), qd::Region(c.box)) << c.name;
        EXPECT_EQ(qd::ShapeRows::rectframe(c.box, c.penw, c.penh).region(), qd::rectframe(c.box, c.penw, c.penh))
            << c.name;
        EXPECT_EQ(qd::ShapeRows::oval(c.box).region(), qd::ovalregion(c.box)) << c.name;
        EXPECT_EQ(qd::ShapeRows::rrect(c.box, c.ovalw, c.ovalh).region(), qd::rrectregion(c.box, c.ovalw, c.ovalh))
            << c.name;
        EXPECT_EQ(qd::ShapeRows::ovalframe(c.box, c.penw, c.penh).region(), qd::ovalframe(c.box, c.penw, c.penh))
            << c.name;
        EXPECT_EQ(qd::ShapeRows::rrectframe(c.box, c.ovalw, c.ovalh, c.penw, c.penh).region(),
                  qd::rrectframe(c.box, c.ovalw, c.ovalh, c.penw, c.penh))
            << c.name;
    }
}

// One line is built row by row; a polyline collects the rows of its
// segments and joins them: for one segment both give the same region.
TEST(Shapes, OneLineIsTheOneSegmentPolyline) {
    // Points are {v, h}, so {4, 40} to {4, 2} is a horizontal line drawn from right to left. The
    // list also has a single point, a line drawn upwards, one that starts at negative coordinates,
    // and pens wider or higher than one pixel.
    struct {
        Point a, b;
        int penw, penh;
    } lines[] = {
        {{2, 3}, {2, 3}, 1, 1},  {{0, 0}, {10, 30}, 1, 1}, {{30, 5}, {0, 9}, 3, 2},  {{4, 40}, {4, 2}, 2, 5},
        {{9, 9}, {1, 1}, 4, 4},  {{0, 0}, {17, 3}, 1, 6},  {{5, 0}, {5, 20}, 2, 1}, {{-6, -3}, {12, 8}, 1, 1},
    };
    for (const auto& l : lines) {
        const Point both[] = {l.a, l.b};
        EXPECT_EQ(qd::lineregion(l.a, l.b, l.penw, l.penh), qd::polyline(both, l.penw, l.penh))
            << l.a.h << "," << l.a.v << " to " << l.b.h << "," << l.b.v;
    }
}

} // namespace
