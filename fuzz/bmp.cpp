// Feeds arbitrary bytes to the BMP reader: it must answer an error or an
// image, never crash.
#include "platform/images.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool limited = [] {
        images::setmaxpixels(std::int64_t(1) << 20);
        return true;
    }();
    (void)limited;
    images::PixelBuffer image;
    images::readbmp(std::span<const UInt8>(data, size), image);
    return 0;
}
