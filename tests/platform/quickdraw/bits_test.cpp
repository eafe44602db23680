/*
 * Checks copying, scaling, scrolling, masking and filling by drawing tiny pictures offscreen and
 * comparing them as rows of text, '#' for black and '.' for white. A new World becomes the current
 * port, so a test draws its source before it makes the destination, or calls SetPort to go back.
 * The one-bit mask routines work on plain byte rows, which two helpers turn into text and back.
 * The last test uses a GWorld directly and checks what survives a change of size and depth.
 */
#include "platform/quickdraw.h"
#include "qdtest.h"

#include <gtest/gtest.h>

#include <vector>

using qdtest::World;
using qdtest::rows;

namespace {

// Takes left and top first, while Rect itself starts with top and left: R(0, 3, 4, 4) is Rect{3,
// 0, 4, 4}. The tests that write Rect{...} directly use the other order.
Rect R(int left, int top, int right, int bottom) { return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}; }

const BitMap* bitsof(const World& w) { return GetPortBitMapForCopyBits(w.get()); }

// Draws an L shape in the current port.
void drawL() {
    // Right and bottom edges are exclusive, so the first is a column one pixel wide and four high
    // and the second the bottom row.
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
            // Must come before dst is made, because drawL paints in whichever port is current.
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
    // Doubling turns each source pixel into a block of 2 x 2.
    CopyBits(bitsof(src), bitsof(big), &s, &d, srcCopy, RgnHandle());
    EXPECT_EQ(big.text(), rows({"##..", "##..", "....", "...."}));
    World small(2, 2);
    Rect whole = R(0, 0, 4, 4), half = R(0, 0, 2, 2);
    // Making small took over the current port, so big has to be selected again before painting.
    SetPort(big.get());
    Rect cross = R(2, 2, 4, 4);
    PaintRect(&cross);
    // Every 2 x 2 block of big has a single colour by now, so the result does not depend on which
    // pixel of a block is sampled.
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
    // Destination column x takes source column x + 1. The source ends at column 3, so only columns
    // 0 to 2 are filled, and the mask limits that to rows 1 and 2.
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
    // srcOr paints the fore colour at set bits and leaves the destination at clear ones: "rgrg"
    // under 1010 becomes "#g#g".
    CopyBits(&map, bitsof(dst), &r, &r, srcOr, RgnHandle());
    EXPECT_EQ(dst.text({{0xFF0000, 'r'}, {0x00FF00, 'g'}}), rows({"#g#g", "g#g#"}));
    // srcBic puts the back colour where bits are set, so the black pixels turn green and the
    // others, green already, stay.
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
    // Black counts as all bits set, so the Boolean modes look inverted on RGB values. srcOr is an
    // AND: 0x33 with 0xF0 gives 0x30. srcXor inverts the exclusive or: 0x33 with 0xF0 gives 0xC3,
    // then 0x3C. srcBic ORs the inverted source: 0xCC with 0xF0 gives 0xFC. addMax and adMin take
    // the larger or smaller value of each channel.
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
    // Row 1 is both the target of row 0 and the source of row 2, so the copy must act as if the
    // whole source were read before anything is written.
    CopyBits(bitsof(w), bitsof(w), &s, &d, srcCopy, RgnHandle());
    EXPECT_EQ(w.text(), rows({"#....", "##...", "##...", "##...", ".####"}));
    Rect back = R(0, 0, 4, 4);
    // The same overlap in the other direction. The last row and column lie outside the target and
    // keep their pixels.
    CopyBits(bitsof(w), bitsof(w), &d, &back, srcCopy, RgnHandle());
    EXPECT_EQ(w.text(), rows({"#....", "#....", "#....", "####.", ".####"}));
}

