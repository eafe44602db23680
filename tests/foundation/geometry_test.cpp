// Geometry and colour remapping.
#include "foundation/geometry.h"

#include "platform/memory.h"
#include "state/mainglobals.h"
#include "storage/partcolours.h"
#include "storage/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A copy of a value that may sit at an unaligned place in a packed record.
template <class T> T copy(T value) { return value; }

TEST(Geometry, Rectangles) {
    Rect r{0, 0, 100, 100};
    scalerect(&r, 1);
    EXPECT_TRUE(r == (Rect{0, 0, 100, 100}));
    scalerect(&r, 0.5);
    EXPECT_TRUE(r == (Rect{25, 25, 75, 75}));

    Rect m{10, 10, 21, 31};  // 11 high, 21 wide
    loctorect(100, 50, &m);
    EXPECT_TRUE(m == (Rect{45, 90, 56, 111}));

    // Wider than the outer rectangle: only moved vertically.
    Rect inner{0, 0, 10, 300};
    const Rect outer{100, 100, 200, 200};
    MyCenterRectInRect(&inner, &outer);
    EXPECT_TRUE(inner == (Rect{145, 0, 155, 300}));

    // Moved into the bounds left, top, right, bottom in turn: one wider or
    // taller than them ends on their right or bottom edge.
    const struct {
        Rect rect, moved;
    } clamps[] = {
        {{150, 150, 160, 160}, {150, 150, 160, 160}},
        {{90, 80, 110, 120}, {100, 100, 120, 140}},
        {{190, 190, 210, 220}, {180, 170, 200, 200}},
        {{120, 50, 130, 400}, {120, -150, 130, 200}},
        {{50, 120, 300, 130}, {-50, 120, 200, 130}},
    };
    for (const auto& c : clamps) {
        Rect moved = c.rect;
        clampRect(&moved, &outer);
        EXPECT_TRUE(moved == c.moved) << moved.top << "," << moved.left << "," << moved.bottom << "," << moved.right;
    }

    LongRect a{1, 2, 3, 4}, b{1, 2, 3, 4}, c{1, 2, 3, 5};
    EXPECT_TRUE(EqualLongRect(&a, &b));
    EXPECT_FALSE(EqualLongRect(&a, &c));
}

TEST(Geometry, ProportionalScaling) {
    struct {
        SInt32 w, h, bw, bh;
        bool fit;
        SInt32 ew, eh;
    } cases[] = {
        {200, 100, 100, 100, true, 100, 50},
        {200, 100, 100, 100, false, 200, 100},
        {50, 20, 100, 100, true, 100, 40},
        {50, 20, 100, 100, false, 250, 100},
    };
    for (auto c : cases) {
        SInt32 w = c.w, h = c.h;
        MyProportionallyScale(&w, &h, c.bw, c.bh, c.fit);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h << " fit " << c.fit;
        EXPECT_EQ(h, c.eh);
    }
}

PolyHandle polygon(Rect box, std::vector<Point> points) {
    Handle h = NewHandleClear(Size(polygonHeaderSize + 4 * points.size()));
    auto* p = derefas<Polygon>(h);
    p->polySize = SInt16(GetHandleSize(h));
    p->polyBBox = box;
    std::memcpy(p->polyPoints, points.data(), points.size() * sizeof(Point));
    return PolyHandle(h);
}

TEST(Geometry, RotatingAPolygonTurnsEachVertexAboutTheCentre) {
    // Centre (h 50, v 50); the vertex (h 60, v 50) is (10, 0) from it.
    HandleGuard poly(polygon({0, 0, 100, 100}, {{50, 60}, {0, 0}}));
    HandleGuard same(rotatepoly(PolyHandle(poly.get()), 0));
    ASSERT_TRUE(bool(same));
    EXPECT_EQ(std::memcmp(derefas<Polygon>(same.get())->polyPoints, derefas<Polygon>(poly.get())->polyPoints,
                          2 * sizeof(Point)),
              0);
    HandleGuard turned(rotatepoly(PolyHandle(poly.get()), 90));
    const Point p = derefas<Polygon>(turned.get())->polyPoints[0];
    EXPECT_EQ(copy(p.h), 50);
    EXPECT_EQ(copy(p.v), 60);
    // The turned polygon's bounding box is that of its vertices, (50, 60) and
    // (100, 0), which the part that holds it takes as its rectangle.
    const Rect box = derefas<Polygon>(turned.get())->polyBBox;
    EXPECT_EQ(copy(box.top), 0);
    EXPECT_EQ(copy(box.left), 50);
    EXPECT_EQ(copy(box.bottom), 60);
    EXPECT_EQ(copy(box.right), 100);
}

