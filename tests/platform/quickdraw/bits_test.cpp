#include "platform/quickdraw.h"
#include "qdtest.h"

#include <gtest/gtest.h>

#include <vector>

using qdtest::World;
using qdtest::rows;

namespace {

Rect R(int left, int top, int right, int bottom) { return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}; }

const BitMap* bitsof(const World& w) { return GetPortBitMapForCopyBits(w.get()); }

// Draws an L shape in the current port.
void drawL() {
    Rect a = R(0, 0, 1, 4), b = R(0, 3, 4, 4);
    PaintRect(&a);
    PaintRect(&b);
}

TEST(CopyBits, BetweenEveryPairOfDepths) {
    const std::string L = rows({"#...", "#...", "#...", "####"});
    for (int from : {1, 8, 16, 32})
        for (int to : {1, 8, 16, 32}) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            World src(4, 4, from);
            drawL();
            World dst(4, 4, to);
            Rect r = R(0, 0, 4, 4);
            CopyBits(bitsof(src), bitsof(dst), &r, &r, srcCopy, RgnHandle());
            EXPECT_EQ(dst.text(), L);
        }
}

TEST(CopyBits, ScalesToTheNearestPixel) {
    World src(2, 2);
    Rect dot = R(0, 0, 1, 1);
    PaintRect(&dot);
    World big(4, 4);
    Rect s = R(0, 0, 2, 2), d = R(0, 0, 4, 4);
    CopyBits(bitsof(src), bitsof(big), &s, &d, srcCopy, RgnHandle());
    EXPECT_EQ(big.text(), rows({"##..", "##..", "....", "...."}));
    World small(2, 2);
    Rect whole = R(0, 0, 4, 4), half = R(0, 0, 2, 2);
    SetPort(big.get());
    Rect cross = R(2, 2, 4, 4);
    PaintRect(&cross);
    CopyBits(bitsof(big), bitsof(small), &whole, &half, srcCopy, RgnHandle());
    EXPECT_EQ(small.text(), rows({"#.", ".#"}));
}

TEST(CopyBits, ClipMaskAndSourceEdges) {
    World src(4, 4);
    Rect all = R(0, 0, 4, 4);
    PaintRect(&all);
    World dst(6, 4);
    Rect clip = R(0, 0, 5, 4);
    ClipRect(&clip);
    RgnHandle mask = NewRgn();
    SetRectRgn(mask, 0, 1, 6, 3);
    // The source rectangle runs past the source's right edge: nothing comes from there.
    Rect s = R(1, 0, 7, 4), d = R(0, 0, 6, 4);
    CopyBits(bitsof(src), bitsof(dst), &s, &d, srcCopy, mask);
    EXPECT_EQ(dst.text(), rows({"......", "###...", "###...", "......"}));
    DisposeRgn(mask);
}

TEST(CopyBits, OneBitSourcesTakeForeAndBackColours) {
    std::uint8_t bits[2] = {0xA0, 0x50};  // 1010 / 0101
    BitMap map{bits, 1, R(0, 0, 4, 2)};
    World dst(4, 2);
    RGBColor red{0xFFFF, 0, 0}, green{0, 0xFFFF, 0};
    RGBForeColor(&red);
    RGBBackColor(&green);
    Rect r = R(0, 0, 4, 2);
    CopyBits(&map, bitsof(dst), &r, &r, srcCopy, RgnHandle());
    EXPECT_EQ(dst.text({{0xFF0000, 'r'}, {0x00FF00, 'g'}}), rows({"rgrg", "grgr"}));
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    CopyBits(&map, bitsof(dst), &r, &r, srcOr, RgnHandle());
    EXPECT_EQ(dst.text({{0xFF0000, 'r'}, {0x00FF00, 'g'}}), rows({"#g#g", "g#g#"}));
    CopyBits(&map, bitsof(dst), &r, &r, srcBic, RgnHandle());
    EXPECT_EQ(dst.text({{0xFF0000, 'r'}, {0x00FF00, 'g'}}), rows({"gggg", "gggg"}));
}

