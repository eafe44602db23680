// The card window's handler: clicks reach the part under the mouse (or the
// card), a click in a card scroll bar scrolls the card, idle time sends
// "idle" by idleTicks, and mouse movement sends "mouseEnter",
// "mouseWithin" (at most every 30 ticks) and "mouseLeave".
#include "script/context.h"
#include "tests/card/cardworld.h"

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

namespace {

using namespace cardtest;

SInt32 at(int h, int v) { return SInt32((UInt32(UInt16(v)) << 16) | UInt16(h)); }

class Events : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        velclock::setmode(velclock::Mode::manual);
        velclock::set(100000);
    }
    void TearDown() override {
        velclock::setmode(velclock::Mode::real);
        CardWorld::TearDown();
    }
    // A button over (0, 0)-(80, 20) of card One.
    void button(const std::string& name, const std::string& script) {
        tour.windows[0].cards[0].parts.push_back(pb::part{1, 7, name, script, "", 201});
    }
    void event(SInt16 code, SInt32 arg) {
        if (code == actionclick) cardnavigation::mouseover(Point{SInt16(arg >> 16), SInt16(arg & 0xFFFF)});
        runedit(code, arg, mainglobals.curwind.window);
    }
    void advance(UInt32 ticks) { velclock::advance(ticks); }
};

TEST_F(Events, AClickOnAButtonRunsItsMouseUp) {
    button("Next", "on mouseUp\r  go next card\rend mouseUp\r");
    addhandler("One", logger("mouseUp", "One"));
    ASSERT_EQ(opentour(), 0);
    takelog();
    event(actionclick, at(40, 10));
    EXPECT_EQ(takelog(), "closeCard One;openCard Two;");
    EXPECT_EQ(mainglobals.curwind.cardpos, 2);
    EXPECT_EQ(interp().messages.sending, 0);

    // Outside every part the card gets the click.
    ASSERT_EQ(go("card 1"), 0);
    takelog();
    event(actionclick, at(200, 100));
    EXPECT_EQ(takelog(), "mouseUp One;");
    EXPECT_EQ(mainglobals.curwind.cardpos, 1);
}

TEST_F(Events, AClickInACardScrollBarScrollsAndRunsNoTool) {
    addhandler("One", logger("mouseUp", "One"));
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
    // The down arrow at the bottom of the vertical bar (window 150 x 100).
    event(actionclick, at(142, 78));
    EXPECT_EQ(GetControl32BitValue(mainglobals.curwind.vscroll), 20);
    EXPECT_EQ(takelog(), "scrollWindow Tour;");
    // The same point, now in card coordinates of the scrolled card, lies in the card area.
    event(actionclick, at(100, 40));
    EXPECT_EQ(takelog(), "mouseUp One;");
}

TEST_F(Events, IdleFollowsIdleTicks) {
    addhandler("One", logger("idle", "One"));
    ASSERT_EQ(opentour(), 0);
    takelog();
    mainglobals.idleticks = 0;
    mainglobals.nextidle = 0;
    for (int i = 0; i < 3; ++i) event(actionidle, 0);
    EXPECT_EQ(takelog(), "idle One;idle One;idle One;");
    mainglobals.idleticks = 60;
    event(actionidle, 0);
    EXPECT_EQ(takelog(), "idle One;");
    const UInt32 ticks[] = {1, 30, 28, 1, 59, 1};
    std::string sent;
    for (UInt32 t : ticks) {
        advance(t);
        event(actionidle, 0);
        sent += takelog().empty() ? "-" : "I";
    }
    EXPECT_EQ(sent, "---I-I");
}

TEST_F(Events, IdleBlinksTheCaretOfTheOpenField) {
    ASSERT_EQ(opentour(), 0);
    SetPort(GetWindowPort(mainglobals.curwind.window));
    LongRect dest{10, 10, 40, 200}, view{10, 10, 40, 200};
    WEReference we;
    ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
    WEActivate(we);
    const auto visible = [&] { return (werec(we)->flags & weFCaretVisible) != 0; };
    const bool first = visible();
    mainglobals.fieldidx = 0;
    mainglobals.fieldwe = we;
    // Each idle pass after the caret time turns the caret over.
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        advance(GetCaretTime() + 1);
        event(actionidle, 0);
        seen += visible() == first ? "=" : "x";
    }
    EXPECT_EQ(seen, "x=x=");
    mainglobals.fieldidx = -1;
    mainglobals.fieldwe = WEReference();
    WEDispose(we);
}

TEST_F(Events, MouseMovementOverParts) {
    button("Hover", logger("mouseEnter", "Hover") + logger("mouseWithin", "Hover") + logger("mouseLeave", "Hover"));
    ASSERT_EQ(opentour(), 0);
    takelog();
    const struct {
        UInt32 ticks;
        int h, v;
        const char* log;
    } steps[] = {
        {1, 40, 10, "mouseEnter Hover;"},
        {1, 41, 10, "mouseWithin Hover;"},
        {10, 42, 12, ""},
        {25, 42, 12, "mouseWithin Hover;"},
        {1, 200, 100, "mouseLeave Hover;"},
        {1, 201, 100, ""},
    };
    for (const auto& s : steps) {
        advance(s.ticks);
        event(actionmouse, at(s.h, s.v));
        EXPECT_EQ(takelog(), s.log) << s.h << "," << s.v;
    }
    // Other tools send no mouse messages.
    mainglobals.curwind.tool = 601;
    putwind(mainglobals.curwind.window, &mainglobals.curwind);
    advance(1);
    event(actionmouse, at(40, 10));
    EXPECT_EQ(takelog(), "");
}

} // namespace
