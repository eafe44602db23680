// Keys typed in a card window: which message each key becomes, to the card
// or to the open field, by the key, its code, the modifiers, the tool and
// the textArrows, allowKeyInField and ignoredKeys settings.
#include "tests/card/cardworld.h"

#include "card/keys.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "render/spot.h"
#include "textengine/we.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace cardtest;

// A handler that logs the message and its parameter (the character code of
// keyStroke and keyInField).
// The card's keyStroke handler fails on "!".
std::string keylogger(const std::string& message, const std::string& who) {
    const bool chars = message == "keyStroke" || message == "keyInField";
    std::string h = "on " + message + " k\r  global log\r" +
                    std::string(chars ? "  put charToNum(k) into k\r" : "") + "  put \"" + message + who + " \" & k & \";\" after log\r";
    if (message == "keyStroke" && who.empty()) h += "  if k is 33 then put 1 + \"x\" into k\r";
    return h + "end " + message + "\r";
}

const char* const messages[] = {"tabKey", "enterKey", "enterInField", "returnKey", "returnInField", "arrowKey",
                                "functionKey", "controlKey", "keyStroke", "keyInField"};

class Keys : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        std::string card, field;
        for (const char* m : messages) {
            card += keylogger(m, "");
            field += keylogger(m, " field");
        }
        addhandler("One", card);
        tour.windows[0].cards[0].parts.push_back(pb::part{2, 8, "Log", field, "abc", 300});
        ASSERT_EQ(opentour(), 0);
        takelog();
        SetPort(GetWindowPort(mainglobals.curwind.window));
        mainglobals.textarrows = 0;
        mainglobals.allowkeyinfield = 0;
    }
    void TearDown() override {
        closefield();
        if (mainglobals.ignoredkeys) DisposeHandle(mainglobals.ignoredkeys);
        mainglobals.ignoredkeys = Handle();
        CardWorld::TearDown();
    }

    // Opens card field "Log" with a record holding its text, the whole text
    // selected or the caret after it.
    void openfield(bool allselected, UInt32 flags = 0) {
        Handle list = mainglobals.curwind.cardspots;
        spot part = getspot(list, 0);
        part.flags |= flags;
        putspot(list, 0, part);
        LongRect dest{0, 0, 20, 80}, view{0, 0, 20, 80};
        ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
        ASSERT_EQ(WEInsert("abc", 3, Handle(), Handle(), we), noErr);
        WEActivate(we);
        WESetSelection(allselected ? 0 : 3, 3, we);
        mainglobals.fieldidx = 0;
        mainglobals.fieldspots = list;
        mainglobals.fieldwind = mainglobals.curwind.window;
        mainglobals.fieldwe = we;
        mainglobals.fieldflag1278 = 0;
    }
    void closefield() {
        if (!we) return;
        mainglobals.fieldidx = -1;
        mainglobals.fieldspots = Handle();
        mainglobals.fieldwe = WEReference();
        WEDispose(we);
        we = WEReference();
    }
    std::string fieldtext() const {
        Handle text = WEGetText(we);
        return std::string(reinterpret_cast<const char*>(derefread(text)), std::size_t(GetHandleSize(text)));
    }
    SInt16 key(UInt8 c, UInt8 code = 0, UInt16 modifiers = 0) {
        mainglobals.event.modifiers = modifiers;
        return charcase(SInt32((UInt32(code) << 8) | c));
    }
    void settool(SInt16 tool) {
        mainglobals.curwind.tool = tool;
        putwind(mainglobals.curwind.window, &mainglobals.curwind);
    }

    WEReference we{};
};

