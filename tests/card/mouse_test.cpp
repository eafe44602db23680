// The mouse over a card window: "mouseEnter", "mouseWithin" and
// "mouseLeave" over overlapping parts, a re-layered part dropped without
// "mouseLeave", the tooltip on the clock, and the cursor by tool and place.
#include "tests/card/headlessworld.h"

#include "appshell/eventloop.h"
#include "card/mouse.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "foundation/eventqueue.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "render/spot.h"
#include "shell/handlers.h"
#include "tests/support/golden.h"

#include <array>
#include <cstring>

namespace {

using namespace cardtest;

SInt32 at(int h, int v) { return SInt32((UInt32(UInt16(v)) << 16) | UInt16(h)); }

std::string hoverlog(const std::string& name) {
    return logger("mouseEnter", name) + logger("mouseWithin", name) + logger("mouseLeave", name);
}

bool showing(const Cursor& expected) {
    return std::memcmp(&velscreen::cursorimage(), &expected, sizeof expected) == 0;
}

class Mouse : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        velclock::setmode(velclock::Mode::manual);
        // The card window keeps the time of the last "mouseWithin" from test to test.
        static UInt32 start = 100000;
        velclock::set(start += 100000);
        mainglobals.allowtooltips = 1;
        mainglobals.allowobjectcursors = 1;
    }
    void TearDown() override {
        cleartooltip();
        velclock::setmode(velclock::Mode::real);
        CardWorld::TearDown();
    }
    // A part of card One; parts lie over (0, 0)-(80, 20) until moved.
    void part(UInt16 cls, const std::string& name, UInt16 style = 0) {
        tour.windows[0].cards[0].parts.push_back(pb::part{cls, UInt32(7 + tour.windows[0].cards[0].parts.size()),
                                                          name, hoverlog(name), "", style});
    }
    void moveto(SInt16 index, Rect r) {
        spot s = getspot(mainglobals.curwind.cardspots, index);
        s.rect = r;
        putspot(mainglobals.curwind.cardspots, index, s);
    }
    void move(int h, int v, UInt32 ticks = 1) {
        velclock::advance(ticks);
        cardnavigation::mouseover(Point{SInt16(v), SInt16(h)});
        runedit(actionmouse, UInt32(at(h, v)), mainglobals.curwind.window);
    }
    void settool(SInt16 tool) {
        mainglobals.curwind.tool = tool;
        putwind(mainglobals.curwind.window, &mainglobals.curwind);
    }
};

TEST_F(Mouse, EnterWithinAndLeaveOverOverlappingParts) {
    part(1, "Low");
    part(1, "High");
    ASSERT_EQ(opentour(), 0);
    moveto(1, Rect{10, 40, 30, 120});  // High overlaps Low's right half
    takelog();
    const struct {
        int h, v;
        UInt32 ticks;
        const char* log;
    } steps[] = {
        {10, 5, 1, "mouseEnter Low;"},
        {60, 15, 1, "mouseLeave Low;mouseEnter High;"},  // the topmost of the two
        {61, 15, 31, "mouseWithin High;"},
        {60, 5, 1, "mouseLeave High;mouseEnter Low;"},  // above High, only Low
        {100, 25, 1, "mouseLeave Low;mouseEnter High;"},
        {300, 200, 1, "mouseLeave High;"},
        {301, 200, 1, ""},
    };
    for (const auto& s : steps) {
        move(s.h, s.v, s.ticks);
        EXPECT_EQ(takelog(), s.log) << s.h << "," << s.v;
    }
    // Hidden, the top part lets the one below have the mouse.
    move(60, 15);
    EXPECT_EQ(takelog(), "mouseEnter High;");
    ASSERT_EQ(run("hide button \"High\""), 0);
    move(61, 15);
    EXPECT_EQ(takelog(), "mouseLeave High;mouseEnter Low;");
}

TEST_F(Mouse, AReLayeredPartIsDroppedWithoutMouseLeave) {
    part(1, "A");
    part(1, "B");
    ASSERT_EQ(opentour(), 0);
    moveto(1, Rect{100, 100, 120, 180});
    takelog();
    move(10, 10);
    EXPECT_EQ(takelog(), "mouseEnter A;");
    // B goes below A: A is now the second part of the list.
    Handle list = mainglobals.curwind.cardspots;
    const spot a = getspot(list, 0), b = getspot(list, 1);
    putspot(list, 0, b);
    putspot(list, 1, a);
    ++mainglobals.layerserial;
    move(11, 10);
    EXPECT_EQ(takelog(), "mouseEnter A;");
    move(12, 10, 31);
    EXPECT_EQ(takelog(), "mouseWithin A;");
    // Back again while the mouse rests on A: entered anew, never left.
    putspot(list, 0, a);
    putspot(list, 1, b);
    ++mainglobals.layerserial;
    move(12, 10, 31);
    EXPECT_EQ(takelog(), "mouseEnter A;");
}