Handle table(std::vector<RGBColor> colours) {
    Handle h = NewHandleClear(Size(colorTableHeaderSize + 8 * colours.size()));
    auto* t = derefas<ColorTable>(h);
    t->ctSize = SInt16(colours.size() - 1);
    for (std::size_t i = 0; i < colours.size(); ++i) t->ctTable[i] = ColorSpec{SInt16(i), colours[i]};
    return h;
}

spot coloured(UInt16 style, UInt8 index) {
    spot s{};
    s.style = style;
    for (int o : {27, 29, 31, 33}) s.draw[o - 22] = index;
    return s;
}

TEST(Geometry, ColourRemapping) {
    std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
    // Source entry 1 is near-white, 2 is red; the target holds red at 0 and white at 1.
    HandleGuard source(table({{0, 0, 0}, {65000, 65000, 65000}, {65535, 0, 0}}));
    HandleGuard target(table({{65535, 0, 0}, {65535, 65535, 65535}, {0, 0, 0}}));
    mainglobals.curclut = target.get();

    spot bitmap = coloured(stylebitmap, 1);
    storerec(bitmap.classwords, UInt16(1));
    bitmap.contents = NewHandle(3);
    const UInt8 pixels[] = {0, 1, 2};
    std::memcpy(deref(bitmap.contents), pixels, 3);
    spot child = coloured(100, 2);
    Handle children = NewHandle(0);
    EXPECT_EQ(PtrAndHand(&child, children, sizeof child), noErr);
    spot group = coloured(stylegroup, 1);
    group.contents = children;
    std::vector<spot> parts = {coloured(100, 1), bitmap, group, coloured(100, 2)};
    HandleGuard list(NewHandle(0));
    EXPECT_EQ(PtrAndHand(parts.data(), list.get(), Size(parts.size() * sizeof(spot))), noErr);

    mainglobals.remapcolor = 0;
    changecolor(list.get(), 0, 3, CTabHandle(source.get()));
    EXPECT_EQ(loadentry<spot>(list.get(), 0).draw[5], 1);

    mainglobals.remapcolor = 1;
    changecolor(list.get(), 0, 3, CTabHandle(source.get()));
    EXPECT_EQ(loadentry<spot>(list.get(), 0).draw[5], 1);   // near-white to white
    EXPECT_EQ(loadentry<spot>(list.get(), 1).draw[5], 1);   // a colour bitmap keeps its indexes
    EXPECT_EQ(std::vector<UInt8>(deref(bitmap.contents), deref(bitmap.contents) + 3), (std::vector<UInt8>{2, 1, 0}));
    EXPECT_EQ(loadentry<spot>(list.get(), 2).draw[5], 1);   // a group keeps its own
    EXPECT_EQ(loadentry<spot>(children, 0).draw[5], 0);     // its child: red to red
    EXPECT_EQ(loadentry<spot>(list.get(), 3).draw[5], 2);   // past the end: untouched

    // The same table on both sides changes nothing.
    changecolor(list.get(), 0, 4, CTabHandle(target.get()));
    EXPECT_EQ(loadentry<spot>(list.get(), 3).draw[5], 2);
    EXPECT_EQ(loadentry<spot>(list.get(), 0).draw[5], 1);
    DisposeHandle(bitmap.contents);
    DisposeHandle(children);
    mainglobals.curclut = Handle();
}

} // namespace
