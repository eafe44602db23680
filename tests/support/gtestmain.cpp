// The main of every GoogleTest executable: runs the tests and ends with the
// names of the stand-ins the run reached ("stand-ins reached: comsort,
// funmath"), so that a test passing through a missing feature shows.
#include "platform/standins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class standinlistener : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        std::printf("stand-ins reached: %s\n", standinlist(standinsreached()).c_str());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv) {
    // What the tests play on the real clock goes to the clock's sink, never
    // to the machine's audio device, and so do the players they start; a
    // test that wants a device opens it, or clears the variable for its
    // player.
    setenv("VELMORA_AUDIO", "none", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new standinlistener);
    return RUN_ALL_TESTS();
}