TEST(CopyBits, ReplacedBitsProcedure) {
    // Static because the lambda must convert to a plain function pointer and so cannot capture a
    // local.
    static int calls;
    calls = 0;
    World src(2, 2);
    World dst(2, 2);
    QDProcs procs;
    // Fills in the standard procedures first, so that only the bits procedure differs.
    SetStdCProcs(&procs);
    procs.bitsProc = [](const BitMap*, const Rect*, const Rect*, SInt16, RgnHandle) { ++calls; };
    SetPortGrafProcs(dst.get(), &procs);
    Rect r = R(0, 0, 2, 2);
    CopyBits(bitsof(src), bitsof(dst), &r, &r, srcCopy, RgnHandle());
    EXPECT_EQ(calls, 1);
    // The port holds a pointer to procs, which is destroyed before dst, so it is detached here.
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
    // The column moves from 0 to 2. Columns 0 and 1 are uncovered, take the grey back colour and
    // make up the update region.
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
    // 0xA0 begins with the bits 101, so the middle pixel is not copied.
    CopyMask(bitsof(src), &mask, bitsof(dst), &all, &all, &all);
    EXPECT_EQ(dst.text(), rows({"#.#"}));
    // A grey mask: black takes the source, white keeps the destination.
    World grey(3, 1);
    RGBColor black{0, 0, 0}, mid{0x8080, 0x8080, 0x8080};
    SetCPixel(0, 0, &black);
    SetCPixel(1, 0, &mid);
    World dst2(3, 1);
    // With a black source over white the result equals the mask: 0 gives black, 0x80 gives 0x80,
    // and the untouched white third pixel keeps the destination.
    CopyDeepMask(bitsof(src), bitsof(grey), bitsof(dst2), &all, &all, &all, srcCopy, RgnHandle());
    EXPECT_EQ(dst2.pixel(0, 0), 0u);
    EXPECT_EQ(dst2.pixel(1, 0), 0x808080u);
    EXPECT_EQ(dst2.pixel(2, 0), 0xFFFFFFu);
}

// One-bit rows of words as text, '#' for a set bit.
std::string bitrows(const std::vector<std::uint8_t>& bits, int rowbytes, int width, int height) {
    // The highest bit of a byte is its leftmost pixel: x = 10 is bit 5 of the second byte. Padding
    // bits beyond width are left out.
    std::string s;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) s += (bits[std::size_t(y * rowbytes + x / 8)] >> (7 - x % 8)) & 1 ? '#' : '.';
        s += '\n';
    }
    return s;
}

