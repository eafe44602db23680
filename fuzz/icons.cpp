// Reads arbitrary bytes as the icon resources that menus show.
#include "platform/iconimages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    std::span<const UInt8> bytes(data, size);
    images::PixelBuffer out;
    if (iconimages::coloricon(bytes, out)) iconimages::halved(out);
    iconimages::icon(bytes, out);
    iconimages::smallicon(bytes, int(size % 5), out);
    return 0;
}