TEST_F(Mouse, TheTooltipAppearsAfterThirtyTicksAndGoesAfterFourHundredTwenty) {
    part(1, "Tip");
    part(1, "Plain");
    ASSERT_EQ(opentour(), 0);
    moveto(1, Rect{100, 100, 120, 180});
    ASSERT_EQ(run("define \"ToolTip\" of button \"Tip\""), 0);
    ASSERT_EQ(run("set the ToolTip of button \"Tip\" to \"Hello there\""), 0);
    takelog();
    move(20, 8);
    const UInt32 entered = TickCount();
    EXPECT_EQ(takelog(), "mouseEnter Tip;");
    WindowRef tip = tooltipwindow();
    ASSERT_TRUE(tip);
    EXPECT_EQ(GetWindowKind(tip), 119);
    EXPECT_FALSE(IsWindowVisible(tip));
    checktooltip(entered + 29);
    EXPECT_FALSE(IsWindowVisible(tip));
    const bool active = IsWindowActive(mainglobals.curwind.window);
    checktooltip(entered + 30);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(IsWindowActive(mainglobals.curwind.window), active);  // the tooltip never takes the activation
    EXPECT_EQ(GetWindowList(), tip);  // over every window, yet not the front one, which stays the card's
    EXPECT_EQ(FrontWindow(), mainglobals.curwind.window);
    Point mouse;
    GetGlobalMouse(&mouse);
    Rect frame;
    GetWindowBounds(tip, kWindowContentRgn, &frame);
    EXPECT_EQ(frame.left, mouse.h + 10);
    EXPECT_EQ(frame.top, mouse.v + 16);
    EXPECT_EQ(frame.bottom - frame.top, 18);
    const GWorldPtr world = GWorldPtr(UInt32(GetWRefCon(tip)));
    EXPECT_TRUE(testsupport::matchesgolden("card/tooltip", testsupport::capture(world), {.channel = 8, .differingfraction = 0.002}));
    checktooltip(entered + 30 + 420);
    EXPECT_TRUE(IsWindowVisible(tip));
    checktooltip(entered + 30 + 421);
    EXPECT_FALSE(tooltipwindow());
    EXPECT_FALSE(IsValidWindowPtr(tip));

    // Leaving the part takes it away at once; a part without one makes none.
    move(300, 200);
    move(21, 8);
    ASSERT_TRUE(tooltipwindow());
    move(150, 110);
    EXPECT_FALSE(tooltipwindow());
    EXPECT_EQ(takelog(), "mouseLeave Tip;mouseEnter Tip;mouseLeave Tip;mouseEnter Plain;");

    // The mouse gone from the part when it is due: no tooltip.
    move(22, 8);
    const UInt32 again = TickCount();
    ASSERT_TRUE(tooltipwindow());
    cardnavigation::mouseover(Point{200, 300});
    checktooltip(again + 30);
    EXPECT_FALSE(tooltipwindow());

    // With allowToolTips off none is made, but "mouseEnter" still goes out.
    move(300, 200);
    mainglobals.allowtooltips = 0;
    takelog();
    move(20, 8);
    EXPECT_FALSE(tooltipwindow());
    EXPECT_EQ(takelog(), "mouseEnter Tip;");
}

TEST_F(Mouse, TheTooltipStaysOnTheDesktop) {
    part(1, "Tip");
    ASSERT_EQ(opentour(), 0);
    ASSERT_EQ(run("define \"ToolTip\" of button \"Tip\""), 0);
    ASSERT_EQ(run("set the ToolTip of button \"Tip\" to \"A rather long tooltip text\""), 0);
    // The window moved to the desktop's bottom right corner.
    const Rect desk = velscreen::bounds();
    Rect content;
    GetWindowBounds(mainglobals.curwind.window, kWindowContentRgn, &content);
    MoveWindow(mainglobals.curwind.window, SInt16(desk.right - 60), SInt16(desk.bottom - 15), false);
    move(30, 5);
    ASSERT_TRUE(tooltipwindow());
    checktooltip(TickCount() + 30);
    ASSERT_TRUE(IsWindowVisible(tooltipwindow()));
    Rect frame;
    GetWindowBounds(tooltipwindow(), kWindowStructureRgn, &frame);
    EXPECT_EQ(frame.right, desk.right - 4);
    EXPECT_EQ(frame.bottom, desk.bottom - 4 - 20);
}

