/*
 * Runs a two-line handler and checks that its global holds 3.
 */
#include "tests/script/enginefixture.h"

TEST_F(EngineTest, Smoke) {
    EXPECT_EQ(0, run("global x\rput 1 + 2 into x"));
    EXPECT_EQ("3", global("x"));
}