TEST_F(Keys, WithoutAnOpenFieldKeysBecomeCardMessages) {
    const struct {
        UInt8 c, code;
        UInt16 modifiers;
        bool textarrows;
        const char* log;
    } cases[] = {
        {9, 0x30, 0, false, "tabKey ;"},
        {3, 0x4C, 0, false, "enterKey ;"},
        {13, 0x24, 0, false, "returnKey ;"},
        {30, 0x7E, 0, false, "arrowKey up;"},
        {31, 0x7D, 0, false, "arrowKey down;"},
        {28, 0x7B, 0, false, "arrowKey left;"},
        {29, 0x7C, 0, false, "arrowKey right;"},
        // With textArrows the arrows are ordinary keys, unless option is down.
        {30, 0x7E, 0, true, "keyStroke 30;"},
        {28, 0x7B, optionKey, true, "arrowKey left;"},
        // Function keys by their key code; a code outside the table is a key.
        {16, 0x7A, 0, false, "functionKey 1;"},
        {16, 0x60, 0, false, "functionKey 5;"},
        {16, 0x6A, 0, false, "functionKey 16;"},
        {16, 0x50, 0, false, "functionKey 19;"},
        {16, 0x33, 0, false, "keyStroke 16;"},
        // The control key wins over every other rule.
        {'a', 0x00, controlKey, false, "controlKey 97;"},
        {9, 0x30, controlKey, false, "controlKey 9;"},
        {'x', 0x07, 0, false, "keyStroke 120;"},
        {'x', 0x07, shiftKey, false, "keyStroke 120;"},
        {'"', 0x27, 0, false, "keyStroke 34;"},
        {8, 0x33, 0, false, "keyStroke 8;"},
    };
    for (const auto& c : cases) {
        mainglobals.textarrows = c.textarrows;
        EXPECT_EQ(key(c.c, c.code, c.modifiers), 0);
        EXPECT_EQ(takelog(), c.log) << int(c.c) << " code " << int(c.code);
    }
}

TEST_F(Keys, BackspaceWithThePointerToolClearsInsteadOfSending) {
    settool(601);
    EXPECT_EQ(key(8, 0x33), 0);
    EXPECT_EQ(takelog(), "");
    EXPECT_EQ(key('x', 0x07), 0);
    EXPECT_EQ(takelog(), "keyStroke 120;");
}

TEST_F(Keys, TheOpenFieldGetsItsMessagesOrTheText) {
    struct step {
        bool allselected;
        UInt32 flags;
        bool keyinfield;
        UInt8 c;
        const char* log;
        const char* text;
    };
    const step cases[] = {
        {false, 0, false, 9, "tabKey field ;", "abc"},
        // allowTabs: a tab is typed, unless the whole text is selected.
        {false, 0x400000, false, 9, "", "abc\t"},
        {true, 0x400000, false, 9, "tabKey field ;", "abc"},
        {false, 0, false, 3, "enterInField field ;", "abc"},
        {false, 0, false, 13, "returnInField field ;", "abc"},
        {false, 0, false, 'd', "", "abcd"},
        {false, 0, true, 'd', "keyInField field 100;", "abc"},
        {false, 0, true, '"', "keyInField field 34;", "abc"},
        {false, 0, false, 30, "arrowKey up;", "abc"},
    };
    for (const step& s : cases) {
        openfield(s.allselected, s.flags);
        mainglobals.allowkeyinfield = s.keyinfield;
        mainglobals.fieldchanged = 0;
        EXPECT_EQ(key(s.c), 0);
        EXPECT_EQ(takelog(), s.log) << int(s.c);
        EXPECT_EQ(fieldtext(), s.text) << int(s.c);
        EXPECT_EQ(mainglobals.fieldchanged, std::string(s.text) != "abc") << int(s.c);
        closefield();
        spot part = getspot(mainglobals.curwind.cardspots, 0);
        part.flags &= ~s.flags;
        putspot(mainglobals.curwind.cardspots, 0, part);
    }
}

TEST_F(Keys, IgnoredKeysChangeNothing) {
    ASSERT_EQ(ptrtonewh("zq", 2, &mainglobals.ignoredkeys), 0);
    openfield(false);
    EXPECT_EQ(key('z'), 0);
    EXPECT_EQ(key('q'), 0);
    EXPECT_EQ(fieldtext(), "abc");
    EXPECT_EQ(mainglobals.fieldchanged, 0);
    EXPECT_EQ(key('y'), 0);
    EXPECT_EQ(fieldtext(), "abcy");
    EXPECT_EQ(takelog(), "");
}