TEST_F(Mouse, TheCursorByToolAndPlace) {
    part(1, "Button");
    part(2, "Open", 300);
    part(2, "Locked", 300);
    part(0, "Text", 106);
    ASSERT_EQ(opentour(), 0);
    moveto(1, Rect{40, 0, 60, 80});
    moveto(2, Rect{80, 0, 100, 80});
    moveto(3, Rect{120, 0, 140, 80});
    {
        spot locked = getspot(mainglobals.curwind.cardspots, 2);
        locked.flags |= 0x8;
        putspot(mainglobals.curwind.cardspots, 2, locked);
    }
    Cursor universal{};
    Handle resource = GetResource(FOUR_CHAR_CODE("CURS"), 1504);
    ASSERT_TRUE(resource);
    ASSERT_EQ(cursors::fromresource({derefread(resource), std::size_t(GetHandleSize(resource))}, universal), noErr);
    const auto theme = [](ThemeCursor k) { return cursors::theme(k); };
    const Point button{10, 10}, field{50, 10}, locked{90, 10}, text{130, 10}, empty{200, 300}, outside{-5, 10};
    const struct {
        SInt16 tool;
        Point where;
        Cursor cursor;
        const char* what;
    } cases[] = {
        {100, button, theme(kThemePointingHandCursor), "browse over a button"},
        {100, field, theme(kThemeIBeamCursor), "browse over an unlocked field"},
        {100, locked, theme(kThemePointingHandCursor), "browse over a locked field"},
        {100, empty, theme(kThemePointingHandCursor), "browse over the card"},
        {100, outside, theme(kThemeArrowCursor), "browse outside the card area"},
        {605, field, theme(kThemeIBeamCursor), "text tool over a field"},
        {605, locked, theme(kThemeIBeamCursor), "text tool over a locked field"},
        {605, empty, theme(kThemeArrowCursor), "text tool over the card"},
        {200, text, theme(kThemeIBeamCursor), "draw text over a text graphic"},
        {200, field, theme(kThemeCrossCursor), "draw text over a field"},
        {200, button, theme(kThemeCrossCursor), "draw text over a button"},
        {200, empty, theme(kThemeCrossCursor), "draw text over the card"},
        {203, button, theme(kThemeCrossCursor), "a drawing tool"},
        {401, button, theme(kThemeCrossCursor), "a button tool"},
        {600, button, universal, "the universal tool"},
        {601, button, theme(kThemeArrowCursor), "the pointer tool"},
        {604, empty, theme(kThemeArrowCursor), "the graphic tool"},
    };
    for (const auto& c : cases) {
        settool(c.tool);
        SetThemeCursor(kThemeWatchCursor);
        curscase(c.where);
        EXPECT_TRUE(showing(c.cursor)) << c.what;
    }
    // The open field: the I-beam, or the hand while it is locked, also over
    // the locked field's place when it is the one open.
    settool(100);
    mainglobals.fieldidx = 2;
    mainglobals.fieldspots = mainglobals.curwind.cardspots;
    mainglobals.fieldwind = mainglobals.curwind.window;
    for (const SInt16 locked : {0, 1}) {
        mainglobals.fieldflag1278 = locked;
        SetThemeCursor(kThemeWatchCursor);
        curscase(Point{90, 10});
        EXPECT_TRUE(showing(theme(locked ? kThemePointingHandCursor : kThemeIBeamCursor))) << locked;
    }
    mainglobals.fieldflag1278 = 0;
    mainglobals.fieldidx = -1;
    mainglobals.fieldspots = Handle();
}

TEST_F(Mouse, ObjectCursorsOfPartsAndOfTheCard) {
    part(1, "Own");
    part(1, "None");
    ASSERT_EQ(opentour(), 0);
    moveto(1, Rect{100, 100, 120, 180});
    ASSERT_EQ(run("define \"objectcursor\" of button \"Own\""), 0);
    ASSERT_EQ(run("set the objectcursor of button \"Own\" to \"arrow\""), 0);
    ASSERT_EQ(run("define \"objectcursor\" of this card"), 0);
    ASSERT_EQ(run("set the objectcursor of this card to \"watch\""), 0);
    move(10, 10);
    EXPECT_TRUE(showing(cursors::theme(kThemeArrowCursor)));
    move(150, 110);
    EXPECT_TRUE(showing(cursors::theme(kThemeWatchCursor)));  // the card's, for a part with none
    move(300, 200);
    move(10, 10);
    EXPECT_TRUE(showing(cursors::theme(kThemeArrowCursor)));
    // Setting the tracked part's object cursor shows it at once.
    ASSERT_EQ(run("set the objectcursor of button \"Own\" to \"watch\""), 0);
    EXPECT_TRUE(showing(cursors::theme(kThemeWatchCursor)));
    // Not allowed: the hand.
    move(300, 200);
    mainglobals.allowobjectcursors = 0;
    move(150, 110);
    EXPECT_TRUE(showing(cursors::theme(kThemePointingHandCursor)));
}

