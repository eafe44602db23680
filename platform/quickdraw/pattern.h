// Pattern lists, with no global state: a 16-bit count (big-endian) followed by
// that many 8-byte patterns, the form of 'PAT#' resources. Copies
// made on little-endian machines may hold the count byte-swapped; the count
// that matches the data's size is taken.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw/blit.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qd {

// The number of patterns in a list, or -1 when its count fits no reading.
int patterncount(std::span<const std::uint8_t> list);
// Pattern number index (from 1); false when out of range or the list is damaged.
bool indexedpattern(std::span<const std::uint8_t> list, int index, Pattern& out);

// A pixel pattern taken apart: its type (0 one-bit, 1 colour pixels, 2 one
// colour), its one-bit form, and for types 1 and 2 its colours.
struct PixelPattern {
    int type = 0;
    Pattern bits{};
    ColorTile tile;  // 1 x 1 for type 2
};

// Tiles are at most this wide and high.
constexpr int maxtile = 64;

// Colours of a row of width pixels at depth 1, 2, 4 or 8 (indexes into
// colours; those past its end are black), 16 (big-endian x555) or 32
// (big-endian xRGB). The row holds at least (width * depth + 7) / 8 bytes.
void rowcolours(const std::uint8_t* row, int depth, int width, const std::vector<std::uint32_t>& colours,
                std::uint32_t* out);

// Reads a 'ppat' resource (big-endian): the pixel pattern record, its pixel
// map, colour table and pixels at the offsets the record gives. False when
// any of it lies outside the data or makes no sense.
bool readppat(std::span<const std::uint8_t> data, PixelPattern& out);

// The one-bit pattern that stands for a colour: a grey of its brightness.
Pattern ditherfor(std::uint32_t rgb);

} // namespace qd
