// Outline regions of parts by style, and the graph functions that test them:
// intersect compares outlines, within hits the part's drawn shape.
#include "render/outline.h"
#include "platform/quickdraw/regionhandle.h"
#include "render/spot.h"
#include "script/objread.h"
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bands of a region: "top-bottom:x1-x2 x1-x2|..."; "none" for no region.
std::string spans(RgnHandle rgn) {
    if (!rgn) return "none";
    std::string s;
    qd::getregion(rgn).forbands([&](int top, int bottom, std::span<const SInt16> xs) {
        if (!s.empty()) s += "|";
        s += std::to_string(top) + "-" + std::to_string(bottom) + ":";
        for (std::size_t i = 0; i < xs.size(); i += 2)
            s += (i ? " " : "") + std::to_string(xs[i]) + "-" + std::to_string(xs[i + 1]);
    });
    return s;
}

spot part(UInt16 style, Rect r) {
    spot s{};
    s.style = style;
    s.cls = style >= 300 ? 2 : style >= 200 ? 1 : 0;
    s.rect = r;
    return s;
}

spot arc(Rect oval, SInt16 start, SInt16 sweep) {
    spot s = part(107, oval);
    setspotarea(s, 0, start);
    setspotarea(s, 2, sweep);
    setspotoval(s, oval);
    return s;
}

// The outline of a part as its bands, the region disposed.
std::string outline(const spot& s) {
    RgnHandle rgn{};
    EXPECT_EQ(getrgnfromspot(&s, &rgn), 0);
    std::string out = spans(rgn);
    if (rgn) DisposeRgn(rgn);
    return out;
}

class Outline : public cardtest::CardWorld {};

