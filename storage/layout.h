// The order of the blobs behind each record kind's fixed part: one table that
// the byte-order conversion, the packers and the unpackers all walk, so that
// they cannot disagree.
#pragma once

#include "platform/mactypes.h"

#include <span>

namespace storagelayout {

// What a blob holds.
enum class blob : UInt8 {
    object,    // plain bytes
    script,    // script text ending in a 24-byte tail of twelve 16-bit words
    patterns,  // u16 pattern count, then 8-byte patterns
    brushes,   // sixteen 16-bit words, then bytes
    uprops,    // user-property list
    alts,      // alternate-data list
    spots,     // part list
    items,     // menu item list
    backtext,  // texts of the background's fields on one card
};

struct step {
    blob what;
    UInt8 slot;   // offset of the handle slot in the fixed part
    bool always;  // always present, whatever the stored slot holds
};

struct kindlayout {
    UInt16 fixedsize;          // fixed part, without a directory list
    std::span<const step> steps;
};

// Layout of a kind 0, 4, 5, 6, 7 or 8; kinds 1-3 have no blobs (steps empty).
const kindlayout& layoutof(UInt16 kind);

// The blobs of one menu item, behind the item entries of a menu's item list.
std::span<const step> itemsteps();

} // namespace storagelayout
