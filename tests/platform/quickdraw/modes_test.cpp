#include "platform/quickdraw.h"
#include "platform/quickdraw/blit.h"
#include "platform/quickdraw/pattern.h"
#include "qdtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using qdtest::World;
using qdtest::rows;

namespace {

constexpr std::uint32_t W = 0xFFFFFF, K = 0x000000, R = 0xFF0000, G = 0x808080;
constexpr std::uint32_t F = 0x0000FF, B = 0xFFFF00;  // fore blue, back yellow

// A 4x2 world: row 0 white white red red, row 1 black black grey grey, painted
// with a pattern whose bits are 0 1 0 1 across, so every pixel shows one
// pairing of a pattern bit with a destination colour.
void setup() {
    const RGBColor colours[2][4] = {{{0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0, 0}, {0xFFFF, 0, 0}},
                                    {{0, 0, 0}, {0, 0, 0}, {0x8080, 0x8080, 0x8080}, {0x8080, 0x8080, 0x8080}}};
    for (int v = 0; v < 2; ++v)
        for (int h = 0; h < 4; ++h) SetCPixel(SInt16(h), SInt16(v), &colours[v][h]);
    RGBColor fore{0, 0, 0xFFFF}, back{0xFFFF, 0xFFFF, 0};
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

TEST(Modes, PatternModesOnColour) {
    struct Case {
        SInt16 mode;
        std::uint32_t expect[8];
    };
    const Case cases[] = {
        {patCopy, {B, F, B, F, B, F, B, F}},
        {patOr, {W, F, R, F, K, F, G, F}},
        {patXor, {W, K, R, 0x00FFFF, K, W, G, 0x7F7F7F}},
        {patBic, {W, B, R, B, K, B, G, B}},
        {notPatCopy, {F, B, F, B, F, B, F, B}},
        {notPatOr, {F, W, F, R, F, K, F, G}},
        {notPatXor, {K, W, 0x00FFFF, R, W, K, 0x7F7F7F, G}},
        {notPatBic, {B, W, B, R, B, K, B, G}},
        {srcOr, {W, F, R, F, K, F, G, F}},  // copy modes paint as their pattern modes
        {transparent, {W, F, R, F, K, F, G, F}},
        {addMax, {W, W, B, 0xFF00FF, B, F, 0xFFFF80, 0x8080FF}},
        {adMin, {B, F, R, K, K, K, 0x808000, 0x000080}},
        {addPin, {G, G, 0x808000, 0x800080, 0x808000, 0x000080, G, G}},
    };
    Pattern pat;
    for (int i = 0; i < 8; ++i) pat.pat[i] = 0x55;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        World w(4, 2);
        setup();
        RGBColor op{0x8000, 0x8000, 0x8000};
        OpColor(&op);
        PenPat(&pat);
        PenMode(c.mode);
        Rect all{0, 0, 2, 4};
        PaintRect(&all);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(w.pixel(i % 4, i / 4), c.expect[i]) << i;
    }
}

TEST(Modes, BlendAndHilite) {
    World w(2, 1);
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
    RGBColor quarter{0x4000, 0x4000, 0x4000};
    OpColor(&quarter);
    PenMode(blend);
    Rect r{0, 0, 1, 2};
    PaintRect(&r);  // a quarter of black over white
    EXPECT_EQ(w.pixel(0, 0), 0xBFBFBFu);
    // Hilite swaps the background colour and the hilite colour.
    RGBColor green{0, 0xFFFF, 0};
    HiliteColor(&green);
    RGBForeColor(&black);
    RGBBackColor(&white);
    EraseRect(&r);
    SetCPixel(1, 0, &green);
    PenMode(hilite);
    PaintRect(&r);
    EXPECT_EQ(w.pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(w.pixel(1, 0), 0xFFFFFFu);
}

TEST(Modes, GreyOutByPatternAtEveryDepth) {
    // The 50% grey in notPatBic whitens the clear bits: black becomes grey.
    for (int depth : {1, 8, 16, 32}) {
        SCOPED_TRACE(depth);
        World w(4, 4, depth);
        Rect r{0, 0, 4, 4};
        PaintRect(&r);
        Pattern grey;
        GetQDGlobalsGray(&grey);
        PenPat(&grey);
        PenMode(notPatBic);
        PaintRect(&r);
        EXPECT_EQ(w.text(), rows({"#.#.", ".#.#", "#.#.", ".#.#"}));
    }
}

TEST(Modes, PatternsAlignWithLocalCoordinates) {
    World w(4, 2);
    Pattern diag{{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}};
    PenPat(&diag);
    Rect left{0, 0, 2, 2}, right{0, 2, 2, 4};
    PaintRect(&left);
    PaintRect(&right);  // drawn apart, they still join into one diagonal
    EXPECT_EQ(w.text(), rows({"#...", ".#.."}));
    SetOrigin(1, 0);
    Rect moved{0, 1, 2, 5};
    EraseRect(&moved);
    PaintRect(&moved);  // the pattern moves with the local coordinates
    EXPECT_EQ(w.text(), rows({"....", "#..."}));
}

TEST(Patterns, ListsAndTheirCounts) {
    std::vector<std::uint8_t> list = {0, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
    Pattern p;
    ASSERT_TRUE(qd::indexedpattern(list, 2, p));
    EXPECT_EQ(p.pat[0], 2);
    EXPECT_FALSE(qd::indexedpattern(list, 3, p));
    EXPECT_FALSE(qd::indexedpattern(list, 0, p));
    std::vector<std::uint8_t> swapped = list;
    std::swap(swapped[0], swapped[1]);  // a count stored the other way round
    EXPECT_EQ(qd::patterncount(swapped), 2);
    std::vector<std::uint8_t> bad = {0x7F, 0x7F, 1, 2, 3};
    EXPECT_EQ(qd::patterncount(bad), -1);
    EXPECT_FALSE(qd::indexedpattern(bad, 1, p));
    Handle h;
    ASSERT_EQ(PtrToHand(list.data(), &h, Size(list.size())), noErr);
    EXPECT_TRUE(GetPatternFromList(h, 1, &p));
    EXPECT_EQ(p.pat[7], 1);
    DisposeHandle(h);
}

TEST(Patterns, IndexedFromTheResourceChain) {
    struct Case {
        SInt16 list, index;
        std::uint8_t first, second;  // the first two rows expected; 0x5A: left as it was
    };
    const Case cases[] = {
        {sysPatListID, 1, 0xFF, 0xFF},  // black
        {sysPatListID, 3, 0xAA, 0x55},  // grey
        {sysPatListID, 0, 0x5A, 0x5A},
        {sysPatListID, 39, 0x5A, 0x5A},  // the system list has 38
        {1000, 2, 0x77, 0xDD},           // the project's list
        {999, 1, 0x5A, 0x5A},            // no such list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + " " + std::to_string(c.index));
        Pattern p;
        std::memset(p.pat, 0x5A, 8);
        GetIndPattern(&p, c.list, c.index);
        EXPECT_EQ(p.pat[0], c.first);
        EXPECT_EQ(p.pat[1], c.second);
    }
}

} // namespace

namespace {

// A pattern fill writes each pixel of a run from the pattern's bit for its
// column, whatever column the run starts at and however long it is (runs
// are written several pixels at a time), and nothing outside the run.
TEST(PatternRuns, EachPixelTakesItsColumnsBit) {
    constexpr int width = 40;
    constexpr std::uint32_t sentinel = 0x123456, fore = 0x102030, back = 0xA0B0C0;
    qd::DrawColors colours;
    colours.fore = fore;
    colours.back = back;
    for (std::uint8_t byte : {std::uint8_t(0x88), std::uint8_t(0x5A), std::uint8_t(0xFF), std::uint8_t(0x00)}) {
        const std::uint8_t pattern[8] = {byte, byte, byte, byte, byte, byte, byte, byte};
        for (int patx : {0, 3})
            for (int x1 = 0; x1 < 10; ++x1)
                for (int length = 0; x1 + length <= width && length < 26; ++length) {
                    std::vector<std::uint32_t> pixels(width, sentinel);
                    qd::PixelTarget target;
                    target.base = reinterpret_cast<std::uint8_t*>(pixels.data());
                    target.rowbytes = width * 4;
                    target.width = width;
                    target.height = 1;
                    qd::fillspan(target, 0, x1, x1 + length, pattern, patx, 0, patCopy, colours);
                    for (int x = 0; x < width; ++x) {
                        const bool inside = x >= x1 && x < x1 + length;
                        const bool set = (byte >> (7 - ((x - patx) & 7))) & 1;
                        const std::uint32_t want = !inside ? sentinel : set ? fore : back;
                        ASSERT_EQ(pixels[size_t(x)] & 0xFFFFFFu, want)
                            << "pattern " << int(byte) << " from " << x1 << " for " << length << ", pixel " << x;
                    }
                }
    }
}

} // namespace
