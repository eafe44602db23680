// The harness of the image reader targets: arbitrary bytes go to one reader,
// which must answer an error or an image, never crash. Images are limited to
// a million pixels so that a header's large size costs no time.
#pragma once

#include "platform/images.h"

#include <cstddef>
#include <cstdint>

inline int fuzzimagereader(OSErr (*reader)(std::span<const UInt8>, images::PixelBuffer&), const std::uint8_t* data,
                           std::size_t size) {
    static const bool limited = [] {
        images::setmaxpixels(std::int64_t(1) << 20);
        return true;
    }();
    (void)limited;
    images::PixelBuffer image;
    reader(std::span<const UInt8>(data, size), image);
    return 0;
}
