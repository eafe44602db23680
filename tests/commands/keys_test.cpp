/*
 * Runs the statements behind the keyboard (tabKey, returnInField, enterInField, keyInField,
 * arrowKey) on an opened Tour and checks which field or card is current afterwards. The fixture
 * describes the parts before opening; the tests then alter the live spots through setpart, tab to
 * a field and run the statement under test. They meet in mainglobals, which holds the open field,
 * its text reference and the modifiers. The table tests put the open field down before changing
 * parts, and modifiers go back to 0 before openfield tabs again.
 */
#include "card/fieldactivation.h"
#include "storage/fieldtext.h"
#include "storage/records.h"
#include "textengine/we.h"

#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Card One of the tour carries three card fields (IDs 1-3) and a button;
// its background two fields (IDs 11, 12). A test changes the flags and
// styles of the live parts before it tabs.
class Keys : public cardtest::CardWorld {
protected:
    // The first field's closeField handler goes to the next card when its
    // text was changed to "away".
    static constexpr const char* closer = "on closeField\r  if me is \"away\" then go next card\rend closeField\r";

    // The parts are set between the base SetUp and opentour, so that the window opens with them.
    // Positions count from 0 and include the button at 1, so the fields with IDs 1, 2 and 3 are
    // "card 0", "card 2" and "card 3" in the tests.
    void SetUp() override {
        CardWorld::SetUp();
        tour.windows[0].backs[0].parts = {{2, 11, "B1"}, {2, 12, "B2"}};
        tour.windows[0].cards[0].parts = {{2, 1, "F1", closer, "first"}, {1, 4, "Button"},
                                          {2, 2, "F2", "", "second"}, {2, 3, "F3", "", "third"}};
        ASSERT_EQ(opentour(), 0);
    }
    void TearDown() override {
        // Closes a field the test left open before the base tears down; this must give 0 with no
        // field open too, as some tests end that way.
        EXPECT_EQ(putdownfield(), 0);
        CardWorld::TearDown();
    }

    // Changes a live part: flags set and cleared, a style when given.
    static void setpart(bool back, SInt16 index, UInt32 set, UInt32 clear = 0, SInt16 style = 0) {
        Handle list = back ? mainglobals.curwind.backspots : mainglobals.curwind.cardspots;
        spot s = loadentry<spot>(list, index);
        // Set is applied before clear, so a bit named in both ends up cleared. The entry is a
        // copy, which storeentry has to write back.
        s.flags = (s.flags | set) & ~clear;
        if (style) s.style = style;
        storeentry(list, index, s);
    }

    // The open field as "card 2" / "back 0" (list and index), or "none".
    static std::string open() {
        if (mainglobals.fieldidx < 0) return "none";
        const bool back = mainglobals.fieldspots == mainglobals.curwind.backspots;
        return std::string(back ? "back " : "card ") + std::to_string(mainglobals.fieldidx);
    }

    static std::string fieldtext() {
        Handle h = WEGetText(mainglobals.fieldwe);
        return std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
    }

    // Opens a field of the card through the ring: tabs until it is open.
    void openfield(const std::string& which) {
        // The ring has five fields at most, so eight tabs are enough from any start; a field
        // outside the ring ends the loop and fails the check below.
        for (int i = 0; i < 8 && open() != which; ++i) ASSERT_EQ(run("tabKey"), noErr);
        ASSERT_EQ(open(), which);
    }
};

