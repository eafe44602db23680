// The object fuzz target's driver over a fixed stream of pseudo-random inputs
// of every kind, in the ordinary build.
#define LLVMFuzzerTestOneInput textobjectsfuzzinput
#include "fuzz/textobjects.cpp"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(TextObjectFuzzInputs, RandomDataOfEveryKind) {
    std::mt19937 random(7);
    for (int i = 0; i < 700; ++i) {
        std::vector<uint8_t> input(1 + random() % 300);
        for (uint8_t& b : input) b = uint8_t(random());
        input[0] = uint8_t(i % 7);
        // Some inputs start as well-formed heads, so the checks past the
        // first one are reached.
        const UInt32 tag = FOUR_CHAR_CODE("Iota");  // an iota record's tag, as memory holds it
        if (i % 7 == 0 && input.size() > 4) std::memcpy(input.data() + 1, &tag, 4);
        if (i % 7 == 2 && input.size() > 5) std::memcpy(input.data() + 1, "TLnk", 4);
        textobjectsfuzzinput(input.data(), input.size());
    }
}