TEST_F(Keys, TypeStopsAtTheFirstError) {
    EXPECT_GT(run("type \"a!b\""), 0);
    EXPECT_EQ(takelog(), "keyStroke 97;keyStroke 33;");
    EXPECT_EQ(run("type \"ab\""), 0);
    EXPECT_EQ(takelog(), "keyStroke 97;keyStroke 98;");
}

// The player run headless, textArrows on: a scrolling field whose text fits
// scrolls nothing on a page key, which it takes, and types every other key
// as it comes (the arrows move the insertion point).
TEST(KeysInThePlayer, AScrollingFieldWhoseTextFitsTypesItsKeys) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    const pb::part field{2, 1, "F", "", "short", 301};
    ASSERT_EQ(pb::write(dir / "Keys.orig",
                        pb::onecard({field}, "on menuKey\r  put card field 1 && the scroll of card field 1\r"
                                             "end menuKey\r")),
              noErr);
    releaseglobals();
    const struct {
        const char* steps;  // after a click below the text, which puts the insertion point at its end
        const char* shown;
    } cases[] = {
        {"type ab", "shortab 0"},
        {"key left\ntype x", "shorxt 0"},
        {"key pagedown\nkey home\ntype x", "shortx 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        std::filesystem::copy_file(dir / "Keys.orig", dir / "Keys.vl45", std::filesystem::copy_options::overwrite_existing);
        // The window's content at 100,100 on the screen, the field's at 120,120.
        std::ofstream(dir / "steps.txt") << "wait 60\nclick 150 190\n" << c.steps << "\nkey p cmd\n";
        EXPECT_EQ(testsupport::runheadless(dir.path(), {"--messages", "--script", "steps.txt", "Keys.vl45",
                                                        "set the rect of window 1 to 100,100,500,400",
                                                        "set the rect of card field 1 to 20,20,160,110",
                                                        "set the textArrows to true"}),
                  std::string(c.shown) + "\nexit 0\n");
    }
}

// The player run headless: a typed key scrolls the insertion point back into
// view when a script has scrolled it out, above the view or below it.
TEST(KeysInThePlayer, TypingBringsTheInsertionPointIntoView) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    std::string text;
    for (int i = 1; i <= 12; ++i) text += (i > 1 ? "\r" : "") + std::string("line ") + std::to_string(i);
    const pb::part field{2, 1, "F", "", text, 301};
    ASSERT_EQ(pb::write(dir / "Keys.orig",
                        pb::onecard({field}, "on menuKey k\r"
                                             "  if k is \"t\" then set the scroll of card field 1 to 60\r"
                                             "  if k is \"e\" then\r"
                                             "    select after text of card field 1\r"
                                             "    set the scroll of card field 1 to 0\r"
                                             "  end if\r"
                                             "  if k is \"p\" then put line 1 of card field 1 && "
                                             "last line of card field 1 && the scroll of card field 1\r"
                                             "end menuKey\r")),
              noErr);
    releaseglobals();
    const struct {
        const char* steps;  // after a click on the first line, which opens the field
        const char* shown;
    } cases[] = {
        {"key t cmd\ntype x", "line 1x line 12 0"},
        {"key e cmd\ntype x", "line 1 line 12x 124"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        std::filesystem::copy_file(dir / "Keys.orig", dir / "Keys.vl45", std::filesystem::copy_options::overwrite_existing);
        // The window's content at 100,100 on the screen, the field's at 120,120.
        std::ofstream(dir / "steps.txt") << "wait 60\nclick 200 127\n" << c.steps << "\nkey p cmd\n";
        EXPECT_EQ(testsupport::runheadless(dir.path(), {"--messages", "--script", "steps.txt", "Keys.vl45",
                                                        "set the rect of window 1 to 100,100,500,400",
                                                        "set the rect of card field 1 to 20,20,160,80"}),
                  std::string(c.shown) + "\nexit 0\n");
    }
}

} // namespace