TEST_F(Keys, TabGoesRoundTheFieldsOfBackgroundAndCard) {
    const struct {
        const char* name;
        std::function<void()> setup;
        const char* from;     // the field open first ("none": no field)
        UInt16 modifiers;
        const char* to;
    } cases[] = {
        {"first field: the background's first", [] {}, "none", 0, "back 0"},
        {"next in the list", [] {}, "card 0", 0, "card 2"},
        {"the button is skipped", [] {}, "card 2", 0, "card 3"},
        {"last card field to the background", [] {}, "card 3", 0, "back 0"},
        {"last background field to the card", [] {}, "back 1", 0, "card 0"},
        {"shift: back in the list", [] {}, "card 2", shiftKey, "card 0"},
        {"shift from the first card field: the background's last", [] {}, "card 0", shiftKey, "back 1"},
        {"shift from the first background field: the card's last", [] {}, "back 0", shiftKey, "card 3"},
        {"no background fields: wraps to the card's first",
         [] { setpart(true, 0, 0, 0x1), setpart(true, 1, 0, 0x1); }, "card 3", 0, "card 0"},
        {"no background fields, shift: the card's last",
         [] { setpart(true, 0, 0, 0x1), setpart(true, 1, 0, 0x1); }, "card 0", shiftKey, "card 3"},
        {"hidden, locked and list fields are skipped",
         [] { setpart(false, 2, 0, 0x1), setpart(false, 3, 0x8), setpart(true, 0, 0, 0, 302); }, "card 0", 0, "back 1"},
        {"one field: the same again",
         [] { setpart(false, 2, 0, 0x1), setpart(false, 3, 0, 0x1), setpart(true, 0, 0, 0x1), setpart(true, 1, 0, 0x1); },
         "card 0", 0, "card 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(putdownfield(), 0);
        // Undoes the last case: parts shown again (0x1), unlocked (0x8), and the background fields
        // back to style 300, as one case makes the first a list (302). No case here alters a card
        // field's style.
        for (SInt16 i = 0; i < 4; ++i) setpart(false, i, 0x1, 0x8);
        for (SInt16 i = 0; i < 2; ++i) setpart(true, i, 0x1, 0x8, 300);
        c.setup();
        // Tabs after the setup, so through the ring as changed: with "back 0" a list, the first
        // tab opens "back 1" and the second "card 0".
        if (std::string(c.from) != "none") openfield(c.from);
        mainglobals.event.modifiers = c.modifiers;
        EXPECT_EQ(run("tabKey"), noErr);
        EXPECT_EQ(open(), c.to);
        if (mainglobals.fieldidx >= 0) {
            SInt32 start, end;
            WEGetSelection(&start, &end, mainglobals.fieldwe);
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, WEGetTextLength(mainglobals.fieldwe));
        }
        mainglobals.event.modifiers = 0;
    }
}

TEST_F(Keys, TabDoesNothingWithAnotherToolOrExtraWords) {
    ASSERT_EQ(run("choose pointer tool"), noErr);
    EXPECT_EQ(run("tabKey"), noErr);
    EXPECT_EQ(open(), "none");
    ASSERT_EQ(run("choose browse tool"), noErr);
    EXPECT_EQ(run("tabKey now"), 19);
    EXPECT_EQ(open(), "none");
}

// A "closeField" handler that goes elsewhere stops the tab: nothing opens.
TEST_F(Keys, TabStopsWhenClosingTheFieldMovedThePartsAway) {
    openfield("card 0");
    ASSERT_EQ(WEPut(0, WEGetTextLength(mainglobals.fieldwe), "away", 4, 0xFFF, 0, 0, nullptr, nullptr,
                    mainglobals.fieldwe), noErr);
    // WEPut went straight to the text engine, so the test marks the field changed itself. The tab
    // then closes "card 0", whose handler goes to card 102, and "card 2" must not open.
    mainglobals.fieldchanged = 1;
    EXPECT_EQ(run("tabKey"), noErr);
    EXPECT_EQ(open(), "none");
    EXPECT_EQ(here().find("card ID 102") != std::string::npos, true) << here();
}

