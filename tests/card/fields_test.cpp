// Browse clicks in fields with the headless host's mouse: opening and
// closing fields and their messages, the click texts of locked fields, the
// mouse functions, and the scroll bar of a scrolling field.
#include "script/context.h"
#include "tests/card/headlessworld.h"

#include "appshell/eventloop.h"

#include "card/fieldactivation.h"
#include "render/fieldconfig.h"
#include "card/fieldclicks.h"
#include "render/fieldgeometry.h"
#include "render/fields.h"
#include "card/fieldscrollbar.h"
#include "card/keys.h"
#include "card/textediting.h"
#include "card/mousechunk.h"
#include "card/tools.h"
#include "foundation/geometry.h"
#include "host/headless.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "render/controlsettings.h"
#include "render/spot.h"
#include "storage/fieldtext.h"
#include "textengine/we.h"
#include "tests/support/golden.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/xvfbserver.h"
#include "appshell/startup.h"
#include "platform/images.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace cardtest;

Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

// A field script that logs the field messages with their parameters.
std::string fieldlogger(const std::string& extra = "") {
    std::string h;
    for (std::string message : {"openField", "closeField", "leaveField", "scrollField", "mouseUp",
                                "clickFieldObject"}) {
        h += "on " + message + " a, b, c, d, e\r  global log\r  put \"" + message +
             "\" after log\r  repeat with i = 1 to the paramCount\r    put \" \" & param(i) after log\r"
             "  end repeat\r  put \";\" after log\r" + (message == "openField" ? extra + "\r" : "") + "end " +
             message + "\r";
    }
    return h;
}

class Fields : public HeadlessCardWorld {
protected:
    void TearDown() override {
        mainglobals.fakeclick = 0;
        HeadlessCardWorld::TearDown();
    }

    // Card One gets its fields (the scripts log their messages), each placed
    // at its rectangle with the flags.
    struct fieldspec {
        Rect rect;
        UInt16 style;
        std::string text;
        UInt32 flags = 0;
        std::string extra = "";
    };
    void fields(const std::vector<fieldspec>& specs) {
        UInt32 id = 1;
        for (const auto& f : specs)
            tour.windows[0].cards[0].parts.push_back(
                pb::part{2, id++, "F" + std::to_string(id - 1), fieldlogger(f.extra), f.text, f.style});
        addhandler("One", "on fetch\r  global gotten, clicked\r  put card field 1 into gotten\r"
                          "  put the clickText into clicked\rend fetch\r");
        ASSERT_EQ(opentour(), 0);
        for (size_t i = 0; i < specs.size(); ++i) {
            spot s = getspot(mainglobals.curwind.cardspots, i);
            s.rect = specs[i].rect;
            s.flags = (s.flags & ~(spotlocktext | spotdontwrap)) | specs[i].flags;
            putspot(mainglobals.curwind.cardspots, i, s);
        }
        takelog();
    }

    // The real mouse pressed at the point, held for some ticks, and let go.
    SInt16 press(Point at, int holds = 0) {
        host->down(toglobal(at));
        for (int i = 0; i < holds; ++i) host->wait(1);
        host->up();
        host->pump(0);
        SInt16 status = handletools(at, at, 0);
        while (!host->finished()) host->pump(0);
        FlushEvents(everyEvent, 0);
        return status;
    }
    // The key whose handler puts up an answer dialog, then Return for the
    // dialog's default button; the event loop runs until all has settled.
    void answerover(const char* key) {
        host->key(key);
        host->wait(10);
        host->key("return");  // the alert's default button
        host->wait(10);
        looppass pass;
        while (!host->finished()) eventpass(pass);
        for (int n = 0; n < 16 && (n == 0 || pass.hadevent); ++n) eventpass(pass);
    }
    // A point over the left part of the character at offset of card part n.
    static Point charpoint(SInt16 n, SInt32 offset) {
        spot s = getspot(mainglobals.curwind.cardspots, n);
        LongRect dest, view;
        longdestview(&s, &dest, &view);
        WEReference we = createwerec(&s, &dest, &view);
        LongPoint p;
        SInt16 height;
        WEGetPoint(offset, 1, &p, &height, we);
        WEDispose(we);
        return pt(p.h + 1, p.v + height / 2);
    }
    std::string text(Handle h) {
        return h ? std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h))) : "";
    }
    std::string function(SInt16 which, Point at) {
        host->move(toglobal(at));
        host->pump(0);
        fred f{};
        EXPECT_EQ(mousechunk(which, &f), 0);
        formatfred(&f, fredhand);
        std::string s = text(f.text);
        disposfred(&f);
        return s;
    }
};

