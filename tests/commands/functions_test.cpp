// The function families through the dispatcher: the atoms each form takes,
// the error texts' placeholders, the click and interrupt words, and the math
// library's faults.
#include "commands/funmath.h"
#include "commands/sysfun.h"
#include "platform/dialogs.h"
#include "platform/clock.h"
#include "platform/events.h"

#include "tests/support/scriptharness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Feeds one script form at a time to sysfun and hands back its status, the atoms it used and its
// answer as text. Each test gets its own harness, as gtest builds the fixture anew.
class Functions : public ::testing::Test {
protected:
    ScriptHarness h;

    // The count is written even when the form fails. The text is written only on status 0, so
    // after an error it still holds what the caller had in it.
    SInt32 call(const std::string& source, SInt32* count = nullptr, std::string* text = nullptr) {
        ScriptHarness::Tokens t(source);
        fred v{};
        SInt32 used = 0;
        const SInt32 status = sysfun(nullptr, t.atoms(), t.text(), h.vars(), &used, &v);
        if (count) *count = used;
        if (status == 0) {
            if (text) {
                // Formats below fredhand are turned into a string first, so that the bytes copied
                // next are the answer's characters.
                if (v.format < fredhand) formatfred(&v, fredstring);
                *text = std::string(reinterpret_cast<const char*>(fredaddr(&v)), std::size_t(getfredsize(&v)));
            }
            // Only a successful call's value is disposed of, whether or not its text was wanted,
            // and after the copy is made.
            disposfred(&v);
        }
        return status;
    }
};

// The count shows where a form stops. After "of" one operand is taken and no operator: "the sqrt
// of 16 + 1" uses the, sqrt, of and 16, answers 4 and leaves "+ 1". A minus sign is its own atom,
// so "the abs of -3" counts 5.
TEST_F(Functions, EachFormCountsTheAtomsItTakes) {
    const struct {
        const char* source;
        SInt32 count;
        const char* answer;
    } cases[] = {
        {"the sqrt of 16 + 1", 4, "4"},
        {"sqrt of 16 + 1", 3, "4"},
        {"the abs of -3", 5, "3"},
        {"the upper of \"ab\" & \"c\"", 4, "AB"},
        {"the length of \"hello\" + 1", 4, "5"},
        {"the ticks + 1", 2, nullptr},
        {"ticks() + 1", 3, nullptr},
        {"the rectQuad of \"1,2,3,4\" into x", 4, "1,2,3,2,3,4,1,4"},
        {"the date & x", 2, nullptr},
        {"the long time & x", 3, nullptr},
        {"date() & x", 3, nullptr},
        {"the errorText of 2", 4, "Can't understand this."},
        {"number(lines of \"a\") + 1", 6, "1"},
    };
    for (const auto& c : cases) {
        SInt32 count = 0;
        std::string text;
        ASSERT_EQ(call(c.source, &count, &text), 0) << c.source;
        EXPECT_EQ(count, c.count) << c.source;
        // Answers that depend on the clock are left null, and only their count is checked.
        if (c.answer) {
            EXPECT_EQ(text, c.answer) << c.source;
        }
    }
}

// The error depends on the form: a missing "of" after "the sqrt" gives 5, a missing bracket after
// plain "sqrt" gives 49. "the ticks(" succeeds because that form is complete at ticks, while
// "ticks(1)" gives 88.
TEST_F(Functions, RefusedFormsGiveTheirErrors) {
    const struct {
        const char* source;
        SInt32 status;
    } cases[] = {
        {"the sqrt 4", 5},       {"sqrt 4", 49},          {"the errorText 3", 5},
        {"errorText(3", 88},     {"the number(cards)", 8}, {"the number of nothing", 4},
        {"the ticks(", 0},       {"ticks(1)", 88},         {"windows(name)", 88},
        {"scaleQuad(1, 2)", 41}, {"the audioStatus", 124}, {"date(1)", 88},
    };
    for (const auto& c : cases) EXPECT_EQ(call(c.source), c.status) << c.source;
}