TEST_F(Keys, ReturnInAnAutoTabField) {
    const struct {
        const char* name;
        const char* text;
        SInt32 start, end;  // the selection before Return (-1: the end of the text)
        bool scrolling;
        const char* after;  // the field open afterwards
        const char* typed;  // the first field's text afterwards
    } cases[] = {
        {"empty: to the next field", "", 0, 0, false, "card 2", ""},
        {"all of it selected: to the next field", "first", 0, -1, false, "card 2", "first"},
        {"full last line, at its end: to the next field", "first", -1, -1, false, "card 2", "first"},
        {"at the very start: a return", "first", 0, 0, false, "card 0", "\rfirst"},
        {"a scrolling field takes the return", "first", -1, -1, true, "card 0", "first\r"},
    };
    // The third and fifth cases share text and selection and differ in style alone: with 300 the
    // full last line sends Return on to the next field, with 301 the field scrolls and takes it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(putdownfield(), 0);
        setpart(false, 0, 0x100, 0, c.scrolling ? 301 : 300);
        openfield("card 0");
        // Kept because fieldwe belongs to the next field after a move, while the checks below are
        // about the first one.
        const WEReference we = mainglobals.fieldwe;
        WESetSelection(0, WEGetTextLength(we), we);
        ASSERT_EQ(WEPut(0, WEGetTextLength(we), c.text, SInt32(std::strlen(c.text)), 0xFFF, 0, 0, nullptr, nullptr, we),
                  noErr);
        const SInt32 length = WEGetTextLength(we);
        // -1 is resolved after the put, against the new text: for "first" it becomes 5.
        WESetSelection(c.start < 0 ? length : c.start, c.end < 0 ? length : c.end, we);
        // Taken after the preparation above, so that a difference found later comes from
        // returnInField.
        const SInt32 mods = SInt32(derefas<WERec>(we)->modCount);
        Boolean redo = false;
        const SInt16 undo = WEGetUndoInfo(&redo, we);
        const SInt32 dirty = GetWERecDirtyFlag(we);
        const SInt16 changed = mainglobals.fieldchanged;
        EXPECT_EQ(run("returnInField"), noErr);
        EXPECT_EQ(open(), c.after);
        const std::string text = [&] {
            Handle h = WEGetText(we);
            return std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
        }();
        EXPECT_EQ(text, c.typed);
        if (std::string(c.after) != "card 0") {
            // Measuring left no trace: undo finds what it found before.
            EXPECT_EQ(SInt32(derefas<WERec>(we)->modCount), mods);
            EXPECT_EQ(WEGetUndoInfo(&redo, we), undo);
            EXPECT_EQ(GetWERecDirtyFlag(we), dirty);
            (void)changed;
        }
        setpart(false, 0, 0, 0x100, 300);
    }
}

TEST_F(Keys, KeyInFieldTypesTwoCharactersAtMost) {
    EXPECT_EQ(run("keyInField \"abc\""), noErr);  // no field open: nothing
    openfield("card 0");
    // Tabbing in selected the whole of "first", so the two characters accepted replace it rather
    // than join it.
    EXPECT_EQ(run("keyInField \"xyz\""), noErr);
    EXPECT_EQ(fieldtext(), "xy");
    EXPECT_EQ(mainglobals.fieldchanged, 1);
    EXPECT_EQ(run("keyInField empty"), noErr);
    EXPECT_EQ(fieldtext(), "xy");
    EXPECT_EQ(run("keyInField \"q\" now"), 19);
    EXPECT_EQ(run("enterInField now"), 19);
    EXPECT_EQ(run("enterInField"), noErr);
    EXPECT_EQ(open(), "none");
}

TEST_F(Keys, ArrowKeysGoBetweenCards) {
    const struct {
        const char* statement;
        UInt16 modifiers;
        const char* card;
        SInt32 status;
    } cases[] = {
        {"arrowKey right", 0, "102", 0},
        {"arrowKey right", cmdKey, "105", 0},
        {"arrowKey left", 0, "104", 0},
        {"arrowKey left", optionKey, "101", 0},
        {"arrowKey down", 0, "104", 0},  // back to where it came from
        {"arrowKey up", 0, "101", 0},
        {"arrowKey sideways", 0, "101", 2},
        {"arrowKey left now", 0, "101", 19},
    };
    // The cases run in order, each from the card the last one left: 101 to 102, with Command to
    // the last card 105, back to 104, with Option to the first card 101. Down then returns to 104
    // and up goes forward again to 101. The two failing statements must leave that card in place.
    for (const auto& c : cases) {
        mainglobals.event.modifiers = c.modifiers;
        EXPECT_EQ(run(c.statement), c.status) << c.statement;
        EXPECT_NE(here().find(std::string("card ID ") + c.card), std::string::npos) << c.statement << ": " << here();
    }
    mainglobals.event.modifiers = 0;
}

} // namespace