// A style set on a range of a field's stored text leaves the window as a
// whole redraw of the card draws it: a change in view is drawn, one past
// the lines the field can show draws nothing, and the field shows its new
// styles once they come into view.
TEST_F(Fields, StyleChangesShowAsAWholeRedrawShowsThem) {
    std::string lines;
    for (int i = 1; i <= 60; ++i) lines += (i > 1 ? "\r" : "") + ("Line " + std::to_string(i) + " of the text");
    fields({{Rect{20, 20, 120, 220}, 300, lines}});
    const auto shown = [] { return testsupport::capture(GetWindowPort(mainglobals.curwind.window)).pixels; };
    const auto redrawn = [&] {
        drawedit(&mainglobals.curwind, nullptr);
        return shown();
    };
    const auto start = redrawn();
    struct row {
        const char* statement;
        bool changes;  // the window shows something new
    } rows[] = {
        {"set the textStyle of card field 1 to underline", true},
        {"set the textStyle of line 2 of card field 1 to bold", true},
        {"set the textStyle of line 55 of card field 1 to bold", false},
        {"set the textSize of line 58 to 60 of card field 1 to 24", false},
        {"set the textStyle of word 1 of line 3 of card field 1 to italic", true},
    };
    auto before = start;
    for (const row& r : rows) {
        ASSERT_EQ(run(r.statement), noErr) << r.statement;
        const auto after = shown();
        EXPECT_EQ(after != before, r.changes) << r.statement;
        EXPECT_TRUE(after == redrawn()) << r.statement;
        before = after;
    }
    // Lines whose style was set while they were out of view show it once
    // they are in view: the field's text now begins with them.
    ASSERT_EQ(run("delete line 1 to 54 of card field 1"), noErr);
    const auto moved = shown();
    EXPECT_TRUE(moved == redrawn());
    ASSERT_EQ(run("put the textStyle of line 1 of card field 1 & return before card field 1"), noErr);
    EXPECT_EQ(run("fetch"), noErr);
    EXPECT_EQ(global("gotten").substr(0, 5), "bold\r") << global("gotten");
}

