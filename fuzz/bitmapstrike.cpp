// Random bytes read as an 'NFNT' strike and every character drawn.
#include "platform/bitmapfonts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BitmapStrike strike;
    if (ParseBitmapStrike({data, size}, &strike) != noErr) return 0;
    for (int c = 0; c < 256; ++c) {
        BitmapGlyph glyph;
        BitmapStrikeGlyph(strike, UInt8(c), &glyph, true);
    }
    return 0;
}
