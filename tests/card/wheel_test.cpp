// The mouse wheel over a card window: the "mouseWheel" message and its
// parameters, a scrolling field stepped by the modifier keys with
// "scrollField", and the card stepped with "scrollWindow" in "scrolling"
// windows only.
#include "tests/card/cardworld.h"
#include "textengine/we.h"

#include "card/wheel.h"
#include "render/fieldconfig.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "render/spot.h"

namespace {

using namespace cardtest;

// Stands a faked wheel turn over an opened card and checks what the card hears and how far things
// scroll. wheel() fills mainglobals.event by hand and calls HandleFakeMouseWheelEvent directly, so
// no event queue takes part. part() changes the tour's description and so comes before opentour(),
// while moveto() and scroll() work on the spots of the card that is open and come after it. The
// log read by takelog() shows which messages were sent, and a takelog() before the first turn
// drops what the opening logged.
class Wheel : public CardWorld {
protected:
    // A part of card One; parts lie over (0, 0)-(80, 20) until moved.
    void part(UInt16 cls, const std::string& name, const std::string& script, UInt16 style = 0,
              const std::string& text = "") {
        // The number given to the part is worked out before it is added: with an empty list the
        // first part gets 7 and the second 8.
        auto& parts = tour.windows[0].cards[0].parts;
        parts.push_back(pb::part{cls, UInt32(7 + parts.size()), name, script, text, style});
    }
    void moveto(SInt16 index, Rect r) {
        // s is a local copy, so the new rectangle counts only once putspot writes it back.
        spot s = getspot(mainglobals.curwind.cardspots, index);
        s.rect = r;
        putspot(mainglobals.curwind.cardspots, index, s);
    }
    // Turns the wheel over the window point by delta units.
    void wheel(int h, int v, int delta, UInt16 modifiers = 0, UInt16 axis = 1) {
        SetPort(GetWindowPort(mainglobals.curwind.window));
        // Point holds v before h, the reverse of this method's parameters. LocalToGlobal converts
        // through the current port, which is why the window's port is set first.
        Point where{SInt16(v), SInt16(h)};
        LocalToGlobal(&where);
        mainglobals.event = EventRecord{};
        mainglobals.event.what = wheelevent;
        // The axis goes in the high word and the delta in the low word. Narrowing the delta to 16
        // bits keeps its sign bits out of the axis: -1 on axis 1 gives 0x0001FFFF.
        mainglobals.event.message = (UInt32(axis) << 16) | UInt16(SInt16(delta));
        mainglobals.event.where = where;
        mainglobals.event.modifiers = modifiers;
        HandleFakeMouseWheelEvent();
    }
    SInt32 scroll(SInt16 index) {
        const spot s = getspot(mainglobals.curwind.cardspots, index);
        return getfieldscroll(&s);
    }
};

// The handler ends without passing the message on, so a part with this script keeps the wheel to
// itself.
const char* kwheellog =
    "on mouseWheel axis, delta\r  global log\r  put \"mouseWheel \" & axis & \",\" & delta & \";\" after log\rend mouseWheel\r";

TEST_F(Wheel, MessageCarriesAxisAndDelta) {
    part(1, "B", kwheellog);
    ASSERT_EQ(opentour(), 0);
    takelog();
    const struct {
        int delta;
        UInt16 axis;
        const char* log;
    } cases[] = {
        {3, 1, "mouseWheel vertical,3;"},
        {-2, 1, "mouseWheel vertical,-2;"},
        {1, 0, "mouseWheel horizontal,1;"},
        {0, 1, ""},  // a zero delta does nothing
    };
    for (const auto& c : cases) {
        wheel(10, 10, c.delta, 0, c.axis);
        EXPECT_EQ(takelog(), c.log) << c.delta;
    }
    wheel(300, 200, 1);  // no part there: the card gets it and passes it
    EXPECT_EQ(takelog(), "");
}

TEST_F(Wheel, ScrollingFieldStepsByModifiers) {
    std::string text;
    for (int i = 1; i <= 80; ++i) text += "line " + std::to_string(i) + "\r";
    part(2, "F", logger("scrollField", "F"), stylescrollfield, text);
    ASSERT_EQ(opentour(), 0);
    moveto(0, Rect{10, 10, 110, 210});
    takelog();
    // The scroll column is a running total, so the order of the rows matters. One unit is 4 plain,
    // 10 with option, 20 with command and 40 with both: 4, 14, 34, 74. Positive deltas go back up:
    // 2 units take 8 off 74, and 30 units would take 120 off 66, so the scroll stops at 0.
    const struct {
        int delta;
        UInt16 modifiers;
        SInt32 scroll;
        const char* log;
    } cases[] = {
        {-1, 0, 4, "scrollField F;"},
        {-1, optionKey, 14, "scrollField F;"},
        {-1, cmdKey, 34, "scrollField F;"},
        {-1, UInt16(optionKey | cmdKey), 74, "scrollField F;"},
        {2, 0, 66, "scrollField F;"},
        {30, 0, 0, "scrollField F;"},
        {1, 0, 0, ""},  // already at the top: the card scrolls instead, and this window does not
    };
    for (const auto& c : cases) {
        wheel(50, 50, c.delta, c.modifiers);
        EXPECT_EQ(scroll(0), c.scroll) << c.delta << " " << c.modifiers;
        EXPECT_EQ(takelog(), c.log) << c.delta << " " << c.modifiers;
    }
}

// Over the open field the wheel moves the field's own text record, through
// its scroll bar, and the part keeps the new scroll.
TEST_F(Wheel, TheOpenFieldScrollsItsOwnRecord) {
    std::string text;
    for (int i = 1; i <= 80; ++i) text += "line " + std::to_string(i) + "\r";
    part(2, "F", logger("scrollField", "F"), stylescrollfield, text);
    ASSERT_EQ(opentour(), 0);
    moveto(0, Rect{10, 10, 110, 210});
    ASSERT_EQ(run("select after line 1 of card field \"F\""), 0);
    ASSERT_TRUE(mainglobals.fieldwe);
    // Kept to show below that the wheel scrolls this same record and does not replace it.
    const WEReference we = mainglobals.fieldwe;
    LongRect before{};
    WEGetDestRect(&before, we);
    takelog();
    // Two units of 4 scroll by 8, and the text's destination rectangle moves up by the same 8.
    wheel(50, 50, -2, 0);
    EXPECT_EQ(scroll(0), 8);
    EXPECT_EQ(takelog(), "scrollField F;");
    ASSERT_EQ(mainglobals.fieldwe, we);
    LongRect after{};
    WEGetDestRect(&after, we);
    EXPECT_EQ(after.top, before.top - 8);
    wheel(50, 50, 5, 0);  // back past the top: stops at 0
    EXPECT_EQ(scroll(0), 0);
    WEGetDestRect(&after, we);
    EXPECT_EQ(after.top, before.top);
}

TEST_F(Wheel, CardScrollsOnlyInScrollingWindows) {
    // The handler has to be in the description before write() stores the project, and patch() then
    // changes the stored window record and backgrounds before the opening.
    addhandler("Tour", logger("scrollWindow", "Tour"));
    write();
    patch(
        tourpath(), 1,
        [](windrec& w) {
            w.short2 = windstylescrolling;
            w.rect = Rect{100, 100, 200, 250};
        },
        [](backrec& b) { b.height = 300, b.width = 400; });
    ASSERT_EQ(open(tourpath()), 0);
    takelog();
    const SInt32 step = mainglobals.cardscrollstep;
    // Each row starts from the bars the row before left: down one step, right one step, then up
    // one step, which returns v to 0 and leaves h alone.
    const struct {
        int delta;
        UInt16 axis;
        SInt32 v, h;
        const char* log;
    } cases[] = {
        {-3, 1, step, 0, "scrollWindow Tour;"},  // one arrow step per event
        {-1, 0, step, step, "scrollWindow Tour;"},
        {1, 1, 0, step, "scrollWindow Tour;"},
    };
    for (const auto& c : cases) {
        wheel(40, 40, c.delta, 0, c.axis);
        EXPECT_EQ(GetControl32BitValue(mainglobals.curwind.vscroll), c.v) << c.delta << " " << c.axis;
        EXPECT_EQ(GetControl32BitValue(mainglobals.curwind.hscroll), c.h) << c.delta << " " << c.axis;
        EXPECT_EQ(takelog(), c.log) << c.delta << " " << c.axis;
    }
}

TEST_F(Wheel, CardStaysInOtherStyles) {
    addhandler("Tour", logger("scrollWindow", "Tour"));
    ASSERT_EQ(opentour(), 0);
    takelog();
    // The same turn moves the card in a scrolling window, so the empty log here comes from the
    // window's style.
    wheel(40, 40, -1);
    EXPECT_EQ(takelog(), "");
}

TEST_F(Wheel, ListRowsStayInRange) {
    ASSERT_EQ(opentour(), 0);
    SetPort(GetWindowPort(mainglobals.curwind.window));
    const Rect view{10, 10, 170, 110};  // 10 rows of 16 over 60
    const ListBounds bounds{0, 0, 60, 1};
    const ListHandle list = LNew(&view, &bounds, Point{16, 100}, nullptr, mainglobals.curwind.window, false, false,
                                 false, true);
    ASSERT_TRUE(list);
    // Here positive rows move down, unlike the wheel's delta. The top row is held between 0 and 60
    // - 10 = 50: from 5, 100 more stops at 50. The result tells whether the list moved, so a step
    // against either end answers 0, while one cut short answers 1.
    const struct {
        SInt32 rows;
        int moved;
        SInt32 top;
    } cases[] = {{-1, 0, 0}, {5, 1, 5}, {100, 1, 50}, {1, 0, 50}, {-20, 1, 30}, {-100, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(wheelist(c.rows, list), c.moved) << c.rows;
        ListBounds visible{};
        GetListVisibleCells(list, &visible);
        EXPECT_EQ(visible.top, c.top) << c.rows;
    }
    LDispose(list);
}

TEST_F(Wheel, HandlerThatTakesTheWheelStopsScrolling) {
    std::string text;
    for (int i = 1; i <= 80; ++i) text += "line " + std::to_string(i) + "\r";
    part(2, "F", kwheellog, stylescrollfield, text);
    ASSERT_EQ(opentour(), 0);
    moveto(0, Rect{10, 10, 110, 210});
    takelog();
    // Without the handler this turn would scroll the field to 4. The scroll staying 0 is what
    // shows that the field was left alone.
    wheel(50, 50, -1);
    EXPECT_EQ(takelog(), "mouseWheel vertical,-1;");
    EXPECT_EQ(scroll(0), 0);
}

} // namespace
