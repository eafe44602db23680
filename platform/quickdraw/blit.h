// Pixel rows and transfer modes, with no global state. Every operation works
// on whole runs of one row: the source of a run is a pattern, a row of bits
// (one byte 0/1 per pixel), an 8-bit coverage row, or a row of colours, and
// the destination is a rectangle of pixels in memory at depth 1, 2, 4, 8
// (indexed through a colour lookup), 16 (x1555) or 32 (native 0xAARRGGBB).
//
// Colours travel as 0x00RRGGBB. Pixels written at depth 32 get alpha 0xFF,
// except that a colour copy without colouring keeps the source's alpha.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw/modes.h"

#include <cstdint>
#include <vector>

namespace qd {


constexpr std::uint32_t white = 0xFFFFFF;

// Sets n pixels to one value, eight at a time (a plain loop of unknown length
// is written one pixel at a time at this optimisation level).
void fillrun(std::uint32_t* d, int n, std::uint32_t v);
constexpr std::uint32_t black = 0x000000;

inline std::uint32_t rgbof(const RGBColor& c) {
    return (std::uint32_t(c.red >> 8) << 16) | (std::uint32_t(c.green >> 8) << 8) | (c.blue >> 8);
}
inline RGBColor rgbcolor(std::uint32_t v) {
    UInt16 r = UInt16(((v >> 16) & 0xFF) * 0x101), g = UInt16(((v >> 8) & 0xFF) * 0x101), b = UInt16((v & 0xFF) * 0x101);
    return RGBColor{r, g, b};
}

// The colours of an indexed pixel map and the inverse lookup from a colour
// (5 bits per component) to the nearest index.
struct ColorLookup {
    std::uint32_t colors[256] = {};
    int count = 0;
    std::vector<std::uint8_t> inverse;  // 32768 entries
    std::uint8_t nearest(std::uint32_t rgb) const {
        return inverse[((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F)];
    }
};
// Fills the inverse table: each cell gets the nearest colour, and every
// colour of the table wins its own cell, so exact colours map to themselves.
void buildinverse(ColorLookup& lookup);

struct PixelTarget {
    std::uint8_t* base = nullptr;
    long rowbytes = 0;
    int depth = 32;
    int width = 0, height = 0;
    const ColorLookup* lookup = nullptr;  // depths 1-8
};

struct DrawColors {
    std::uint32_t fore = black, back = white;
    RGBColor op{0x7FFF, 0x7FFF, 0x7FFF};  // blend weights and pin values keep 16 bits
    std::uint32_t hilite = 0x9999FF;
    bool plain() const { return fore == black && back == white; }
};

// Row conversion: n pixels from (x, y) to colours and back.
void readrow(const PixelTarget& t, int x, int y, int n, std::uint32_t* out);
void writerow(const PixelTarget& t, int x, int y, int n, const std::uint32_t* in);
std::uint32_t pixelvalue(const PixelTarget& t, std::uint32_t rgb);  // the stored value of a colour
std::uint32_t readpixel(const PixelTarget& t, int x, int y);
void writepixel(const PixelTarget& t, int x, int y, std::uint32_t rgb);

// Fills [x1, x2) of row y with an 8x8 pattern whose row 0, bit 0 falls on
// (patx, paty) (any integers: the pattern repeats).
void fillspan(const PixelTarget& t, int y, int x1, int x2, const std::uint8_t* pattern, int patx, int paty,
              int mode, const DrawColors& c);
// The pixels of a colour pattern, 0x00RRGGBB, rows top to bottom.
struct ColorTile {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    friend bool operator==(const ColorTile&, const ColorTile&) = default;
};
// Fills [x1, x2) of row y with a colour tile whose top-left pixel falls on
// (patx, paty) (the tile repeats), in a pattern mode: the tile's colours
// stand for the source, the fore and back colours play no part.
void tilespan(const PixelTarget& t, int y, int x1, int x2, const ColorTile& tile, int patx, int paty, int mode,
              const DrawColors& c);
// Source rows of n pixels placed at (x, y).
void bitsspan(const PixelTarget& t, int x, int y, int n, const std::uint8_t* bits, int mode, const DrawColors& c);
void coveragespan(const PixelTarget& t, int x, int y, int n, const std::uint8_t* coverage, int mode,
                  const DrawColors& c);
void colorspan(const PixelTarget& t, int x, int y, int n, const std::uint32_t* src, int mode, const DrawColors& c);
// Source colours with alpha (0xAARRGGBB) blended by weight (0-255 per pixel,
// or all 255 when null) in one of the alpha graphics modes, or plain copy and
// blend modes weighted by the same values.
void alphaspan(const PixelTarget& t, int x, int y, int n, const std::uint32_t* src, const std::uint8_t* weight,
               int mode, const DrawColors& c);

// The result of a colour-source mode for one pixel, without colouring.
std::uint32_t applycolor(int mode, std::uint32_t s, std::uint32_t d, const DrawColors& c);

} // namespace qd
