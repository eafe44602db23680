// The main of every GoogleTest executable: runs the tests and ends with the
// names of the stand-ins the run reached ("stand-ins reached: comsort,
// funmath"), so that a test passing through a missing feature shows.
#include "platform/standins.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class standinlistener : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        std::printf("stand-ins reached: %s\n", standinlist(standinsreached()).c_str());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new standinlistener);
    return RUN_ALL_TESTS();
}
