// The flavor fuzz target's driver over pseudo-random inputs in the ordinary
// build: random bytes, and well-formed flavors with bytes changed, under
// every mode; no read outside a handle (the sanitizer build checks) and every
// invariant kept.
#define LLVMFuzzerTestOneInput weflavorsfuzzinput
#include "fuzz/weflavors.cpp"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

TEST(FlavorFuzzInputs, RandomAndDamagedFlavors) {
    SetPort(fuzztextworld());
    LongRect dest{0, 0, 0, 120}, view{0, 0, 150, 180};
    WEReference we;
    ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
    const std::string text = "plain bold\rcentred";
    EXPECT_EQ(WEPut(0, 0, text.data(), SInt32(text.size()), 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
    // The word "bold" gets its own style, and offset 12 lies in the second paragraph, so the
    // flavors taken below describe more than one style and ruler.
    WEStyle s{};
    s.tsFace = 1;
    s.tsFont = 20;
    EXPECT_EQ(_WESetStyleRange(6, 10, weDoFace | weDoFont, &s, we), noErr);
    WERuler r;
    std::memset(&r, 0, sizeof r);
    r.alignment = 1;
    EXPECT_EQ(_WESetRulerRange(12, 12, weDoAlignment, &r, we), noErr);
    std::vector<std::vector<uint8_t>> samples;
    for (FourCharCode f : {FOUR_CHAR_CODE("styl"), FOUR_CHAR_CODE("WEst"), FOUR_CHAR_CODE("WEru"),
                           FOUR_CHAR_CODE("WEcf"), FOUR_CHAR_CODE("WEpf"), FOUR_CHAR_CODE("FISH"),
                           FOUR_CHAR_CODE("utxt")}) {
        Handle h = NewHandle(0);
        ASSERT_EQ(WEStreamRange(0, SInt32(text.size()), f, 0, h, we), noErr);
        // The bytes are copied out because the handle is disposed on the next line.
        samples.emplace_back(derefread(h), derefread(h) + GetHandleSize(h));
        DisposeHandle(h);
    }
    WEDispose(we);

    // A fixed seed gives the same 3000 inputs in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> input;
        // This leading byte stays apart from the flavor's bytes: the damage below starts at index
        // 1, and no resize goes under one byte.
        input.push_back(uint8_t(random()));
        if (i % 3 == 0) {
            // A third of the inputs are pure noise of 0 to 199 bytes after the first.
            input.resize(1 + random() % 200);
            for (std::size_t b = 1; b < input.size(); ++b) input[b] = uint8_t(random());
        } else {
            const std::vector<uint8_t>& sample = samples[random() % samples.size()];
            input.insert(input.end(), sample.begin(), sample.end());
            // Counting down to 0 inclusive makes one to four changes. The size test also keeps the
            // remainder below from dividing by zero.
            for (int k = int(random() % 4); k >= 0 && input.size() > 1; --k)
                input[1 + random() % (input.size() - 1)] = uint8_t(random());
            // One damaged sample in four is also cut, to a length from 1 to its full size.
            if (random() % 4 == 0) input.resize(1 + random() % input.size());
        }
        weflavorsfuzzinput(input.data(), input.size());
    }
}