TEST_F(Outline, EachStyleGivesItsShape) {
    const Rect r{0, 0, 8, 8};
    const std::string rect = "0-8:0-8";
    const std::string oval = "0-1:2-6|1-2:1-7|2-6:0-8|6-7:1-7|7-8:2-6";
    const struct {
        UInt16 style;
        std::string want;
    } cases[] = {
        {100, rect}, {103, rect}, {108, rect}, {200, rect}, {206, rect}, {215, rect}, {230, rect}, {300, rect},
        {303, rect}, {102, oval}, {207, oval},
        // a round-rectangle button has corners of 4 by 4
        {201, "0-1:1-7|1-7:0-8|7-8:1-7"},
        {208, "none"}, {227, "none"}, {106 + 3, "none"}, {231, "none"}, {304, "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(outline(part(c.style, r)), c.want) << c.style;

    spot rounded = part(101, Rect{0, 0, 8, 12});
    setspotarea<SInt16>(rounded, 0, 8);
    setspotarea<SInt16>(rounded, 2, 6);
    EXPECT_EQ(outline(rounded), "0-1:2-10|1-2:1-11|2-6:0-12|6-7:1-11|7-8:2-10");
}

TEST_F(Outline, PolygonsEncloseTheirPoints) {
    // A right triangle: (0,0), (8,0), (0,8), closed back to the first; a
    // pixel belongs to it when it lies left of the slanting edge where that
    // edge's line crosses the top of its row.
    const Point points[] = {{0, 0}, {0, 8}, {8, 0}};
    Handle poly = NewHandle(10 + Size(sizeof points));
    const SInt16 size = SInt16(GetHandleSize(poly));
    const Rect box{0, 0, 8, 8};
    std::memcpy(deref(poly), &size, 2);
    std::memcpy(deref(poly) + 2, &box, sizeof box);
    std::memcpy(deref(poly) + 10, points, sizeof points);
    for (UInt16 style : {104, 202}) {
        spot s = part(style, box);
        s.contents = poly;
        EXPECT_EQ(outline(s), "0-1:0-8|1-2:0-7|2-3:0-6|3-4:0-5|4-5:0-4|5-6:0-3|6-7:0-2|7-8:0-1") << style;
    }
    DisposeHandle(poly);
    // A polygon without points covers nothing.
    EXPECT_EQ(outline(part(104, box)), "");
}

TEST_F(Outline, ArcsAreTheWedgesOfTheirOval) {
    const Rect oval{0, 0, 40, 40};
    RgnHandle whole{};
    spot round = part(102, oval);
    ASSERT_EQ(getrgnfromspot(&round, &whole), 0);
    const std::string all = spans(whole);

    // 0 with 90: exactly the top-right quarter of the oval.
    ScopedRgn quarter, corner;
    const Rect topright{0, 20, 20, 40};
    RectRgn(corner, &topright);
    SectRgn(whole, corner, quarter);
    EXPECT_EQ(outline(arc(oval, 0, 90)), spans(quarter));
    // A negative start angle: the whole oval.
    EXPECT_EQ(outline(arc(oval, -10, 90)), all);
    DisposeRgn(whole);

    const struct {
        SInt16 start, sweep;
        Point in[3], out[3];  // {v, h}
    } cases[] = {
        // from 300 through 12 and 3 o'clock to 140
        {300, 200, {{3, 20}, {20, 37}, {30, 28}}, {{20, 2}, {37, 20}, {30, 10}}},
        // a narrow wedge inside one quadrant, either way round
        {10, 20, {{6, 24}, {5, 25}, {3, 23}}, {{3, 20}, {20, 37}, {30, 30}}},
        {30, 340, {{3, 20}, {20, 37}, {37, 20}}, {{6, 24}, {5, 25}, {10, 23}}},
        // ending exactly on a quadrant boundary
        {90, 180, {{20, 37}, {37, 20}, {30, 25}}, {{18, 2}, {3, 20}, {10, 10}}},
    };
    for (const auto& c : cases) {
        spot s = arc(oval, c.start, c.sweep);

        RgnHandle rgn{};
        ASSERT_EQ(getrgnfromspot(&s, &rgn), 0);
        for (Point p : c.in) EXPECT_TRUE(PtInRgn(p, rgn)) << c.start << "+" << c.sweep << " " << p.h << "," << p.v;
        for (Point p : c.out) EXPECT_FALSE(PtInRgn(p, rgn)) << c.start << "+" << c.sweep << " " << p.h << "," << p.v;
        DisposeRgn(rgn);
    }
}

TEST_F(Outline, ReferencesMustDesignateParts) {
    objread ref{};
    ref.kind = objcard;
    RgnHandle rgn = NewRgn();
    EXPECT_EQ(spotorgn(&ref, &rgn), 11);
    EXPECT_FALSE(rgn);
}

// Two ovals and a rectangle graphic on the first card of Tour.
class Graph : public cardtest::CardWorld {
protected:
    void SetUp() override {
        cardtest::CardWorld::SetUp();
        tour.windows[0].cards[0].parts = {{0, 1, "A", "", "", 102}, {0, 2, "B", "", "", 102},
                                          {0, 3, "C", "", "", 100}, {1, 4, "OK", "", "", 200}};
        ASSERT_EQ(opentour(), 0);
        place(0, Rect{0, 0, 100, 100});
        place(1, Rect{90, 90, 190, 190});  // rectangles meet only outside both ovals
        place(2, Rect{50, 50, 150, 150});
        place(3, Rect{200, 200, 220, 280});
    }
    void place(Size index, Rect r) {
        spot s = getspot(mainglobals.curwind.cardspots, index);
        s.rect = r;
        setspotbyte(s, spotfield::showfill, 1);
        putspot(mainglobals.curwind.cardspots, index, s);
    }
    std::string answer(const std::string& expression) {
        const OSErr err = run("put " + expression + " into msg");
        if (err) return "error " + std::to_string(err);
        Handle h = mainglobals.msgtext;
        return std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
    }
};

TEST_F(Graph, IntersectAndWithin) {
    const struct {
        const char* expression;
        const char* want;
    } cases[] = {
        {"intersect(card graphic A, card graphic B)", "false"},
        {"intersect(card graphic A, card graphic C)", "true"},
        {"intersect(card graphic B, card graphic C)", "true"},
        {"intersect(card graphic A, card graphic A)", "true"},
        {"intersect(card graphic A, card button 1)", "false"},
        {"intersect(card graphic A, card graphic B) or true", "true"},
        {"within(card graphic A, 50, 50)", "true"},
        {"within(card graphic A, \"50,50\")", "true"},
        {"within(card graphic A, 95, 95)", "false"},  // inside the rectangle, outside the oval
        {"within(card graphic C, 149, 149)", "true"},
        {"within(card button 1, 210, 205)", "true"},
        {"intersect(card graphic A, this card)", "error 11"},
        {"intersect(this card, card graphic A)", "error 11"},
        {"within(this card, 1, 1)", "error 11"},
        {"within(card graphic 9, 1, 1)", "error 11"},
        {"the intersect of card graphic A", "error 49"},
        {"intersect(card graphic A card graphic B)", "error 39"},
        {"intersect(card graphic A, card graphic B 5)", "error 88"},
        {"within(card graphic A, 5)", "error 39"},
        {"within(card graphic A, 5, 5 6)", "error 88"},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(c.expression), c.want) << c.expression;
}

} // namespace
