/*
 * Runs statements and function calls through the script harness and checks the status the
 * dispatcher gives for each, along with what it does to the result. Statements go through the
 * harness's run, while function calls are split into tokens and handed straight to sysfun. The
 * tests share mainglobals, so a test that sets the restricted mode's flag, curwind.plugin, clears
 * it again before it ends.
 */
#include "commands/syscom.h"
#include "commands/sysfun.h"

#include "script/context.h"
#include "tests/support/scriptharness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Dispatch : public ::testing::Test {
protected:
    ScriptHarness h;

    // Replaces the contents of the result's existing handle, so the global keeps the same handle
    // throughout.
    void setresult(const std::string& text) {
        ASSERT_EQ(PtrToXHand(text.data(), mainglobals.result, static_cast<Size>(text.size())), noErr);
    }
    std::string result() { return ScriptHarness::handletext(mainglobals.result); }

    // Gives sysfun's status. The number of tokens used is handed back on failure too, but the text
    // only on success, since only then is there a value to read and dispose of.
    SInt32 function(const std::string& call, SInt32* count = nullptr, std::string* text = nullptr) {
        ScriptHarness::Tokens t(call);
        fred v{};
        SInt32 used = 0;
        SInt32 status = sysfun(nullptr, t.atoms(), t.text(), h.vars(), &used, &v);
        if (count) *count = used;
        if (status == 0 && text) {
            *text = std::string(reinterpret_cast<const char*>(fredaddr(&v)), std::size_t(getfredsize(&v)));
        }
        if (status == 0) disposfred(&v);
        return status;
    }
};

// Three outcomes are told apart: 0 for a known word that does nothing, 1 for a word that is no
// command, and -1000 for mouseWheel.
TEST_F(Dispatch, WordsWithoutBehaviourSucceedAndOthersAreNoCommand) {
    const struct {
        const char* statement;
        SInt32 status;
    } cases[] = {
        {"mouseUp", 0},   {"openCard", 0},  {"quitVelmora", 0}, {"", 0},
        {"visible", 1},   {"sqrt 4", 1},    {"mouseWheel", -1000},
        {"edit script of me", 175},
    };
    for (const auto& c : cases) EXPECT_EQ(h.run(c.statement), c.status) << c.statement;
}

TEST_F(Dispatch, RestrictedModeRefusesWithoutTouchingTheResult) {
    const char* refused[] = {"dial 1", "edit x", "export x", "help", "import x", "launch x", "menuKey x",
                             "notify", "quit", "read from file x", "record sound", "reply x", "request x",
                             "say x", "setDialogItem x", "setWindow x", "start using x", "stop using x",
                             "write x to file y"};
    mainglobals.curwind.plugin = 1;
    for (const char* statement : refused) {
        setresult("kept");
        EXPECT_EQ(h.run(statement), 175) << statement;
        EXPECT_EQ(result(), "kept") << statement;
        // An offset of -1 means no error position was recorded, so the refusal left no trace there
        // either.
        EXPECT_EQ(SInt32(interp().errors.offset), -1) << statement;
    }
    EXPECT_EQ(h.run("put 1 into x"), 0);
    mainglobals.curwind.plugin = 0;
    // With the flag off this still gives 175, so the code by itself does not prove the restricted
    // mode was at work.
    EXPECT_EQ(h.run("edit x"), 175);
}

TEST_F(Dispatch, TheResultIsEmptiedOnlyBeforeItsCommands) {
    const struct {
        const char* statement;
        bool empties;
        SInt16 status = 0;
    } cases[] = {
        {"say x", true}, {"answer x", true}, {"go \"x\" now", true, 19}, {"convert x", true, 7},
        {"delete line 1 of x", true}, {"load x", true}, {"beep", false}, {"put 1 into y", false},
        {"get 1", false}, {"ask x", true},  // ask empties it itself before its dialog
    };
    mainglobals.hasspeech = 1;  // "say" without speech puts its own text in the result
    for (const auto& c : cases) {
        // Set afresh for each row, since the row before may have emptied it.
        setresult("kept");
        h.set("x", "a");
        // "go" stops at the extra word after emptying the result.
        EXPECT_EQ(h.run(c.statement), c.status) << c.statement;
        EXPECT_EQ(result(), c.empties ? "" : "kept") << c.statement;
    }
}

TEST_F(Dispatch, FunctionsAreFoundByTheirWordAfterThe) {
    SInt32 count = 0;
    EXPECT_EQ(function("the date", &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(function("the long date", &count), 0);
    EXPECT_EQ(function("scaleQuad(q, 2)"), 41);
    EXPECT_EQ(function("xfcn(1)"), 41);
    EXPECT_EQ(function("visible"), 41);
    std::string text;
    EXPECT_EQ(function("offset(\"c\", \"abc\")", &count, &text), 0);
    EXPECT_EQ(text, "3");
    // The six tokens are the word offset, two parentheses, two strings and the comma.
    EXPECT_EQ(count, 6);
}

// Functions are refused with 176, where commands give 175. The date still answers, so the refusal
// goes by the word and not by the mode alone.
TEST_F(Dispatch, RestrictedModeRefusesThreeFunctions) {
    mainglobals.curwind.plugin = 1;
    EXPECT_EQ(function("the currentWindow"), 176);
    EXPECT_EQ(function("the currentMenu"), 176);
    EXPECT_EQ(function("dialog(1)"), 176);
    EXPECT_EQ(SInt32(interp().errors.offset), -1);
    EXPECT_EQ(function("the date"), 0);
    mainglobals.curwind.plugin = 0;
    // Outside restricted mode the handler runs, and wants "of" and a number.
    EXPECT_EQ(function("the currentWindow"), 5);
}

} // namespace
