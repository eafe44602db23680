// Pattern lists, with no global state: a 16-bit count (big-endian) followed by
// that many 8-byte patterns, the form of 'PAT#' resources. Copies
// made on little-endian machines may hold the count byte-swapped; the count
// that matches the data's size is taken.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>
#include <span>

namespace qd {

// The number of patterns in a list, or -1 when its count fits no reading.
int patterncount(std::span<const std::uint8_t> list);
// Pattern number index (from 1); false when out of range or the list is damaged.
bool indexedpattern(std::span<const std::uint8_t> list, int index, Pattern& out);

} // namespace qd
