// Icons from resource data as stored (big-endian): 'ICON' (32 by 32 one-bit),
// 'SICN' (16 by 16 one-bit icons one after another) and 'cicn' (a colour
// icon with its mask), made into 32-bit images (0xAARRGGBB, alpha 0 where
// the icon is transparent). Every size and offset in the data is checked; a
// damaged icon gives false.
#pragma once

#include "platform/images.h"
#include "platform/mactypes.h"

#include <span>

namespace iconimages {

// Set bits black and opaque, clear bits transparent.
bool icon(std::span<const UInt8> data, images::PixelBuffer& out);
// Icon number index (from 0) of a 'SICN' list.
bool smallicon(std::span<const UInt8> data, int index, images::PixelBuffer& out);
// The colour pixels where the mask is set.
bool coloricon(std::span<const UInt8> data, images::PixelBuffer& out);
// Every other pixel of every other row: half the size.
images::PixelBuffer halved(const images::PixelBuffer& in);

} // namespace iconimages
