// The pixel buffers the image readers and writers share: sizes are checked
// against the side and pixel limits before anything is allocated.
#pragma once

#include "platform/images.h"

namespace images {

// The longest side any reader accepts.
inline constexpr SInt64 maxside = SInt64(1) << 18;

// Sizes the buffer to w x h pixels of fill: imageDataErr for a side out of
// range, memFullErr past the pixel limit or when memory is short (the buffer
// is then empty).
[[nodiscard]] OSErr allocate(PixelBuffer& b, SInt64 w, SInt64 h, UInt32 fill = 0);
// Empties the buffer and answers err.
[[nodiscard]] OSErr fail(PixelBuffer& b, OSErr err);
// A view a writer can read: pixels, sides in range and rows long enough.
bool validview(const PixelView& v);
// No pixel of the view is translucent.
bool isopaque(const PixelView& v);

} // namespace images
