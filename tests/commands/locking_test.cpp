// The screen lock is the pen level of the current window's port: each lock
// hides the pen once more, each unlock shows it once, and only the unlock
// that makes it visible redraws.
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "state/mainglobals.h"
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

namespace {

class Locking : public cardtest::CardWorld {
protected:
    SInt16 pen() { return GetPortPenVisibility(GetWindowPort(mainglobals.curwind.window)); }
};

TEST_F(Locking, LocksCountAndUnlocksUndoThemOneByOne) {
    ASSERT_EQ(opentour(), 0);
    ASSERT_EQ(pen(), 0);
    struct step {
        const char* statement;
        SInt16 pen;
    };
    const step steps[] = {
        {"unlock screen", 0},                // not locked: nothing happens
        {"lock screen", -1},
        {"lock screen", -2},
        {"unlock screen", -1},               // still locked once
        {"unlock screen with dissolve", 0},  // the effect's unlock shows it once
        {"lock screen", -1},
        {"unlock screen using 10,10,100,100", 0},
        {"unlock screen", 0},
    };
    for (const step& s : steps) {
        EXPECT_EQ(run(s.statement), 0) << s.statement;
        EXPECT_EQ(pen(), s.pen) << s.statement;
    }
}

TEST_F(Locking, MessageAndErrorDialogLocks) {
    ASSERT_EQ(opentour(), 0);
    const std::pair<const char*, std::pair<SInt16, SInt16>> steps[] = {
        {"lock messages", {1, 0}},
        {"lock error dialogs", {1, 1}},
        {"unlock messages", {0, 1}},
        {"unlock error dialogs", {0, 0}},
    };
    for (const auto& [statement, want] : steps) {
        EXPECT_EQ(run(statement), 0) << statement;
        EXPECT_EQ(mainglobals.lockmessages, want.first) << statement;
        EXPECT_EQ(mainglobals.lockerrordialogs, want.second) << statement;
    }
}

} // namespace