TEST(CopyBits, ColourSourcesInBooleanModes) {
    struct Case {
        SInt16 mode;
        std::uint32_t expect;
    };
    // Source 0x33CC00 over destination 0xF0F0F0.
    const Case cases[] = {
        {srcCopy, 0x33CC00}, {srcOr, 0x30C000}, {srcXor, 0x3CC30F}, {srcBic, 0xFCF3FF},
        {notSrcCopy, 0xCC33FF}, {transparent, 0x33CC00}, {addMax, 0xF0F0F0}, {adMin, 0x33CC00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        World src(1, 1);
        RGBColor s{0x3333, 0xCCCC, 0};
        SetCPixel(0, 0, &s);
        World dst(1, 1);
        RGBColor d{0xF0F0, 0xF0F0, 0xF0F0};
        SetCPixel(0, 0, &d);
        Rect r = R(0, 0, 1, 1);
        CopyBits(bitsof(src), bitsof(dst), &r, &r, c.mode, RgnHandle());
        EXPECT_EQ(dst.pixel(0, 0), c.expect);
    }
}

TEST(CopyBits, OverlappingCopiesInOnePort) {
    World w(5, 5);
    drawL();
    Rect s = R(0, 0, 4, 4), d = R(1, 1, 5, 5);
    CopyBits(bitsof(w), bitsof(w), &s, &d, srcCopy, RgnHandle());
    EXPECT_EQ(w.text(), rows({"#....", "##...", "##...", "##...", ".####"}));
    Rect back = R(0, 0, 4, 4);
    CopyBits(bitsof(w), bitsof(w), &d, &back, srcCopy, RgnHandle());
    EXPECT_EQ(w.text(), rows({"#....", "#....", "#....", "####.", ".####"}));
}

TEST(CopyBits, ReplacedBitsProcedure) {
    static int calls;
    calls = 0;
    World src(2, 2);
    World dst(2, 2);
    QDProcs procs;
    SetStdCProcs(&procs);
    procs.bitsProc = [](const BitMap*, const Rect*, const Rect*, SInt16, RgnHandle) { ++calls; };
    SetPortGrafProcs(dst.get(), &procs);
    Rect r = R(0, 0, 2, 2);
    CopyBits(bitsof(src), bitsof(dst), &r, &r, srcCopy, RgnHandle());
    EXPECT_EQ(calls, 1);
    SetPortGrafProcs(dst.get(), nullptr);
}

TEST(ScrollRect, MovesBitsAndReportsTheUncoveredArea) {
    World w(4, 3);
    Rect col = R(0, 0, 1, 3);
    PaintRect(&col);
    RGBColor grey{0x8080, 0x8080, 0x8080};
    RGBBackColor(&grey);
    RgnHandle update = NewRgn();
    Rect r = R(0, 0, 4, 3);
    ScrollRect(&r, 2, 0, update);
    EXPECT_EQ(w.text({{0x808080, '-'}}), rows({"--#.", "--#.", "--#."}));
    Rect box;
    EXPECT_EQ(*GetRegionBounds(update, &box), R(0, 0, 2, 3));
    DisposeRgn(update);
}

TEST(Masks, CopyMaskAndDeepMask) {
    World src(3, 1);
    Rect all = R(0, 0, 3, 1);
    PaintRect(&all);
    World dst(3, 1);
    std::uint8_t maskbits[1] = {0xA0};
    BitMap mask{maskbits, 1, R(0, 0, 3, 1)};
    CopyMask(bitsof(src), &mask, bitsof(dst), &all, &all, &all);
    EXPECT_EQ(dst.text(), rows({"#.#"}));
    // A grey mask: black takes the source, white keeps the destination.
    World grey(3, 1);
    RGBColor black{0, 0, 0}, mid{0x8080, 0x8080, 0x8080};
    SetCPixel(0, 0, &black);
    SetCPixel(1, 0, &mid);
    World dst2(3, 1);
    CopyDeepMask(bitsof(src), bitsof(grey), bitsof(dst2), &all, &all, &all, srcCopy, RgnHandle());
    EXPECT_EQ(dst2.pixel(0, 0), 0u);
    EXPECT_EQ(dst2.pixel(1, 0), 0x808080u);
    EXPECT_EQ(dst2.pixel(2, 0), 0xFFFFFFu);
}

TEST(Masks, PaintFromTheEdgesAndSeedFill) {
    World w(6, 5);
    Rect ring = R(1, 1, 5, 4);
    FrameRect(&ring);
    std::vector<std::uint8_t> bits(2 * 5, 0xFF);
    BitMap out{bits.data(), 2, R(0, 0, 6, 5)};
    Rect r = R(0, 0, 6, 5);
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    CalcCMask(bitsof(w), &out, &r, &r, &white, nullptr, 0);
    auto text = [&] {
        std::string s;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) s += (bits[std::size_t(y * 2 + x / 8)] >> (7 - x % 8)) & 1 ? '#' : '.';
            s += '\n';
        }
        return s;
    };
    EXPECT_EQ(text(), rows({"......", ".####.", ".####.", ".####.", "......"}));
    SeedCFill(bitsof(w), &out, &r, &r, 2, 2, nullptr, 0);
    EXPECT_EQ(text(), rows({"......", "......", "..##..", "......", "......"}));
    SeedCFill(bitsof(w), &out, &r, &r, 0, 0, nullptr, 0);
    EXPECT_EQ(text(), rows({"######", "#....#", "#....#", "#....#", "######"}));
    // A search procedure that lets paint run over black too reaches everything.
    CalcCMask(bitsof(w), &out, &r, &r, &white, [](RGBColor*, SInt32* position) -> Boolean {
        *position = 0;
        return true;
    }, 0);
    EXPECT_EQ(text(), rows({"......", "......", "......", "......", "......"}));
    // The one-bit form over rows of words.
    std::uint8_t dst[6] = {};
    const std::uint8_t src3[] = {0x70, 0, 0x50, 0, 0x70, 0};
    CalcMask(src3, dst, 2, 2, 3, 1);
    EXPECT_EQ(dst[2], 0x70);  // the hole in the middle row is enclosed
}

} // namespace

namespace {
TEST(GWorldUpdate, KeepsOrStretchesThePixels) {
    for (GWorldFlags flags : {GWorldFlags(clipPix), GWorldFlags(stretchPix)}) {
        GWorldPtr world;
        Rect r{0, 0, 2, 2};
        ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
        SetPort(world);
        Rect dot{0, 0, 1, 1};
        PaintRect(&dot);
        Rect bigger{0, 0, 4, 4};
        EXPECT_EQ(UpdateGWorld(&world, 8, &bigger, nullptr, nullptr, flags), flags);
        EXPECT_EQ(GetQDPort(), world);
        EXPECT_EQ(GetPixDepth(GetGWorldPixMap(world)), 8);
        RGBColor c;
        GetCPixel(1, 1, &c);
        EXPECT_EQ(c.red, flags == stretchPix ? 0 : 0xFFFF);
        DisposeGWorld(world);
    }
}
} // namespace
