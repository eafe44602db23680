// The pointer and object tools by simulated clicks and drags (sender 1, 2)
// and the real mouse (sender 0): selection, the marquee, dragging, handles,
// double clicks and the messages each sends.
#include "tests/card/authoringworld.h"

#include "card/drawgeometry.h"
#include "card/objecttools.h"
#include "platform/quickdraw.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "render/selection.h"

#include <cstring>

namespace {

using namespace authoring;

std::string show(const Rect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

class ObjectTools : public AuthoringWorld {
protected:
    // Buttons 1 and 2 and graphic 3 on card One; the card logs the tools' messages.
    void SetUp() override {
        AuthoringWorld::SetUp();
        opencard({pb::part{1, 1, "B1"}, pb::part{1, 2, "B2"}, pb::part{0, 3, "G", "", "", 100}},
                 {"pointerDown", "cardClick", "dragButton", "dragGraphic", "resizeButton", "resizeGraphic",
                  "doubleClickButton", "doubleClickGraphic"});
        place(0, rc(10, 10, 30, 90));
        place(1, rc(50, 10, 70, 90));
        place(2, rc(100, 100, 150, 200));
        for (SInt16 i = 0; i < count(); ++i) edit(i, [](spot& s) { s.select = 0; });
        settool(toolpointer);
        mainglobals.dragspeed = 0;
        drawedit(&mainglobals.curwind, nullptr);
    }
    void place(SInt16 n, Rect r) {
        edit(n, [&](spot& s) {
            s.rect = r;
            s.flags &= ~spotversion4;
        });
    }
    // A fresh click time for each action, so that no two make a double click.
    void later() {
        velclock::advance(200);
        mainglobals.event.when = TickCount();
    }
    std::string selection() {
        std::string s;
        for (SInt16 i = 0; i < count(); ++i) s += std::to_string(part(i).select);
        return s;
    }
};

TEST_F(ObjectTools, ClicksSelectAndShiftClicksToggle) {
    const struct {
        Point at;
        bool shifted;
        const char* selection;
        const char* log;
    } steps[] = {
        {pt(20, 20), false, "100", "pointerDown 1;cardClick card ID 101;"},
        // A selected part clicked without moving stays the only one: no drag message.
        {pt(20, 20), false, "100", "pointerDown 1;cardClick card ID 101;"},
        {pt(20, 60), true, "110", "pointerDown 2;cardClick card ID 101;"},
        {pt(20, 60), true, "100", "pointerDown 2;cardClick card ID 101;"},
        {pt(150, 120), false, "001", "pointerDown 3;cardClick card ID 101;"},
        {pt(20, 60), true, "011", "pointerDown 2;cardClick card ID 101;"},
        // Empty space: a selection rectangle of nothing deselects all.
        {pt(300, 250), false, "000", "pointerDown card ID 101;cardClick card ID 101;"},
    };
    for (const auto& s : steps) {
        later();
        if (s.shifted) hold({kKeyShift});
        EXPECT_EQ(click(s.at), 0);
        release();
        EXPECT_EQ(selection(), s.selection) << s.at.h << "," << s.at.v;
        EXPECT_EQ(takelog(), s.log) << s.at.h << "," << s.at.v;
    }
}

TEST_F(ObjectTools, TheMarqueeSelectsOnlyPartsStrictlyInside) {
    const struct {
        Point from, to;
        bool shifted;
        const char* before;
        const char* after;
    } cases[] = {
        {pt(5, 5), pt(95, 75), false, "001", "110"},
        {pt(5, 5), pt(90, 75), false, "001", "000"},   // touches B1 and B2 on the right
        {pt(5, 5), pt(95, 70), false, "000", "100"},   // touches B2 at the bottom
        {pt(95, 75), pt(5, 5), true, "101", "011"},    // with shift a selected part inside is dropped
        {pt(95, 160), pt(205, 95), true, "000", "001"},
    };
    for (const auto& c : cases) {
        for (SInt16 i = 0; i < count(); ++i) edit(i, [&](spot& s) { s.select = UInt16(c.before[i] - '0'); });
        later();
        if (c.shifted) hold({kKeyShift});
        EXPECT_EQ(drag(c.from, c.to), 0);
        release();
        EXPECT_EQ(selection(), c.after) << show(pointsrect(c.from, c.to));
        EXPECT_EQ(takelog(), "pointerDown card ID 101;cardClick card ID 101;");
    }
}

TEST_F(ObjectTools, DraggingMovesTheSelectionAndTellsTheClickedPart) {
    later();
    ASSERT_EQ(click(pt(20, 20)), 0);
    later();
    hold({kKeyShift});
    ASSERT_EQ(click(pt(20, 60)), 0);
    release();
    takelog();
    later();
    EXPECT_EQ(drag(pt(20, 20), pt(40, 25)), 0);
    EXPECT_EQ(show(part(0).rect), show(rc(15, 30, 35, 110)));
    EXPECT_EQ(show(part(1).rect), show(rc(55, 30, 75, 110)));
    EXPECT_EQ(show(part(2).rect), show(rc(100, 100, 150, 200)));
    EXPECT_EQ(takelog(), "pointerDown 1;dragButton 1;");
    // A locked clicked part stays and hears nothing; the other selected part moves.
    edit(0, [](spot& s) { s.flags |= spotlocked; });
    later();
    EXPECT_EQ(drag(pt(40, 25), pt(50, 25)), 0);
    EXPECT_EQ(show(part(0).rect), show(rc(15, 30, 35, 110)));
    EXPECT_EQ(show(part(1).rect), show(rc(55, 40, 75, 120)));
    EXPECT_EQ(takelog(), "pointerDown 1;");
    // Steps of the drag speed end at the same place.
    edit(0, [](spot& s) { s.flags &= ~spotlocked; });
    mainglobals.dragspeed = 3;
    later();
    EXPECT_EQ(drag(pt(150, 120), pt(160, 130)), 0);
    EXPECT_EQ(show(part(2).rect), show(rc(110, 110, 160, 210)));
    EXPECT_EQ(selection(), "001");
    EXPECT_EQ(takelog(), "pointerDown 3;dragGraphic 3;");
}

TEST_F(ObjectTools, DoubleClicksAndObjectTools) {
    later();
    ASSERT_EQ(click(pt(20, 20)), 0);
    mainglobals.event.when += 3;
    EXPECT_EQ(click(pt(20, 20)), 0);
    EXPECT_EQ(takelog(), "pointerDown 1;cardClick card ID 101;doubleClickButton 1;");
    // The button tool takes buttons only; a graphic under it is empty space.
    settool(toolbutton);
    later();
    EXPECT_EQ(click(pt(120, 120)), 0);
    EXPECT_EQ(selection(), "000");
    EXPECT_EQ(takelog(), "cardClick card ID 101;");
    later();
    EXPECT_EQ(drag(pt(20, 60), pt(20, 80)), 0);
    EXPECT_EQ(show(part(1).rect), show(rc(70, 10, 90, 90)));
    EXPECT_EQ(selection(), "010");
    EXPECT_EQ(takelog(), "pointerDown 2;dragButton 2;");
    settool(tooluniversal);
    later();
    EXPECT_EQ(drag(pt(120, 120), pt(130, 120)), 0);
    EXPECT_EQ(selection(), "001");
    EXPECT_EQ(takelog(), "pointerDown 3;dragGraphic 3;");
}

TEST_F(ObjectTools, HandlesResizeWithTheRealMouseOnly) {
    edit(2, [](spot& s) { s.select = selcorners; });
    drawedit(&mainglobals.curwind, nullptr);
    // A drag command on a handle sends "pointerDown" and nothing else.
    later();
    EXPECT_EQ(drag(pt(200, 150), pt(230, 170)), 0);
    EXPECT_EQ(show(part(2).rect), show(rc(100, 100, 150, 200)));
    EXPECT_EQ(takelog(), "pointerDown 3;");
    const struct {
        Point at, to;
        Rect rect;
    } cases[] = {
        {pt(200, 150), pt(230, 170), rc(100, 100, 170, 230)},  // bottom-right
        {pt(100, 100), pt(80, 90), rc(90, 80, 170, 230)},      // top-left
        {pt(230, 90), pt(250, 120), rc(120, 80, 170, 250)},    // top-right
        {pt(80, 170), pt(60, 160), rc(120, 60, 160, 250)},     // bottom-left
    };
    for (const auto& c : cases) {
        later();
        EXPECT_EQ(presses({{c.at, {c.to}}}), 0);
        EXPECT_EQ(show(part(2).rect), show(c.rect)) << show(c.rect);
        EXPECT_EQ(takelog(), "pointerDown 3;resizeGraphic 3;");
    }
}

TEST_F(ObjectTools, NativeControlsKeepTheirSizeLimits) {
    edit(1, [](spot& s) {
        s.style = 214;
        make4spot(&s);
        s.rect = rc(50, 10, 65, 110);
        s.select = selcorners;
    });
    drawedit(&mainglobals.curwind, nullptr);
    later();
    EXPECT_EQ(presses({{pt(110, 65), {pt(130, 100), pt(140, 120)}}}), 0);
    EXPECT_EQ(show(part(1).rect), show(rc(50, 10, 65, 140)));
    EXPECT_EQ(takelog(), "pointerDown 2;resizeButton 2;");
    later();
    EXPECT_EQ(presses({{pt(10, 50), {pt(0, 10)}}}), 0);
    EXPECT_EQ(show(part(1).rect), show(rc(50, 0, 65, 140)));
    EXPECT_EQ(takelog(), "pointerDown 2;resizeButton 2;");
    // A popup menu keeps its natural height however far the corner goes.
    edit(1, [](spot& s) {
        s.style = stylepopup;
        make4spot(&s);
        s.rect = rc(50, 10, 70, 110);
        s.select = selcorners;
    });
    drawedit(&mainglobals.curwind, nullptr);
    later();
    EXPECT_EQ(presses({{pt(110, 70), {pt(150, 90), pt(160, 140)}}}), 0);
    const Rect first = part(1).rect;
    later();
    EXPECT_EQ(presses({{pt(first.right, first.bottom), {pt(200, first.bottom + 5)}}}), 0);
    const Rect second = part(1).rect;
    EXPECT_EQ(second.bottom - second.top, first.bottom - first.top);
    EXPECT_GT(first.bottom - first.top, 2);
    EXPECT_EQ(second.right, 200);
    EXPECT_EQ(takelog(), "pointerDown 2;resizeButton 2;pointerDown 2;resizeButton 2;");
}

TEST_F(ObjectTools, LineEndsPolygonPointsRotationAndArcs) {
    // A line from (10, 200) to (110, 200); its second end dragged.
    edit(2, [](spot& s) {
        s.style = styleline;
        s.rect = rc(200, 10, 200, 110);
        setspotline(s, pt(10, 200), pt(110, 200));
        s.select = selline;
    });
    later();
    EXPECT_EQ(presses({{pt(110, 200), {pt(130, 250)}}}), 0);
    spot line = part(2);
    EXPECT_EQ(show(line.rect), show(rc(200, 10, 250, 130)));
    EXPECT_EQ(spotlinestart(line).v, 250);
    EXPECT_EQ(spotlinestart(line).h, 130);
    EXPECT_EQ(spotlineend(line).h, 10);
    EXPECT_EQ(takelog(), "pointerDown 3;resizeGraphic 3;");

    // A polygon: point 1 moved.
    auto polygon = [](std::vector<Point> points) {
        Handle h = NewHandle(Size(10 + 4 * points.size()));
        Rect box{32767, 32767, -32768, -32768};
        for (Point p : points) {
            box.top = std::min(box.top, p.v), box.left = std::min(box.left, p.h);
            box.bottom = std::max(box.bottom, p.v), box.right = std::max(box.right, p.h);
        }
        storerec(deref(h), SInt16(GetHandleSize(h)));
        storerec(deref(h) + 2, box);
        std::memcpy(deref(h) + 10, points.data(), 4 * points.size());
        return std::make_pair(h, box);
    };
    edit(2, [&](spot& s) {
        auto [h, box] = polygon({pt(300, 100), pt(400, 100), pt(350, 180)});
        s.style = stylepolygon;
        s.contents = h;
        s.rect = box;
        s.select = selvertices;
    });
    later();
    EXPECT_EQ(presses({{pt(400, 100), {pt(420, 90)}}}), 0);
    EXPECT_EQ(show(part(2).rect), show(rc(90, 300, 180, 420)));
    EXPECT_EQ(takelog(), "pointerDown 3;resizeGraphic 3;");
    // Rotation about the centre by the first point: a bar 100 wide and 20
    // high turned a quarter turn stands 20 wide and 100 high.
    edit(2, [&](spot& s) {
        DisposeHandle(s.contents);
        auto [h, box] = polygon({pt(300, 100), pt(400, 100), pt(400, 120), pt(300, 120)});
        s.contents = h;
        s.rect = box;
        s.select = selfirstvertex;
    });
    later();
    EXPECT_EQ(presses({{pt(300, 100), {pt(330, 70), pt(360, 60)}}}), 0);
    const Rect turned = part(2).rect;
    EXPECT_NEAR(turned.right - turned.left, 20, 3) << show(turned);
    EXPECT_NEAR(turned.bottom - turned.top, 100, 3) << show(turned);
    EXPECT_NEAR((turned.left + turned.right) / 2, 350, 2) << show(turned);
    EXPECT_EQ(GetHandleSize(part(2).contents), 10 + 4 * 4);
    EXPECT_EQ(takelog(), "pointerDown 3;resizeGraphic 3;");

    // An arc of 90 degrees from 12 o'clock; its far end dragged back past
    // the fixed end turns it the other way, a short arc left of 12 o'clock.
    edit(2, [](spot& s) {
        s.style = stylearc;
        DisposeHandle(s.contents);
        s.contents = Handle();
        setspotarea(s, 0, SInt16(0));
        setspotarea(s, 2, SInt16(90));
        setspotoval(s, rc(100, 100, 200, 200));
        s.rect = rc(100, 150, 150, 200);
        s.select = selarcends;
    });
    later();
    EXPECT_EQ(presses({{pt(200, 150), {pt(190, 120), pt(165, 103), pt(150, 100), pt(135, 103)}}}), 0);
    const spot arc = part(2);
    EXPECT_GE(spotstartangle(arc), 330);
    EXPECT_LE(spotarcangle(arc), 30);
    EXPECT_GT(spotarcangle(arc), 0);
    EXPECT_EQ(takelog(), "pointerDown 3;resizeGraphic 3;");
}

} // namespace
