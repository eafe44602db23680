// Card flipping: show n cards, all cards, and show cards until a click or
// command-period, on the five cards of Tour's first window; a find over those
// cards cancelled by command-period.
#include "foundation/eventqueue.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "script/context.h"
#include "tests/card/cardworld.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class ShowCards : public cardtest::CardWorld {};

TEST_F(ShowCards, CountsAllAndNone) {
    ASSERT_EQ(opentour(), 0);
    takelog();
    const struct {
        const char* statement;
        SInt32 position;
    } steps[] = {
        {"show 0 cards", 1}, {"show -2 cards", 1}, {"show 3 cards", 4}, {"show all cards", 4}, {"show 1 + 1 cards", 1},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(run(s.statement), 0) << s.statement;
        EXPECT_EQ(mainglobals.curwind.cardpos, s.position) << s.statement;
    }
    // Messages stay locked while the cards go by.
    EXPECT_EQ(takelog().find("openCard"), std::string::npos);
    EXPECT_EQ(mainglobals.lockmessages, 0);
}

TEST_F(ShowCards, UntilAClickOrCommandPeriod) {
    ASSERT_EQ(opentour(), 0);
    EXPECT_EQ(PostEvent(mouseDown, 0), noErr);
    EXPECT_EQ(run("show cards"), 0);
    EXPECT_FALSE(EventAvail(mDownMask | mUpMask, nullptr));  // the click was taken

    const SInt16 allowed = mainglobals.allowinterrupts;
    mainglobals.allowinterrupts = 1;
    velevents::setkey(kKeyCommand, true);
    EXPECT_EQ(PostEvent(keyDown, (0x2F << 8) | '.'), noErr);
    velevents::setkey(kKeyCommand, false);
    EXPECT_EQ(run("show cards"), 0);  // the cancel ends it quietly
    EXPECT_FALSE(EventAvail(keyDownMask, nullptr));
    mainglobals.allowinterrupts = allowed;
}

// A command-period while find goes through the cards stops it with 48; no
// match is left shown.
TEST_F(ShowCards, FindStopsAtCommandPeriod) {
    ASSERT_EQ(opentour(), 0);
    const SInt16 allowed = mainglobals.allowinterrupts;
    mainglobals.allowinterrupts = 1;
    velclock::setmode(velclock::Mode::manual);
    velclock::set(0x40000000);  // past any earlier check of the cancel
    velevents::setkey(kKeyCommand, true);
    EXPECT_EQ(PostEvent(keyDown, (0x2F << 8) | '.'), noErr);
    velevents::setkey(kKeyCommand, false);
    EXPECT_EQ(run("find \"nowhere\""), 48);
    EXPECT_FALSE(interp().find.wind);
    EXPECT_EQ(mainglobals.curwind.cardpos, 1);
    velclock::setmode(velclock::Mode::real);
    mainglobals.allowinterrupts = allowed;
    clearuserabort();
}

// The player run headless: "show cards" takes the click of the input steps
// (which comes long before the steps end, and reaches no card), and with no
// input to come it ends at once.
TEST(ShowCardsInThePlayer, EndsAtTheClickOfTheStepsOrWhenNoneCanCome) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::project p = projectbuilder::onecard({});
    p.windows[0].script = "on mouseUp\r  put \"clicked\"\rend mouseUp\r";
    p.windows[0].cards.push_back({301, "", "", 0, {}, {}});
    p.windows[0].cards.push_back({302, "", "", 0, {}, {}});
    ASSERT_EQ(projectbuilder::write(dir / "Cards.orig", p), noErr);
    releaseglobals();
    std::ofstream(dir / "steps.txt") << "wait 30\nclick 300 250\nwait 300\n";
    const struct {
        std::vector<std::string> options;
        const char* output;
    } cases[] = {
        {{"--script", "steps.txt"}, "shown true\nexit 0\n"},
        {{}, "shown true\nexit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "no steps" : "steps");
        std::filesystem::copy_file(dir / "Cards.orig", dir / "Cards.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> arguments = c.options;
        for (const char* a : {"--messages", "Cards.vl45", "set the rect of window 1 to 100,100,500,400", "show cards",
                              "put \"shown\" && (the ticks < 100)"})
            arguments.push_back(a);
        EXPECT_EQ(testsupport::runheadless(dir.path(), arguments), c.output);
    }
}

} // namespace