// A contextual click on a card window reaches the internal queue as a mouse
// down with the message 'ctxt'; an ordinary click does not.
TEST_F(Mouse, ContextualClicksOnCardWindowsArePosted) {
    ASSERT_EQ(opentour(), 0);
    Point where{30, 40};
    {
        PortGuard guard(GetWindowPort(mainglobals.curwind.window));
        LocalToGlobal(&where);
    }
    velinput::mousemoved(where);
    EventRecord event{};
    while (FetchEventFromInternalQueue(&event)) {
    }
    for (auto [button, posted] : {std::pair<UInt16, int>{2, 1}, {1, 0}}) {
        velinput::mousebutton(true, button);
        velinput::mousebutton(false, button);
        EventRecord r{};
        ASSERT_EQ(FetchEventFromInternalQueue(&r), posted) << button;
        if (!posted) continue;
        EXPECT_EQ(r.what, mouseDown);
        EXPECT_EQ(UInt32(r.message), contextclickmessage);
        EXPECT_TRUE(r.where == where);
        EXPECT_FALSE(FetchEventFromInternalQueue(&r));
    }
    FlushEvents(everyEvent, 0);
}

// The cursor as the event loop sets it while the hand moves.
class LoopCursor : public HeadlessCardWorld {
protected:
    void TearDown() override {
        mainglobals.brush = 0;
        HeadlessCardWorld::TearDown();
    }
    // Passes of the loop until one finds nothing to do: the next one sleeps.
    void settle() {
        for (int n = 0; n < 16 && (n == 0 || pass.hadevent); ++n) eventpass(pass);
        ASSERT_FALSE(pass.hadevent);
    }
    looppass pass;
};

// Right after the paint brush is chosen, before any press, the cursor over
// the card is the project's brush (a mask-less image that inverts what it is
// over), and off the card the arrow: each shows as soon as the mouse gets
// there, though the loop was asleep.
TEST_F(LoopCursor, TheBrushAndTheArrowFollowTheMouseFromTheStart) {
    ASSERT_EQ(opentour(), 0);
    const Rect screen = velscreen::bounds();
    const Point desktop{SInt16(screen.bottom - 8), SInt16(screen.right - 8)};
    Rect frame;
    GetWindowBounds(mainglobals.curwind.window, kWindowStructureRgn, &frame);
    ASSERT_FALSE(PtInRect(desktop, &frame));
    const struct {
        SInt16 brush;
        std::array<UInt16, 16> rows;
        const char* what;
    } cases[] = {
        {0, {0, 0, 0, 0, 0x03C0, 0x07E0, 0x0FF0, 0x0FF0, 0x0FF0, 0x0FF0, 0x07E0, 0x03C0, 0, 0, 0, 0}, "round 8"},
        {11, {0, 0, 0, 0, 0, 0, 0, 0x3FFC, 0x3FFC, 0, 0, 0, 0, 0, 0, 0}, "horizontal bar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mainglobals.brush = c.brush;
        ASSERT_EQ(run("choose brush tool"), 0);
        settle();
        Cursor brush{};
        std::copy(c.rows.begin(), c.rows.end(), brush.data);
        Cursor oncard{}, offcard{};
        bool shownon = false, shownoff = false;
        host->move(toglobal(Point{150, 200}));
        host->call([&] {
            oncard = velscreen::cursorimage();
            shownon = velscreen::cursorshown();
        });
        host->move(desktop);
        host->call([&] {
            offcard = velscreen::cursorimage();
            shownoff = velscreen::cursorshown();
        });
        while (!host->finished()) eventpass(pass);
        EXPECT_TRUE(shownon);
        EXPECT_EQ(std::memcmp(&oncard, &brush, sizeof brush), 0);
        EXPECT_TRUE(shownoff);
        const Cursor& arrow = cursors::theme(kThemeArrowCursor);
        EXPECT_EQ(std::memcmp(&offcard, &arrow, sizeof arrow), 0);
        ASSERT_EQ(run("choose browse tool"), 0);
    }
}

} // namespace
