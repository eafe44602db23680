// The fuzz target's driver run over a fixed stream of pseudo-random inputs
// in the ordinary build, so that the operations it strings together keep
// their invariants between fuzzing runs.
#include "fuzz/textengine.cpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(TextEngineFuzzInputs, RandomOperationStreamsKeepInvariants) {
    std::mt19937 random(1);
    for (int i = 0; i < 1000; ++i) {
        std::vector<uint8_t> input(random() % 600);
        for (uint8_t& b : input) b = uint8_t(random());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}