// A redraw draws a field's text from the layout kept since the last one
// while nothing it was made from has changed: after each change, what the
// player drew and a redraw that may use kept layouts both equal a redraw
// with nothing kept.
TEST_F(Fields, KeptLayoutsGoWhenWhatTheyWereMadeFromChanges) {
    std::string lines;
    for (int i = 1; i <= 40; ++i) lines += (i > 1 ? "\r" : "") + ("Line " + std::to_string(i) + " of the text");
    fields({{Rect{20, 20, 120, 220}, stylescrollfield, lines},
            {Rect{130, 20, 200, 220}, stylerectfield, "Short words that wrap over the width\rand more"}});
    const auto shown = [] { return testsupport::capture(GetWindowPort(mainglobals.curwind.window)).pixels; };
    const auto redrawn = [&] {
        drawedit(&mainglobals.curwind, nullptr);
        return shown();
    };
    const auto fromnothing = [&] {
        forgetpartlayouts();
        return redrawn();
    };
    const auto start = redrawn();
    struct row {
        const char* statement;
        bool drawsnow;  // the statement draws what changed (going to a card draws at the next update)
    } rows[] = {
        {"put \"Other words\" into line 2 of card field 1", true},
        {"put \"x\" after card field 2", true},
        {"set the textStyle of line 1 of card field 2 to bold", true},
        {"set the textStyle of word 2 of line 3 of card field 1 to italic", true},
        {"set the textFont of card field 2 to \"Courier\"", true},
        {"set the textSize of card field 1 to 18", true},
        {"set the textAlign of card field 2 to center", true},
        {"set the rect of card field 2 to 20,130,140,200", true},
        {"set the scroll of card field 1 to 45", true},
        {"set the dontWrap of card field 2 to true", true},
        {"set the showLines of card field 2 to true", true},
        {"go next card", false},
        {"go previous card", false},
        {"put empty into card field 1", true},
    };
    for (const row& r : rows) {
        ASSERT_EQ(run(r.statement), noErr) << r.statement;
        const auto drawn = shown(), again = redrawn(), fresh = fromnothing();
        if (r.drawsnow) {
            EXPECT_TRUE(drawn == fresh) << r.statement;
        }
        EXPECT_TRUE(again == fresh) << r.statement;
    }
    EXPECT_FALSE(start == shown());
}

TEST_F(Fields, OpenTypeAndCloseSendTheirMessages) {
    fields({{{10, 10, 60, 200}, 300, "Hello there"}, {{100, 10, 150, 200}, 300, "Second"}});
    // Clicked into, typed into and left for the card: "closeField".
    EXPECT_EQ(press(pt(30, 20)), 0);
    EXPECT_EQ(mainglobals.fieldidx, 0);
    EXPECT_EQ(takelog(), "openField;");
    // Typed into through the card window's key handling.
    mainglobals.event.modifiers = 0;
    EXPECT_EQ(charcase('a'), 0);
    EXPECT_EQ(charcase('b'), 0);
    EXPECT_EQ(press(pt(300, 200)), 0);
    EXPECT_EQ(mainglobals.fieldidx, -1);
    EXPECT_EQ(takelog(), "closeField;");
    // The typed text is the field's; its record stays with the part until the card is left.
    EXPECT_NE(getspot(mainglobals.curwind.cardspots, 0).textrec, 0u);
    EXPECT_EQ(run("fetch"), noErr);
    EXPECT_NE(global("gotten").find("ab"), std::string::npos) << global("gotten");
    // Opened and left untouched: "leaveField", also when another field is clicked.
    EXPECT_EQ(press(pt(30, 20)), 0);
    EXPECT_EQ(press(pt(30, 120)), 0);
    EXPECT_EQ(mainglobals.fieldidx, 1);
    EXPECT_EQ(press(pt(300, 200)), 0);
    EXPECT_EQ(takelog(), "openField;leaveField;openField;leaveField;");
    // Counted without the layouts the drawing keeps, which the card change
    // lets go as well.
    forgetpartlayouts();
    const SInt32 records = wecount();
    EXPECT_EQ(go("next card"), 0);
    EXPECT_EQ(wecount(), records - 2);
}

// find frames the match it shows; the next click takes the frame away and
// leaves the card as it was drawn before.
TEST_F(Fields, FindFramesItsMatchUntilTheNextClick) {
    fields({{Rect{20, 20, 80, 220}, 0, "Hello world and more"}});
    drawedit(&mainglobals.curwind, nullptr);
    const images::PixelBuffer before = testsupport::capture(GetWindowPort(mainglobals.curwind.window));
    ASSERT_EQ(run("find \"wor\""), 0);
    ASSERT_TRUE(interp().find.wind);
    EXPECT_TRUE(testsupport::matchesgolden("card/find-frame",
                                           testsupport::capture(GetWindowPort(mainglobals.curwind.window)),
                                           {.channel = 8, .differingfraction = 0.002}));
    ASSERT_EQ(run("click at 300,200"), 0);
    const images::PixelBuffer after = testsupport::capture(GetWindowPort(mainglobals.curwind.window));
    EXPECT_TRUE(after.pixels == before.pixels);
}