// Rows of text as one-bit rows of words ('#' set).
std::vector<std::uint8_t> bitsof(std::initializer_list<const char*> lines, int rowbytes) {
    // The inverse of bitrows. A line may have at most rowbytes * 8 characters, or its bits would
    // land in the next row.
    std::vector<std::uint8_t> out(lines.size() * std::size_t(rowbytes), 0);
    int y = 0;
    for (const char* line : lines) {
        for (int x = 0; line[x]; ++x)
            if (line[x] == '#') out[std::size_t(y * rowbytes + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        ++y;
    }
    return out;
}

TEST(Masks, PaintFromTheEdgesAndSeedFill) {
    World w(6, 5);
    Rect ring = R(1, 1, 5, 4);
    FrameRect(&ring);
    // Starts with every bit set, so a call that fails to clear a bit shows in the text.
    std::vector<std::uint8_t> bits(2 * 5, 0xFF);
    BitMap out{bits.data(), 2, R(0, 0, 6, 5)};
    Rect r = R(0, 0, 6, 5);
    auto text = [&] { return bitrows(bits, 2, 6, 5); };
    // Black bounds the paint: the ring and what it encloses stay out of its reach.
    RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    CalcCMask(bitsof(w), &out, &r, &r, &black, nullptr, 0);
    EXPECT_EQ(text(), rows({"......", ".####.", ".####.", ".####.", "......"}));
    // With white as the boundary the white edges keep all paint out.
    CalcCMask(bitsof(w), &out, &r, &r, &white, nullptr, 0);
    EXPECT_EQ(text(), rows({"######", "######", "######", "######", "######"}));
    // The seed lies inside the ring, whose hole is two pixels; the black ring stops the fill.
    SeedCFill(bitsof(w), &out, &r, &r, 2, 2, nullptr, 0);
    EXPECT_EQ(text(), rows({"......", "......", "..##..", "......", "......"}));
    SeedCFill(bitsof(w), &out, &r, &r, 0, 0, nullptr, 0);
    EXPECT_EQ(text(), rows({"######", "#....#", "#....#", "#....#", "######"}));
    // A search procedure decides over the boundary colour: here white is
    // open and everything else stops the paint, whatever the seed.
    auto whiteopen = [](RGBColor* c, SInt32* position) -> Boolean {
        *position = c->red == 0xFFFF && c->green == 0xFFFF && c->blue == 0xFFFF ? 0 : 1;
        return true;
    };
    // The white boundary alone gave a full mask above; with the procedure answering 0 for white
    // the result is that of the black boundary.
    CalcCMask(bitsof(w), &out, &r, &r, &white, whiteopen, 0);
    EXPECT_EQ(text(), rows({"......", ".####.", ".####.", ".####.", "......"}));
}

TEST(Masks, PaintRunsAroundAMapNarrowerThanTheRectangle) {
    // A 3-pixel map whose mask rows are 16 pixels wide: the paint comes in
    // from the right through the columns the map does not have.
    World w(3, 3);
    Rect dot = R(1, 1, 2, 2);
    PaintRect(&dot);
    std::vector<std::uint8_t> bits(2 * 3, 0xFF);
    Rect wide = R(0, 0, 16, 3);
    BitMap out{bits.data(), 2, wide};
    RGBColor black{0, 0, 0};
    // A set bit marks a pixel the paint did not reach, which here is the black dot alone.
    CalcCMask(bitsof(w), &out, &wide, &wide, &black, nullptr, 0);
    EXPECT_EQ(bitrows(bits, 2, 16, 3), rows({"................", ".#..............", "................"}));
}

TEST(Masks, OneBitRows) {
    const auto src = bitsof({".###....", ".#.#....", ".###....", "........"}, 2);
    struct Case {
        const char* name;
        int seedh, seedv;  // -1: CalcMask
        std::string expected;
    };
    const Case cases[] = {
        {"the hole in the box is enclosed", -1, -1, rows({".###....", ".###....", ".###....", "........"})},
        {"seeded outside the box", 0, 0, rows({"#...####", "#...####", "#...####", "########"})},
        {"seeded in the hole", 2, 1, rows({"........", "..#.....", "........", "........"})},
        {"seeded on a set bit", 1, 0, rows({"........", "........", "........", "........"})},
        {"seeded outside the rows", 3, 9, rows({"........", "........", "........", "........"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two bytes for each of four rows, filled with a pattern so that bits left unwritten would
        // show.
        std::vector<std::uint8_t> dst(8, 0xAA);
        // A width of one word is 16 pixels, of which bitrows compares the left eight. A negative
        // seed selects CalcMask.
        if (c.seedh < 0) CalcMask(src.data(), dst.data(), 2, 2, 4, 1);
        else SeedFill(src.data(), dst.data(), 2, 2, 4, 1, SInt16(c.seedh), SInt16(c.seedv));
        EXPECT_EQ(bitrows(dst, 2, 8, 4), c.expected);
    }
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
        // Size and depth change in one call, which reports success by returning the flag it was
        // given.
        EXPECT_EQ(UpdateGWorld(&world, 8, &bigger, nullptr, nullptr, flags), flags);
        EXPECT_EQ(GetQDPort(), world);
        EXPECT_EQ(GetPixDepth(GetGWorldPixMap(world)), 8);
        RGBColor c;
        GetCPixel(1, 1, &c);
        // Stretching doubles the black dot to cover (0, 0) to (1, 1), so this pixel is black;
        // clipping keeps the old pixels in place, where (1, 1) was white.
        EXPECT_EQ(c.red, flags == stretchPix ? 0 : 0xFFFF);
        DisposeGWorld(world);
    }
}
} // namespace
