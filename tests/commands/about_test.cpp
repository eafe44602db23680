// display about: the About box, marked as the About window.
#include "commands/syscom.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "state/mainglobals.h"

#include "tests/support/scriptharness.h"

#include <gtest/gtest.h>

namespace {

// mainglobals outlives the test, so plugin goes back to 0 at the end. While it is 1 the same
// command answers 175, the status that the delete statements also give under that flag.
TEST(About, ShownAndMarked) {
    ScriptHarness h;
    for (const char* statement : {"display about window", "display the about box"}) {
        EXPECT_EQ(h.run(statement), 0) << statement;
        WindowRef front = FrontNonFloatingWindow();
        ASSERT_TRUE(front) << statement;
        EXPECT_EQ(GetWindowKind(front), 131) << statement;
        veldialogs::reset();
    }
    mainglobals.curwind.plugin = 1;
    EXPECT_EQ(h.run("display about"), 175);
    mainglobals.curwind.plugin = 0;
}

} // namespace
