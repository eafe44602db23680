// The quit sequence to its end: the windows close, "quitVelmora" goes to the
// last one, and the player ends; menuKey with another key does nothing.
#include "commands/closing.h"
#include "platform/scriptmanager.h"
#include "state/mainglobals.h"
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

namespace {

class Quit : public cardtest::CardWorld {};

TEST_F(Quit, QuittingClosesTheWindowAndEndsThePlayer) {
    ASSERT_EQ(opentour(), 0);
    takelog();
    mainglobals.savedfontforce = 1;  // what start-up found
    int status = -1;
    try {
        (void)shutdown(0);  // a shutdown that ends the player returns nothing: the throw carries its status
    } catch (const cardtest::ended& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(mainglobals.windcount, 0);
    EXPECT_EQ(takelog().rfind("quitVelmora;", 0), 0u);
    EXPECT_EQ(GetScriptManagerVariable(smFontForce), 1);  // given back at quit
    (void)SetScriptManagerVariable(smFontForce, 0);
}

TEST_F(Quit, ACancelledQuitKeepsTheLastWindow) {
    addtohandler("project", "quitVelmora", "  exit to velmora");
    ASSERT_EQ(opentour(), 0);
    takelog();
    EXPECT_EQ(shutdown(0), 0);
    EXPECT_EQ(takelog(), "quitVelmora;");
    EXPECT_EQ(mainglobals.windcount, 1);
}

TEST_F(Quit, MenuKeyOtherThanQDoesNothing) {
    ASSERT_EQ(opentour(), 0);
    EXPECT_EQ(run("menuKey \"w\""), 0);
    EXPECT_EQ(mainglobals.windcount, 1);
}

} // namespace
