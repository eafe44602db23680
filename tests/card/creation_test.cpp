// The drawing geometry of the tools, the IDs of new parts, and the graphic,
// button and field tools driven by simulated drags and the real mouse.
#include "tests/card/authoringworld.h"

#include "card/creation.h"
#include "card/drawgeometry.h"
#include "card/objectids.h"
#include "commands/move.h"
#include "platform/memory.h"
#include "platform/appearance.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "render/controlsettings.h"
#include "storage/partlists.h"

#include <cstring>

namespace {

using namespace authoring;

std::string show(const Rect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}
std::string show(Point p) { return "v" + std::to_string(p.v) + " h" + std::to_string(p.h); }

TEST(DrawGeometry, ShiftRectSquaresTowardsTheStartCorner) {
    const struct {
        bool shifted;
        Point start, end;
        Rect expect;
    } cases[] = {
        // Up and left from (v 100, h 100) to (v 90, h 70): side 10 at the start corner.
        {true, pt(100, 100), pt(70, 90), rc(90, 90, 100, 100)},
        {true, pt(10, 10), pt(40, 30), rc(10, 10, 30, 30)},   // down and right
        {true, pt(40, 10), pt(10, 50), rc(10, 10, 40, 40)},   // down and left: 30 x 40
        {false, pt(100, 100), pt(70, 90), rc(90, 70, 100, 100)},
    };
    for (const auto& c : cases) {
        Rect r = pointsrect(c.start, c.end);
        shiftrectwith(c.shifted, &r, c.start, c.end);
        EXPECT_EQ(show(r), show(c.expect)) << show(c.start) << " to " << show(c.end);
    }
}

TEST(DrawGeometry, ShiftPointMakesTheSegmentStraight) {
    const struct {
        bool shifted;
        SInt16 force;
        Point to, expect;
    } cases[] = {
        {true, 0, pt(50, 20), pt(50, 0)},   // wider: horizontal
        {true, 0, pt(20, 50), pt(0, 50)},   // higher: vertical
        {true, 0, pt(30, 30), pt(0, 30)},   // equal: vertical
        {false, 1, pt(-50, 20), pt(-50, 0)},  // forced without shift
        {false, 0, pt(50, 20), pt(50, 20)},
    };
    for (const auto& c : cases) {
        Point p = c.to;
        shiftpointwith(c.shifted, pt(0, 0), &p, c.force);
        EXPECT_EQ(show(p), show(c.expect)) << show(c.to);
    }
}

TEST(DrawGeometry, ConstrainDecidesTheAxisOnceForTheDrag) {
    const Point anchor = pt(100, 100);
    SInt16 axis = axisopen;
    const struct {
        UInt16 modifiers;
        Point mouse, expect;
        SInt16 axis;
    } steps[] = {
        {shiftKey, pt(101, 101), pt(100, 100), axisopen},       // 1 pixel each way: back to the anchor
        {shiftKey, pt(105, 102), pt(105, 100), axishorizontal},  // 5 across, 2 down: horizontal
        {shiftKey, pt(106, 150), pt(106, 100), axishorizontal},  // then mostly down: still horizontal
        {0, pt(90, 130), pt(90, 100), axishorizontal},           // the lock outlives the key
    };
    for (const auto& s : steps) {
        Point p = s.mouse;
        constrainwith(s.modifiers, anchor, &p, &axis);
        EXPECT_EQ(show(p), show(s.expect)) << show(s.mouse);
        EXPECT_EQ(axis, s.axis) << show(s.mouse);
    }
    // Without shift at the first movement the point moves freely.
    axis = axisopen;
    Point free = pt(130, 170);
    constrainwith(0, anchor, &free, &axis);
    EXPECT_EQ(show(free), show(pt(130, 170)));
    EXPECT_EQ(axis, axisopen);
}

TEST(DrawGeometry, ProconKeepsProportionsOrLocksAnAxis) {
    const struct {
        UInt16 modifiers;
        Point anchor, ref, mouse, expect;
        SInt16 axis;
    } cases[] = {
        // A 100 x 50 reference, dragged 40 across and 40 down: 20 down.
        {shiftKey | cmdKey, pt(0, 0), pt(100, 50), pt(40, 40), pt(40, 20), axisopen},
        // 80 across and 10 down: 20 across (|dv| < k = 40).
        {shiftKey | cmdKey, pt(0, 0), pt(100, 50), pt(80, 10), pt(20, 10), axisopen},
        // Up and left keeps the signs.
        {shiftKey | cmdKey, pt(0, 0), pt(100, 50), pt(-40, -40), pt(-40, -20), axisopen},
        // A reference without height has no proportions: the axis lock about ref.
        {shiftKey | cmdKey, pt(0, 0), pt(100, 0), pt(130, 10), pt(130, 0), axishorizontal},
        {shiftKey | cmdKey, pt(0, 0), pt(0, 50), pt(5, 90), pt(0, 90), axisvertical},
        // Shift alone: the axis lock about ref.
        {shiftKey, pt(0, 0), pt(100, 50), pt(103, 80), pt(100, 80), axisvertical},
        {0, pt(0, 0), pt(100, 50), pt(103, 80), pt(103, 80), axisopen},
    };
    for (const auto& c : cases) {
        Point p = c.mouse;
        SInt16 axis = axisopen;
        proconwith(c.modifiers, c.anchor, c.ref, &p, &axis);
        EXPECT_EQ(show(p), show(c.expect)) << show(c.ref) << " " << show(c.mouse);
        EXPECT_EQ(axis, c.axis) << show(c.ref) << " " << show(c.mouse);
    }
}

TEST(DrawGeometry, StepointWalksTheMajorAxis) {
    const struct {
        Point start, end;
        SInt32 step;
        std::vector<Point> visits;
    } cases[] = {
        {pt(0, 0), pt(10, 3), 4, {pt(4, 1), pt(8, 2), pt(10, 3)}},
        {pt(0, 0), pt(10, 3), -4, {pt(4, 1), pt(8, 2), pt(10, 3)}},
        {pt(0, 0), pt(10, 10), 5, {pt(5, 5), pt(10, 10)}},         // equal extents: horizontal leads
        {pt(0, 0), pt(3, -10), 4, {pt(1, -4), pt(2, -8), pt(3, -10)}},  // upwards, vertical major
        {pt(20, 0), pt(0, 0), 8, {pt(12, 0), pt(4, 0), pt(0, 0)}},
    };
    for (const auto& c : cases) {
        Point cur = c.start;
        std::vector<Point> seen;
        for (int guard = 0; guard < 100; ++guard) {
            const bool reached = stepoint(c.start, c.end, c.step, &cur);
            seen.push_back(cur);
            if (reached) break;
        }
        ASSERT_EQ(seen.size(), c.visits.size()) << show(c.end);
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(show(seen[i]), show(c.visits[i])) << show(c.end) << " " << i;
    }
    // Already at the end: reached at once.
    Point at = pt(10, 3);
    EXPECT_TRUE(stepoint(pt(0, 0), pt(10, 3), 4, &at));
}

TEST(ObjectIds, NewIdsStartAt100AndPassTheHighest) {
    auto list = [](std::initializer_list<SInt32> ids) {
        Handle h = NewHandle(0);
        for (SInt32 id : ids) {
            spot s{};
            s.id = UInt32(id);
            EXPECT_EQ(PtrAndHand(&s, h, sizeof s), noErr);
        }
        return h;
    };
    const struct {
        std::initializer_list<SInt32> ids;
        UInt32 wanted, expect;
    } cases[] = {
        {{}, 0, 100},       {{}, 17, 17},         {{5, 250}, 0, 251}, {{5, 250}, 17, 17},
        {{5, 17, 250}, 17, 251}, {{-3, 40}, 0, 100},  // IDs compare signed: -3 is below 100
    };
    for (const auto& c : cases) {
        Handle h = list(c.ids);
        EXPECT_EQ(uniqueid(h, c.wanted), c.expect) << c.wanted;
        DisposeHandle(h);
    }
}

TEST(ObjectIds, ALastCreateThatCannotGrowTheListLeavesIt) {
    Handle parts = NewHandle(0);
    spot s{};
    defaultspot(&s);
    s.rect = Rect{0, 0, 10, 10};
    EXPECT_EQ(PtrAndHand(&s, parts, sizeof s), noErr);
    s.contents = NewHandle(100);
    SetMemoryLimitForTesting(MemoryInUse());
    EXPECT_EQ(lastcreate(parts, &s), 37);
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(spotcount(parts), 1);
    EXPECT_FALSE(s.contents);  // what the record owned is freed
    DisposeHandle(parts);
}

class Creation : public AuthoringWorld {
protected:
    void SetUp() override {
        AuthoringWorld::SetUp();
        opencard({}, {"newGraphic", "newButton", "newField"});
    }
    SInt16 with(SInt16 tool, const std::function<SInt16()>& action) {
        settool(tool);
        return action();
    }
};

TEST_F(Creation, DragsMakeGraphicsButtonsAndFields) {
    const struct {
        SInt16 tool;
        Point from, to;
        std::initializer_list<UInt8> keys;
        UInt16 style;  // 0: nothing made
        Rect rect;
        const char* log;
    } cases[] = {
        {203, pt(100, 100), pt(100, 100), {}, 0, {}, ""},  // a click makes nothing
        {203, pt(100, 100), pt(160, 140), {}, 100, rc(100, 100, 140, 160), "newGraphic 100;"},
        {204, pt(160, 140), pt(100, 100), {}, 101, rc(100, 100, 140, 160), "newGraphic 101;"},
        {205, pt(100, 100), pt(160, 140), {kKeyShift}, 102, rc(100, 100, 140, 140), "newGraphic 102;"},
        {202, pt(10, 50), pt(60, 50), {}, 103, rc(50, 10, 50, 60), "newGraphic 103;"},  // height 0
        {201, pt(10, 50), pt(60, 70), {}, 103, rc(50, 10, 50, 60), "newGraphic 104;"},  // straight
        {400, pt(300, 200), pt(300, 200), {kKeyOption}, 200, rc(190, 266, 210, 335), "newButton 105;"},
        {425, pt(300, 200), pt(300, 200), {kKeyOption}, 0, {}, ""},  // no standard size
        {402, pt(10, 10), pt(90, 40), {}, 201, rc(10, 10, 40, 90), "newButton 106;"},
        {500, pt(10, 10), pt(25, 210), {}, 300, rc(10, 10, 210, 25), "newField 107;"},
        {500, pt(10, 10), pt(25, 20), {}, 0, {}, ""},  // within 16 pixels
        {501, pt(10, 10), pt(200, 100), {}, 301, rc(10, 10, 100, 200), "newField 108;"},
    };
    for (const auto& c : cases) {
        const SInt16 before = count();
        hold(c.keys);
        EXPECT_EQ(with(c.tool, [&] { return drag(c.from, c.to); }), 0) << c.tool;
        release();
        EXPECT_EQ(takelog(), c.log) << c.tool;
        if (!c.style) {
            EXPECT_EQ(count(), before) << c.tool;
            continue;
        }
        ASSERT_EQ(count(), before + 1) << c.tool;
        const spot s = part(before);
        EXPECT_EQ(s.style, c.style) << c.tool;
        EXPECT_EQ(show(s.rect), show(c.rect)) << c.tool;
    }
}

TEST_F(Creation, NewGraphicsTakeTheDrawingSettings) {
    mainglobals.showpen = 1, mainglobals.filled = 1;
    mainglobals.penfore = 0x1234, mainglobals.fillfore = 7, mainglobals.penback = 9, mainglobals.fillback = 11;
    mainglobals.penwidth = 3, mainglobals.penheight = 2;
    ASSERT_EQ(with(201, [&] { return drag(pt(10, 10), pt(60, 30)); }), 0);
    const spot line = part(0);
    EXPECT_EQ(line.select, 3);
    EXPECT_EQ(line.flags, 0x08000001u);
    EXPECT_EQ(spotbyte(line, spotfield::penfore), 0x34);
    EXPECT_EQ(spotbyte(line, spotfield::fillfore), 7);
    EXPECT_EQ(spotbyte(line, spotfield::fillback), 11);
    EXPECT_TRUE(spotfilled(line));
    EXPECT_EQ(spotpenwidth(line), 3);
    EXPECT_EQ(spotpenheight(line), 2);
    EXPECT_EQ(show(spotlinestart(line)), show(pt(10, 10)));
    EXPECT_EQ(show(spotlineend(line)), show(pt(60, 10)));
}

TEST_F(Creation, AnArcIsAQuarterOfAnOval) {
    const struct {
        Point to;
        SInt16 start;
        Rect oval, rect;
    } cases[] = {
        {pt(160, 140), 0, rc(100, 40, 180, 160), rc(100, 100, 140, 160)},
        {pt(160, 60), 90, rc(20, 40, 100, 160), rc(60, 100, 100, 160)},
        {pt(40, 60), 180, rc(20, 40, 100, 160), rc(60, 40, 100, 100)},
        {pt(40, 140), 270, rc(100, 40, 180, 160), rc(100, 40, 140, 100)},
    };
    for (const auto& c : cases) {
        const SInt16 n = count();
        ASSERT_EQ(with(207, [&] { return drag(pt(100, 100), c.to); }), 0);
        ASSERT_EQ(count(), n + 1);
        const spot s = part(n);
        EXPECT_EQ(s.style, 107);
        EXPECT_EQ(spotstartangle(s), c.start) << show(c.to);
        EXPECT_EQ(spotarcangle(s), 90);
        EXPECT_EQ(show(spotoval(s)), show(c.oval)) << show(c.to);
        EXPECT_EQ(show(s.rect), show(c.rect)) << show(c.to);
    }
}

TEST_F(Creation, ButtonsGetTheirControlDefaultsAndProperties) {
    ASSERT_EQ(with(410, [&] { return drag(pt(10, 10), pt(110, 40)); }), 0);
    spot slider = part(0);
    EXPECT_EQ(slider.style, 209);
    EXPECT_TRUE(isversion4button(slider));
    EXPECT_EQ(spotctlvalue(slider), 50);
    EXPECT_EQ(spotctlmaximum(slider), 100);
    EXPECT_EQ(spottickmarks(slider), 5);
    EXPECT_EQ(spottextsize(slider), 0);
    EXPECT_EQ(spottextalign(slider), 1);
    ASSERT_EQ(with(420, [&] { return drag(pt(200, 10), pt(220, 30)); }), 0);
    const spot triangle = part(1);
    EXPECT_EQ(triangle.style, 219);
    EXPECT_EQ(spotctlvalue(triangle), 0);
    EXPECT_EQ(spotctlmaximum(triangle), 1);
    ASSERT_EQ(with(406, [&] { return drag(pt(10, 100), pt(150, 130)); }), 0);
    const spot popup = part(2);
    EXPECT_EQ(popup.style, 206);
    Str255 key = "\x09popupData";
    Handle data = spotmagicdata(popup, key);
    EXPECT_FALSE(data);  // defined but empty
    SInt16 index = -1;
    EXPECT_TRUE(popup.uprops && findprop(popup.uprops, &index, key));
    ASSERT_EQ(with(400, [&] { return drag(pt(300, 10), pt(360, 30)); }), 0);
    EXPECT_EQ(spottextsize(part(3)), 12);
    EXPECT_TRUE(part(3).script);
    takelog();
}

TEST_F(Creation, PolygonsByClicksAndCurvesByTheStroke) {
    // Vertices by presses; the last press near the first closes the outline.
    settool(206);
    mainglobals.filled = 0;
    mainglobals.toolbusy = 0;
    ASSERT_EQ(presses({{pt(10, 10)}, {pt(100, 10)}, {pt(100, 80)}, {pt(12, 12)}}), 0);
    ASSERT_EQ(count(), 1);
    spot poly = part(0);
    EXPECT_EQ(poly.style, 104);
    EXPECT_EQ(show(poly.rect), show(rc(10, 10, 80, 100)));
    ASSERT_TRUE(poly.contents);
    EXPECT_EQ(GetHandleSize(poly.contents), 10 + 4 * 4);  // three vertices and the first again
    EXPECT_EQ(takelog(), "newGraphic 100;");
    // A double click ends it, closed only when filled.
    mainglobals.toolbusy = 0;
    ASSERT_EQ(presses({{pt(200, 10)}, {pt(300, 10)}, {pt(300, 90), {}, 2}, {pt(300, 90)}}), 0);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(GetHandleSize(part(1).contents), 10 + 3 * 4);
    mainglobals.toolbusy = 0;
    mainglobals.filled = 1;
    ASSERT_EQ(presses({{pt(200, 110)}, {pt(300, 110)}, {pt(300, 190), {}, 2}, {pt(300, 190)}}), 0);
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(GetHandleSize(part(2).contents), 10 + 4 * 4);
    // Clicks on one line make no polygon: 66.
    mainglobals.toolbusy = 0;
    EXPECT_EQ(presses({{pt(10, 200)}, {pt(100, 200)}, {pt(100, 200), {}, 2}, {pt(100, 200)}}), 66);
    EXPECT_EQ(count(), 3);
    takelog();
    // The curve records no point within 4 pixels of the last one.
    settool(208);
    mainglobals.filled = 0;
    ASSERT_EQ(presses({{pt(10, 300), {pt(12, 302), pt(14, 300), pt(20, 310), pt(22, 311), pt(40, 320)}}}), 0);
    ASSERT_EQ(count(), 4);
    const spot curve = part(3);
    EXPECT_EQ(curve.style, 104);
    EXPECT_EQ(GetHandleSize(curve.contents), 10 + 4 * 4);  // 10,300; 14,300; 20,310; 40,320
    EXPECT_EQ(show(curve.rect), show(rc(300, 10, 320, 40)));
}

// A host on a quick machine's clock: its steps and its looks for input take
// no time (only waits do), so that a drag and what the player draws once it
// ends fall within one tick. It keeps the
// screen as the player first waits for input once the steps are done: what a
// person sees until something else is due.
class WaitWatch : public velhost::HeadlessHost {
public:
    bool pump(UInt32 timeoutticks) override {
        if (timeoutticks > 0 && finished() && seen.empty())
            seen.assign(velscreen::pixels(), velscreen::pixels() + std::size_t(velscreen::width()) * velscreen::height());
        const UInt32 before = TickCount();
        const bool delivered = HeadlessHost::pump(timeoutticks);
        if (delivered || timeoutticks == 0) velclock::set(before);
        return delivered;
    }
    std::vector<UInt32> seen;
};

// The graphic a drawing tool made shows as soon as the player waits again,
// also when the rubber band was taken away (a line's is drawn in exclusive
// or, so the screen holds neither until the new part is shown).
TEST_F(Creation, WhatAToolMadeShowsBeforeThePlayerWaits) {
    const struct {
        SInt16 tool;
        Point from, to;
    } cases[] = {
        {202, pt(20, 60), pt(180, 60)},  // a line
        {203, pt(20, 60), pt(180, 90)},  // a rectangle: its top edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        WaitWatch watch;
        watch.setbusy(handlersbusy);
        velhost::install(&watch);
        settool(c.tool);
        mainglobals.penwidth = mainglobals.penheight = 1;
        const Point from = toglobal(c.from), to = toglobal(c.to);
        watch.drag(from, to, 8, 0);
        looppass pass;
        for (int i = 0; i < 100 && watch.seen.empty(); ++i) eventpass(pass);
        velhost::install(host.get());
        ASSERT_FALSE(watch.seen.empty()) << "the player never waited";
        // Black along the top row, short of the cursor resting at the end.
        const int end = to.h - 16;
        int black = 0;
        for (int h = from.h; h < end; ++h)
            black += (watch.seen[std::size_t(from.v) * std::size_t(velscreen::width()) + std::size_t(h)] & 0xFFFFFF) == 0;
        EXPECT_EQ(black, end - from.h);
        EXPECT_EQ(takelog(), "newGraphic " + std::to_string(100 + (&c - cases)) + ";");
    }
}

TEST_F(Creation, ListToolMakesAListField) {
    ASSERT_EQ(with(502, [&] { return drag(pt(10, 10), pt(120, 200)); }), 0);
    EXPECT_EQ(part(0).style, 302);
    EXPECT_EQ(part(0).select, 0);
    EXPECT_TRUE(part(0).flags & spotshowframe);
    EXPECT_EQ(takelog(), "newField 100;");
}

} // namespace
