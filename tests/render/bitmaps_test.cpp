// Bitmap graphics: one-bit and eight-bit pixels, dark entries with colour
// drawing off, white made transparent by ink -1, and pixels too few for the
// rectangle.
#include "tests/render/renderfixture.h"

#include "render/graphics.h"

#include <vector>

namespace {

using namespace rendertest;

constexpr std::uint32_t white = 0xFFFFFF, black = 0x000000, red = 0xFF0000;

// A bitmap graphic at r over the bytes given (one-bit rows of whole 16-bit
// words, or eight-bit rows of whole 4-byte groups with colour set).
spot bitmap(Rect r, const std::vector<UInt8>& pixels, bool colour, SInt16 ink = 0) {
    spot s = part(105, r);
    storerec(s.classwords, UInt16(colour ? 1 : 0));
    s.pen[2] = ink;
    Handle h = NewHandle(Size(pixels.size()));
    std::memcpy(deref(h), pixels.data(), pixels.size());
    s.contents = h;
    return s;
}

void paintred() {
    RGBColor c{65535, 0, 0};
    RGBForeColor(&c);
    Rect all = rect(0, 0, 200, 150);
    PaintRect(&all);
    ForeColor(blackColor);
}

TEST(Bitmaps, OneBitAndEightBitPixels) {
    CardWindow window;
    window.erase();
    // Two rows of 16 pixels: the first four set in the first row.
    spot one = bitmap(rect(10, 10, 26, 12), {0xF0, 0x00, 0x00, 0x01}, false);
    EXPECT_EQ(LowDrawPaintGrc(&one), noErr);
    EXPECT_EQ(window.pixel(13, 10), black);
    EXPECT_EQ(window.pixel(14, 10), white);
    EXPECT_EQ(window.pixel(25, 11), black);
    DisposeHandle(one.contents);

    // Eight-bit pixels through the colour table: entry 0 white, 255 black.
    spot eight = bitmap(rect(30, 10, 34, 11), {0, 255, 0, 255}, true);
    EXPECT_EQ(LowDrawPaintGrc(&eight), noErr);
    EXPECT_EQ(window.pixel(30, 10), white);
    EXPECT_EQ(window.pixel(31, 10), black);
    // With colour drawing off the dark entries become black one-bit pixels.
    mainglobals.colorworld = 0;
    window.erase();
    EXPECT_EQ(LowDrawPaintGrc(&eight), noErr);
    EXPECT_EQ(window.pixel(30, 10), white);
    EXPECT_EQ(window.pixel(31, 10), black);
    DisposeHandle(eight.contents);
}

TEST(Bitmaps, InkMinusOneShowsTheCardThroughOpenWhite) {
    CardWindow window;
    paintred();
    // An 8 x 8 square outline of black pixels around white: the white outside
    // it reaches the edges and is transparent; the white it encloses is not.
    std::vector<UInt8> rows = {0x00, 0x00, 0x7E, 0x00, 0x42, 0x00, 0x42, 0x00,
                               0x42, 0x00, 0x42, 0x00, 0x7E, 0x00, 0x00, 0x00};
    spot s = bitmap(rect(20, 20, 28, 28), rows, false, -1);
    EXPECT_EQ(LowDrawPaintGrc(&s), noErr);
    EXPECT_EQ(window.pixel(20, 20), red);
    EXPECT_EQ(window.pixel(21, 21), black);
    EXPECT_EQ(window.pixel(23, 23), white);
    EXPECT_EQ(window.pixel(27, 27), red);
    DisposeHandle(s.contents);
}

TEST(Bitmaps, PixelsTooFewForTheRectangleDrawNothing) {
    CardWindow window;
    paintred();
    spot s = bitmap(rect(10, 10, 26, 14), {0xFF, 0xFF, 0xFF, 0xFF}, false);  // two rows of four
    EXPECT_NE(LowDrawPaintGrc(&s), noErr);
    EXPECT_EQ(window.pixel(10, 10), red);
    DisposeHandle(s.contents);
}

} // namespace