TEST_F(Functions, ErrorTextFillsTheAlertParameters) {
    // A Pascal string whose first byte is its length, 3. The literal is split because a, b and c
    // are hex digits and would join the escape.
    const unsigned char zero[] = "\x03" "abc";
    ParamText(zero, nullptr, nullptr, nullptr);
    std::string text;
    ASSERT_EQ(call("errorText(154)", nullptr, &text), 0);
    EXPECT_EQ(text, "The speech could not be written (system error abc).");
    // An unknown number is no error but an empty text; an argument that is not a number gives 13.
    ASSERT_EQ(call("errorText(99999)", nullptr, &text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(call("errorText(\"x\")"), 13);
}

TEST_F(Functions, InterruptAnswersTrueOnce) {
    std::string text;
    mainglobals.interrupted = 1;
    ASSERT_EQ(call("the interrupt", nullptr, &text), 0);
    EXPECT_EQ(text, "true");
    // The first reading cleared the flag.
    ASSERT_EQ(call("the interrupt", nullptr, &text), 0);
    EXPECT_EQ(text, "false");
}

TEST_F(Functions, TicksAndMillisecondsFollowTheFixedClock) {
    velclock::setmode(velclock::Mode::manual);
    const struct {
        UInt32 set;
        const char* ticks;
        const char* milliseconds;
    } cases[] = {{600, "600", "10000"}, {606, "606", "10100"}, {60000, "60000", "1000000"}};
    for (const auto& c : cases) {
        // Milliseconds are derived from the same 60 ticks a second: 606 * 1000 / 60 = 10100.
        velclock::set(c.set);
        std::string text;
        ASSERT_EQ(call("the ticks", nullptr, &text), 0);
        EXPECT_EQ(text, c.ticks);
        ASSERT_EQ(call("the milliseconds", nullptr, &text), 0);
        EXPECT_EQ(text, c.milliseconds);
    }
    velclock::setmode(velclock::Mode::real);
}

TEST_F(Functions, MouseClickReportsAClickThatClickLocTookOnce) {
    std::string text;
    ASSERT_EQ(PostEvent(mouseDown, 0), noErr);
    // This must come first: clickLoc takes the posted click, and mouseClick then reports it once.
    ASSERT_EQ(call("the clickLoc", nullptr, &text), 0);
    ASSERT_EQ(call("the mouseClick", nullptr, &text), 0);
    EXPECT_EQ(text, "true");
    ASSERT_EQ(call("the mouseClick", nullptr, &text), 0);
    EXPECT_EQ(text, "false");
}

TEST_F(Functions, MathFaultsAndTheFinancialFormulas) {
    const struct {
        const char* source;
        SInt32 status;
    } faults[] = {{"ln(0)", 56}, {"ln(-1)", 56}, {"log2(0)", 56}, {"exp(1000)", 56}, {"sqrt(-1)", 0}};
    for (const auto& c : faults) EXPECT_EQ(call(c.source), c.status) << c.source;
    // Python: (1 - 1.1 ** -3) / 0.1, 1.05 ** 10
    EXPECT_NEAR(annuity(0.1, 3), 2.4868519909842246, 1e-12);
    EXPECT_NEAR(compound(0.05, 10), 1.628894626777442, 1e-12);
    // At rate 0 the formula would divide 0 by 0; the answer is the number of periods.
    EXPECT_EQ(annuity(0, 12), 12);
}

TEST_F(Functions, RestrictedModeRefusesTheWindowWordsButNotTheClock) {
    mainglobals.curwind.plugin = 1;
    for (const char* word : {"the windows", "windows(id)", "the xwindows", "the userWindows", "the topWindow",
                             "the menus", "the projects", "the sharedFile", "the voices", "the speechBusy"})
        EXPECT_EQ(call(word), 176) << word;
    EXPECT_EQ(call("the screenRect"), 0);
    EXPECT_EQ(call("the currentWindow"), 176);
    EXPECT_EQ(call("the ticks"), 0);
    // The checks above are EXPECTs, so this reset is reached even when a word fails.
    mainglobals.curwind.plugin = 0;
}

} // namespace