// A field moved by a script shows its text at its new place: the text
// record it keeps once it was opened follows its rectangle.
TEST_F(Fields, AMovedFieldShowsItsTextWhereItNowIs) {
    fields({{{20, 20, 60, 200}, 300, "alpha beta"}});
    EXPECT_EQ(press(pt(30, 30)), 0);
    EXPECT_EQ(press(pt(400, 200)), 0);
    ASSERT_NE(getspot(mainglobals.curwind.cardspots, 0).textrec, 0u);
    // The dark pixels of the card within a rectangle, as the window shows them.
    auto ink = [](const Rect& r) {
        drawedit(&mainglobals.curwind, nullptr);
        const images::PixelBuffer shown = testsupport::capture(GetWindowPort(mainglobals.curwind.window));
        int dark = 0;
        for (SInt32 y = std::max<SInt32>(r.top + 3, 0); y < std::min<SInt32>(r.bottom - 3, shown.height); ++y)
            for (SInt32 x = std::max<SInt32>(r.left + 3, 0); x < std::min<SInt32>(r.right - 3, shown.width); ++x)
                if ((shown.at(x, y) & 0xFF) < 0x80) ++dark;
        return dark;
    };
    const Rect there{250, 20, 330, 300};
    ASSERT_EQ(run("set the rect of card field 1 to 20,250,300,330"), 0);
    const spot moved = getspot(mainglobals.curwind.cardspots, 0);
    LongRect dest, view, recorded;
    longdestview(&moved, &dest, &view);
    WEGetViewRect(&recorded, WEReference(moved.textrec));
    EXPECT_TRUE(EqualLongRect(&view, &recorded));
    EXPECT_GT(ink(there), 20) << "the text at the new place";
    ASSERT_EQ(run("put \"gamma delta\" into card field 1"), 0);
    EXPECT_GT(ink(there), 20) << "text put after the move";
}

