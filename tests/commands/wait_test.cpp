// The lengths of the timed waits, against the manual clock: the clock moves
// only through the one-tick waits a wait makes.
#include "platform/clock.h"
#include "tests/support/scriptharness.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh script harness and a clock at a fixed 1000 ticks. The tests compare
// differences between two readings, so the starting number itself does not matter.
class Wait : public ::testing::Test {
protected:
    ScriptHarness h;
    // Read while the fixture is constructed, before SetUp switches to the manual clock, so
    // TearDown can give back the mode the process had.
    velclock::Mode saved = velclock::mode();

    void SetUp() override {
        velclock::setmode(velclock::Mode::manual);
        velclock::set(1000);
    }
    void TearDown() override { velclock::setmode(saved); }
};

struct TimedCase {
    const char* statement;
    UInt32 least;  // ticks the wait takes, at least
    UInt32 most;   // and at most
};

// A second is 60 ticks, so 100 milliseconds is 6. The bounds leave room for one tick of rounding
// up, but 10 milliseconds, 0.6 of a tick, must come out as exactly 1.
TEST_F(Wait, TimedFormsTakeTheirTicks) {
    const TimedCase cases[] = {
        {"wait 0", 0, 0},
        {"wait -5", 0, 0},
        {"wait 10", 10, 10},
        {"wait for 3 ticks", 3, 3},
        {"wait 2 seconds", 120, 120},
        {"wait 1 sec", 60, 60},
        {"wait 2 second", 120, 120},
        {"wait 3 secs", 180, 180},
        {"wait 0 milliseconds", 0, 0},
        {"wait 10 milliseconds", 1, 1},
        {"wait 100 milliseconds", 6, 7},
        {"wait 1000 millisecond", 60, 61},
        {"wait 5 ticks and more words", 5, 5},
    };
    for (const TimedCase& c : cases) {
        const UInt32 before = TickCount();
        EXPECT_EQ(h.run(c.statement), 0) << c.statement;
        const UInt32 took = TickCount() - before;
        EXPECT_GE(took, c.least) << c.statement;
        EXPECT_LE(took, c.most) << c.statement;
    }
}

TEST_F(Wait, AWaitOfAVariableCount) {
    h.run("put 7 into n");
    const UInt32 before = TickCount();
    // The count is a whole expression, evaluated before the unit is read: 7 * 2 gives 14 ticks.
    EXPECT_EQ(h.run("wait n * 2 ticks"), 0);
    EXPECT_EQ(TickCount() - before, 14u);
}

// A statement that fails must report its error without having waited first, so the tick count is
// the same before and after.
TEST_F(Wait, ErrorsLeaveTheClockAlone) {
    const std::pair<const char*, SInt32> cases[] = {
        {"wait 5 fortnights", errsyntax},
        {"wait until 12", errnotboolean},
        {"wait while false extra", errextrawords},
    };
    for (auto [statement, status] : cases) {
        const UInt32 before = TickCount();
        EXPECT_EQ(h.run(statement), status) << statement;
        EXPECT_EQ(TickCount(), before) << statement;
    }
}

} // namespace
