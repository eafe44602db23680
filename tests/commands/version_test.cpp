// One version: "the version" answers it after the product word, and the About
// box's string list holds the same text (the program's --version prints it
// too: tests/shell/player_test.cpp).
#include "foundation/version.h"
#include "platform/resources.h"

#include "tests/support/scriptharness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Version, IsOneEverywhere) {
    ScriptHarness h;
    EXPECT_EQ(h.eval("the version"), std::string("Velmora ") + velmoraversion + " Player");
    Str255 about;
    GetIndString(about, 1018, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(about + 1), about[0]), velmoraversion);
}

} // namespace
