#include "platform/standins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void lookalike() {
    VELMORA_STANDIN();
}
void other() {
    VELMORA_STANDIN();
}
void lookalike(int) {
    VELMORA_STANDIN();
}

using names = std::vector<std::string>;

// A run notes each stand-in once, by name (overloads are one name), and a new
// run starts empty and notes them again.
TEST(Standins, ReachedOncePerRunByName) {
    standinsreset();
    EXPECT_EQ(standinsreached(), names{});
    other();
    lookalike();
    lookalike(1);
    lookalike();
    EXPECT_EQ(standinsreached(), (names{"lookalike", "other"}));

    standinsreset();
    EXPECT_EQ(standinsreached(), names{});
    lookalike(2);
    EXPECT_EQ(standinsreached(), names{"lookalike"});
    standinsreset();
}

TEST(Standins, ListText) {
    EXPECT_EQ(standinlist({}), "none");
    EXPECT_EQ(standinlist({"funmath"}), "funmath");
    EXPECT_EQ(standinlist({"comsort", "funmath"}), "comsort, funmath");
}

} // namespace
