#include "platform/windows.h"
#include "shell/windowlist.h"

#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Navigation : public cardtest::CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        ASSERT_EQ(opentour(), 0);
    }
    static std::string printname() {
        return std::string(reinterpret_cast<const char*>(mainglobals.printname + 1), mainglobals.printname[0]);
    }
};

// "open invisible" leaves the window hidden, except in restricted mode.
TEST_F(Navigation, InvisibleWindowsAreShownInRestrictedMode) {
    for (const bool restricted : {false, true}) {
        SCOPED_TRACE(restricted ? "restricted" : "free");
        releaseall();
        ASSERT_EQ(open(tourpath()), 0);
        ASSERT_EQ(run(restricted ? "set the plugin to true" : "set the plugin to false"), noErr);
        ASSERT_EQ(run("open invisible window \"Second\""), noErr);
        ASSERT_EQ(mainglobals.windcount, 2);
        const WindowRef second = derefas<windloc>(mainglobals.windlist)[1].window;
        EXPECT_EQ(bool(IsWindowVisible(second)), restricted);
    }
}

// "with startUp" has the open sequence send "startUp" again.
TEST_F(Navigation, OpenWithStartUp) {
    takelog();
    ASSERT_EQ(run("open window \"Second\""), noErr);
    EXPECT_EQ(takelog().find("startUp"), std::string::npos);
    releaseall();
    ASSERT_EQ(open(tourpath()), 0);
    takelog();
    ASSERT_EQ(run("open invisible with startUp window \"Second\""), noErr);
    EXPECT_NE(takelog().find("startUp"), std::string::npos);
}

TEST_F(Navigation, ResetForgetsTheLastClick) {
    mainglobals.lastclicktime = 1234;
    EXPECT_EQ(run("reset doubleClickTime"), noErr);
    EXPECT_EQ(mainglobals.lastclicktime, 0u);
}

// The options of a print job: its name, the dialogs and the progress left
// out, as the job holds them while it is open (a job to a preview needs no
// printer); the printing dialog leaves the settings accepted (1).
TEST_F(Navigation, PrintJobOptions) {
    const struct {
        const char* statement;
        const char* name;
        UInt16 dialogs;
        UInt32 job;
    } cases[] = {
        {"open print job to preview", "Tour", 2, 0x8000},
        {"open print job \"Report\" to preview", "Report", 2, 0x8000},
        {"open print job to preview without dialogs or progress", "Tour", 1, 0x18000},
        {"open print job to preview without dialog", "Tour", 2, 0x8000},
        {"open print job \"Both\" to preview without dialog dialogs", "Both", 3, 0x8000},
        {"open printing without dialog", "", 1, 0},
        {"open printing without anything", "", 1, 0},
        {"open printing", "", 1, 0},
    };
    for (const auto& c : cases) {
        mainglobals.printstate = 0;
        mainglobals.printflags1906 = 0;
        mainglobals.printname[0] = 0;
        EXPECT_EQ(run(c.statement), noErr) << c.statement;
        EXPECT_EQ(printname(), c.name) << c.statement;
        EXPECT_EQ(mainglobals.printstate, c.dialogs) << c.statement;
        EXPECT_EQ(mainglobals.printflags1906, c.job) << c.statement;
        EXPECT_EQ(run("close print job"), noErr) << c.statement;
        EXPECT_EQ(mainglobals.printflags, 0u) << c.statement;
    }
}

} // namespace
