#include "platform/quickdraw.h"
#include "qdtest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using qdtest::World;
using qdtest::rows;

namespace {

struct ShapeCase {
    const char* name;
    std::function<void()> draw;
    std::string expect;
};

void runcases(int width, int height, const std::vector<ShapeCase>& cases) {
    for (const ShapeCase& c : cases) {
        World w(width, height);
        c.draw();
        EXPECT_EQ(w.text(), c.expect) << c.name;
    }
}

Rect R(int left, int top, int right, int bottom) { return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}; }

TEST(Shapes, Rectangles) {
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

TEST(Shapes, Arcs) {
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
    runcases(6, 6, {
        {"triangle", [] {
             PolyHandle p = OpenPoly();
             MoveTo(0, 0); LineTo(6, 0); LineTo(0, 6); LineTo(0, 0);
             ClosePoly();
             PaintPoly(p);
             KillPoly(p);
         },
         rows({"#####.", "####..", "###...", "##....", "#.....", "......"})},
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

TEST(Shapes, PolygonRecord) {
    World w(4, 4);
    PolyHandle p = OpenPoly();
    MoveTo(3, 1);
    LineTo(1, 3);
    Line(2, 0);
    ClosePoly();
    EXPECT_EQ(w.text(), rows({"....", "....", "....", "...."}));  // nothing drawn while open
    const Polygon* pg = derefas<Polygon>(p);
    EXPECT_EQ(pg->polySize, 10 + 3 * 4);
    EXPECT_EQ(pg->polyBBox, (Rect{1, 1, 3, 3}));
    EXPECT_EQ(pg->polyPoints[0], (Point{1, 3}));
    EXPECT_EQ(pg->polyPoints[2], (Point{3, 3}));
    OffsetPoly(p, 10, 0);
    EXPECT_EQ(derefas<Polygon>(p)->polyBBox, (Rect{1, 11, 3, 13}));
    KillPoly(p);
}

TEST(Shapes, RecordedRegionsAreEvenOdd) {
    World w(6, 6);
    RgnHandle rgn = NewRgn();
    OpenRgn();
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
    EXPECT_EQ(w.text(), rows({".#####", "######", "##..##", "##..##", "######", "######"}));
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
    ClipRect(&again);
    EraseRect(&again);
    Rect dot = R(12, 11, 13, 12);
    PaintRect(&dot);
    EXPECT_EQ(w.text(), rows({"......", "..#...", "......", "......"}));
}

TEST(Shapes, ReplacedBottleneckSeesEveryRectangle) {
    static int calls;
    static GrafVerb lastverb;
    calls = 0;
    World w(4, 4);
    QDProcs procs;
    SetStdCProcs(&procs);
    procs.rectProc = [](GrafVerb verb, const Rect* r) {
        ++calls;
        lastverb = verb;
        if (verb != kQDGrafVerbInvert) StdRect(verb, r);  // ignores inverted rectangles
    };
    SetPortGrafProcs(w.get(), &procs);
    Rect r = R(0, 0, 2, 2);
    PaintRect(&r);
    InvertRect(&r);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(lastverb, kQDGrafVerbInvert);
    EXPECT_EQ(w.text(), rows({"##..", "##..", "....", "...."}));
    SetPortGrafProcs(w.get(), nullptr);
}

} // namespace