// An alert that a handler of the open field puts up, and that is answered,
// leaves the field showing what was typed into it before: the window's redraw
// draws the open field from its text record, not from its stored text.
TEST_F(Fields, AnAlertOverTheOpenFieldLeavesWhatWasTyped) {
    addhandler("One", "on returnInField\r  answer \"Saved.\"\rend returnInField\r");
    fields({{{20, 20, 60, 300}, 300, "Stored "}});
    host->setbusy(handlersbusy);
    const WindowRef window = mainglobals.curwind.window;
    images::PixelBuffer typed;
    SInt32 caret = 0;
    host->click(toglobal(pt(280, 30)));
    host->type("and typed");
    host->call([&] {
        typed = testsupport::capture(GetWindowPort(window));
        LongPoint p{};
        WEGetPoint(WEGetTextLength(mainglobals.fieldwe), 1, &p, nullptr, mainglobals.fieldwe);
        caret = p.h;
    });
    answerover("return");
    EXPECT_EQ(takelog(), "openField;");
    ASSERT_EQ(mainglobals.fieldidx, 0);
    ASSERT_GT(caret, 60);
    const images::PixelBuffer after = testsupport::capture(GetWindowPort(window));
    ASSERT_EQ(after.width, typed.width);
    // The field's inside as it was typed, but for the blinking caret.
    int differ = 0;
    for (SInt32 y = 22; y < 58; ++y)
        for (SInt32 x = 22; x < 298; ++x)
            if ((x < caret - 1 || x > caret + 1) && after.at(x, y) != typed.at(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
}

// A scrolling field typed into past its bottom keeps its scroll and its bar
// when a dialog over it closes: the redraw measures the range of what was
// typed, not of the shorter stored text.
TEST_F(Fields, AnAlertOverATypedScrollingFieldKeepsItsScroll) {
    addhandler("One", "on enterInField\r  answer \"Saved.\"\rend enterInField\r"
                      "on shown\r  global shown\r  put the scroll of card field 1 into shown\rend shown\r");
    fields({{{20, 20, 80, 300}, 301, "Stored"}});
    host->setbusy(handlersbusy);
    const WindowRef window = mainglobals.curwind.window;
    spot s = getspot(mainglobals.curwind.cardspots, 0);
    Rect bar;
    controlrect(&s, &bar);
    auto scroll = [] { return getfieldscroll(&derefas<spot>(mainglobals.curwind.cardspots)[0]); };
    images::PixelBuffer typed;
    SInt32 typedscroll = 0;
    host->click(toglobal(pt(200, 30)));
    std::string lines;
    for (int i = 1; i <= 12; ++i) lines += "\rline " + std::to_string(i);
    host->type(lines);
    host->call([&] {
        typed = testsupport::capture(GetWindowPort(window));
        typedscroll = scroll();
    });
    answerover("enter");
    EXPECT_EQ(takelog(), "openField;");
    ASSERT_EQ(mainglobals.fieldidx, 0);
    ASSERT_GT(typedscroll, 0);
    EXPECT_EQ(scroll(), typedscroll);
    ASSERT_EQ(run("shown"), noErr);
    EXPECT_EQ(global("shown"), std::to_string(typedscroll));
    // The bar, thumb and all, as it was before the alert.
    const images::PixelBuffer after = testsupport::capture(GetWindowPort(window));
    ASSERT_EQ(after.width, typed.width);
    int differ = 0;
    for (SInt32 y = bar.top; y < bar.bottom; ++y)
        for (SInt32 x = bar.left; x < bar.right; ++x)
            if (after.at(x, y) != typed.at(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
}

TEST_F(Fields, AnOpenFieldHandlerThatClosesTheFieldGetsItBack) {
    fields({{{10, 10, 60, 200}, 300, "Hello", 0, "  select empty"}});
    EXPECT_EQ(press(pt(30, 20)), 0);
    EXPECT_EQ(takelog(), "openField;leaveField;");
    EXPECT_EQ(mainglobals.fieldidx, 0);
    EXPECT_TRUE(mainglobals.fieldwe);
}

TEST_F(Fields, LockedFieldsGiveTheClickTexts) {
    fields({{{10, 10, 40, 200}, 300, "x"},
            {{50, 10, 200, 300}, 300, "one two\rthree four\rfive six seven\r", spotlocktext},
            {{210, 10, 260, 300}, 300, "abc", spotlocktext}});
    auto at = [&](SInt32 offset) { return charpoint(1, offset); };
    const struct {
        SInt32 offset;
        const char *word, *line, *chunk;
    } cases[] = {
        {0, "one", "line 1 of card field 2", "char 1 to 3 of card field 2"},
        {19, "five", "line 3 of card field 2", "char 20 to 23 of card field 2"},
        {3, "", "line 1 of card field 2", "char 4 to 4 of card field 2"},
        {14, "four", "line 2 of card field 2", "char 15 to 18 of card field 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(press(at(c.offset)), 0);
        EXPECT_EQ(text(mainglobals.clicktext), c.word) << c.offset;
        EXPECT_EQ(text(mainglobals.clickline), c.line) << c.offset;
        EXPECT_EQ(text(mainglobals.clickchunk), c.chunk) << c.offset;
        EXPECT_EQ(mainglobals.fieldidx, -1);
    }
    // Past the end of the text: the last character.
    EXPECT_EQ(press(pt(200, 250)), 0);
    EXPECT_EQ(text(mainglobals.clicktext), "abc");
    EXPECT_EQ(text(mainglobals.clickchunk), "char 1 to 3 of card field 3");
    // The locked field is tracked as a part: "mouseUp" after the click texts.
    EXPECT_EQ(takelog(), "mouseUp;mouseUp;mouseUp;mouseUp;mouseUp;");
    EXPECT_EQ(run("fetch"), noErr);
    EXPECT_EQ(global("clicked"), "abc");
}

TEST_F(Fields, GroupedTextIsClickedWhole) {
    fields({{{50, 10, 200, 300}, 300, "see the big group here", spotlocktext}});
    ASSERT_EQ(run("set the textStyle of char 9 to 17 of card field 1 to group"), noErr);
    EXPECT_EQ(press(charpoint(0, 12)), 0);
    EXPECT_EQ(text(mainglobals.clicktext), "big group");
    EXPECT_EQ(text(mainglobals.clickchunk), "char 9 to 17 of card field 1");
}

TEST_F(Fields, TheMouseFunctions) {
    tour.windows[0].cards[0].parts.push_back(pb::part{1, 9, "Knob", "", "", 0});
    fields({{{50, 10, 200, 300}, 300, "alpha beta", spotlocktext}});
    spot knob = getspot(mainglobals.curwind.cardspots, 0);
    knob.rect = Rect{220, 10, 240, 100};
    putspot(mainglobals.curwind.cardspots, 0, knob);
    const Point overbeta = charpoint(1, 7);
    EXPECT_EQ(function(0, overbeta), "e");
    EXPECT_EQ(function(1, overbeta), "beta");
    EXPECT_EQ(function(3, overbeta).substr(0, 17), "char 7 to 10 of c");
    EXPECT_EQ(function(2, overbeta).substr(0, 10), "card field");
    EXPECT_EQ(function(3, pt(50, 230)), "");
    EXPECT_EQ(function(2, pt(50, 230)).substr(0, 11), "card button");
    EXPECT_EQ(function(1, pt(400, 300)), "");
}

TEST_F(Fields, TheScrollBarArrowHeldStepsAndSendsOneScrollField) {
    std::string lines;
    for (int i = 1; i <= 40; ++i) lines += "line " + std::to_string(i) + "\r";
    fields({{{10, 10, 110, 200}, 301, lines}});
    mainglobals.fieldscrollstep = 7;
    spot s = getspot(mainglobals.curwind.cardspots, 0);
    Rect bar;
    controlrect(&s, &bar);
    // The down arrow, held: one step per repeat, the field never opened.
    EXPECT_EQ(press(pt(bar.left + 7, bar.bottom - 7), 40), 0);
    EXPECT_EQ(mainglobals.fieldidx, -1);
    const SInt32 scroll = getfieldscroll(&derefas<spot>(mainglobals.curwind.cardspots)[0]);
    EXPECT_GT(scroll, 7);
    EXPECT_EQ(scroll % 7, 0);
    EXPECT_EQ(takelog(), "scrollField;");
    // The up arrow at the top scrolls nothing and sends nothing.
    ASSERT_EQ(run("set the scroll of card field 1 to 0"), noErr);
    EXPECT_EQ(press(pt(bar.left + 7, bar.top + 7), 3), 0);
    EXPECT_EQ(takelog(), "");
}

TEST_F(Fields, PageAndHomeKeysScrollTheOpenField) {
    std::string lines;
    for (int i = 1; i <= 40; ++i) lines += "line " + std::to_string(i) + "\r";
    fields({{{10, 10, 110, 200}, 301, lines}, {{120, 10, 300, 200}, 301, "short"}});
    EXPECT_EQ(press(pt(30, 30)), 0);
    ASSERT_EQ(mainglobals.fieldidx, 0);
    auto scroll = [&] { return getfieldscroll(&derefas<spot>(mainglobals.curwind.cardspots)[0]); };
    mainglobals.textarrows = 0;
    EXPECT_EQ(handlenavkeys(12), 0);
    mainglobals.textarrows = 1;
    LongRect view;
    WEGetViewRect(&view, mainglobals.fieldwe);
    const SInt32 page = view.bottom - view.top - 15;
    EXPECT_EQ(handlenavkeys(12), 1);
    EXPECT_EQ(scroll(), page);
    EXPECT_EQ(handlenavkeys(4), 1);
    const SInt32 most = scroll();
    EXPECT_GT(most, page);
    EXPECT_EQ(handlenavkeys(12), 1);
    EXPECT_EQ(scroll(), most);
    EXPECT_EQ(handlenavkeys(11), 1);
    EXPECT_EQ(scroll(), most - page);
    EXPECT_EQ(handlenavkeys(1), 1);
    EXPECT_EQ(scroll(), 0);
    EXPECT_EQ(handlenavkeys(65), 0);
    // A text that fits: the keys are swallowed and nothing moves.
    EXPECT_EQ(press(pt(30, 150)), 0);
    ASSERT_EQ(mainglobals.fieldidx, 1);
    EXPECT_EQ(handlenavkeys(12), 1);
    EXPECT_EQ(getfieldscroll(&derefas<spot>(mainglobals.curwind.cardspots)[1]), 0);
}

TEST_F(Fields, AClickInTheRulerOfTheOpenFieldMarksItsText) {
    fields({{{10, 10, 120, 200}, 301, "ruled text"}});
    spot s = getspot(mainglobals.curwind.cardspots, 0);
    s.draw[spotfield::options] |= optionruler;
    putspot(mainglobals.curwind.cardspots, 0, s);
    EXPECT_EQ(press(pt(30, 60)), 0);
    ASSERT_EQ(mainglobals.fieldidx, 0);
    SetWERecDirtyFlag(mainglobals.fieldwe, 0);
    const std::string controls = velcontrols::dump(mainglobals.curwind.window);
    EXPECT_EQ(press(pt(60, 20)), 0);
    EXPECT_EQ(mainglobals.fieldidx, 0);
    EXPECT_EQ(GetWERecDirtyFlag(mainglobals.fieldwe), 1);
    // The ruler control lived for the click alone.
    EXPECT_EQ(velcontrols::dump(mainglobals.curwind.window), controls);
    EXPECT_EQ(takelog(), "openField;");
}

TEST_F(Fields, ALinksTargetAndTextArriveAsValues) {
    fields({{{10, 10, 60, 200}, 300, "x", spotlocktext}});
    Handle target, linktext;
    const std::string t = "http://x/\"; put 1 into hacked; \"", l = "a \"quoted\" word";
    ASSERT_EQ(ptrtonewh(t.data(), SInt32(t.size()), &target), 0);
    ASSERT_EQ(ptrtonewh(l.data(), SInt32(l.size()), &linktext), 0);
    EXPECT_EQ(clickfieldobject(mainglobals.curwind.cardspots, 0, 1, 77, FOUR_CHAR_CODE("HLnk"), target, linktext),
              noErr);
    EXPECT_EQ(takelog(), "clickFieldObject 1 77 HLnk " + t + " " + l + ";");
    EXPECT_EQ(global("hacked"), "<none>");
    EXPECT_EQ(clickfieldobject(mainglobals.curwind.cardspots, 0, 2, 5, FOUR_CHAR_CODE("PICT"), Handle(), Handle()),
              noErr);
    EXPECT_EQ(takelog(), "clickFieldObject 2 5 PICT;");
    DisposeHandle(target);
    DisposeHandle(linktext);
}

// The player in a window under a virtual X server, clicked by xdotool: a
// scroll arrow that cannot scroll its field (the up arrow at the top of the
// text, the down arrow at its end) shows pressed while held and unpressed
// once the mouse is released, for quick clicks too (press and release within
// one tick of the player, the cursor changing meanwhile).
TEST(FieldsInAWindow, AnArrowThatCannotScrollIsDrawnUnpressedAfterTheClick) {
    if (testsupport::runcommand("command -v xdotool >/dev/null && command -v import").empty())
        GTEST_FAIL() << "xdotool and ImageMagick's import are needed (tools/setup.sh installs them)";
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    std::vector<projectbuilder::part> fields(2);
    for (UInt32 i = 0; i < 2; ++i) {
        fields[i].cls = 2;
        fields[i].id = i + 1;
        fields[i].style = 301;
        for (int line = 1; line <= 20; ++line) fields[i].text += (line > 1 ? "\rLine " : "Line ") + std::to_string(line);
    }
    ASSERT_EQ(projectbuilder::write(dir / "Arrows.vl45", projectbuilder::onecard(fields)), noErr);
    releaseglobals();
    const std::string x = "DISPLAY=" + server.display() + " ";
    int out = -1;
    // The card at 100,100 of the screen: the scroll bars of the fields at 285
    // and 485, from 120 to 200; the second field scrolled to its end.
    const pid_t pid = testsupport::startplayer(
        dir.path(),
        {"--screen", "640x480", "--messages", "Arrows.vl45", "set the rect of window 1 to 100,100,500,400",
         "set the rect of card field 1 to 20,20,200,100", "set the rect of card field 2 to 220,20,400,100",
         "set the filled of card field 1 to true", "set the filled of card field 2 to true",
         "set the scroll of card field 2 to 10000", "put \"ready\""},
        &out, {{"DISPLAY", server.display()}, {"VELMORA_HOST", "sdl"}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_GT(pid, 0);
    const bool ready = testsupport::waitforline(out, "ready") == "ready";
    std::string id = ready ? testsupport::runcommand(x + "timeout 30 xdotool search --sync --pid " +
                                                     std::to_string(pid) + " 2>/dev/null | head -1")
                           : std::string();
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    // The scroll bars as the X server shows them.
    auto bars = [&] {
        const std::filesystem::path file = dir / "shot.png";
        std::filesystem::remove(file);
        testsupport::runcommand(x + "import -window " + id + " png:'" + file.string() + "' 2>/dev/null");
        images::PixelBuffer shot;
        std::vector<UInt32> pixels;
        if (!std::filesystem::exists(file) || images::readpng(testsupport::readfile(file), shot) != noErr ||
            shot.width < 640 || shot.height < 480)
            return pixels;
        for (int left : {280, 480})
            for (int v = 115; v < 205; ++v)
                for (int h = left; h < left + 25; ++h) pixels.push_back(shot.at(h, v) & 0xFFFFFF);
        return pixels;
    };
    // The bars once they equal want, or (want empty) no longer change; they
    // are given two seconds.
    auto settled = [&](const std::vector<UInt32>& want) {
        std::vector<UInt32> last = bars();
        for (int i = 0; i < 20 && (want.empty() || last != want); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::vector<UInt32> now = bars();
            if (want.empty() && now == last) break;
            last = std::move(now);
        }
        return last;
    };
    const std::string away = " mousemove --window " + id + " 600 450";
    if (!id.empty()) testsupport::runcommand(x + "xdotool" + away);
    const std::vector<UInt32> before = id.empty() ? std::vector<UInt32>() : settled({});
    for (int click = 0; click < 4 && !before.empty(); ++click) {
        SCOPED_TRACE(click);
        for (const char* arrow : {"292 127", "492 193"}) {
            testsupport::runcommand(x + "xdotool mousemove --window " + id + " " + arrow + " click 1" + away);
            EXPECT_TRUE(settled(before) == before) << "the arrow at " << arrow << " stays pressed";
        }
    }
    ::kill(pid, SIGTERM);
    EXPECT_EQ(testsupport::ending(pid, 30), "exit 0");
    ::close(out);
    ASSERT_TRUE(ready) << "the player did not run its statements";
    ASSERT_FALSE(id.empty()) << "the player's window did not appear";
    ASSERT_FALSE(before.empty()) << "the window could not be read";
}

} // namespace
