// Reading many stored records of an open project without the record cache.
#pragma once

#include "platform/mactypes.h"

#include <cstddef>
#include <functional>
#include <span>

struct starfile;

// Reads the stored records named by ids in the order they lie in the file,
// records close together in one read, and hands each to each(index in ids,
// its stored data (big-endian), its length) before the next read. A record
// whose id or block is not sound is handed as null data of length 0. each
// answers false to end the walk. 0, or the error of a read.
[[nodiscard]] OSErr scanstar(starfile* sf, std::span<const SInt32> ids,
                             const std::function<bool(std::size_t, const UInt8*, UInt32)>& each);
