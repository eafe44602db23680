// Card flipping: show n cards, all cards, and show cards until a click or
// command-period, on the five cards of Tour's first window; a find over those
// cards cancelled by command-period.
#include "foundation/eventqueue.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "script/context.h"
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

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

} // namespace
