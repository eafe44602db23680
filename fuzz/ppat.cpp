// Reads arbitrary bytes as a 'ppat' resource and paints with the pattern.
#include "platform/quickdraw.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    PixPatHandle pp = NewPixPatFromResourceData(data, Size(size));
    if (!pp) return 0;
    GWorldPtr world;
    Rect r{0, 0, 16, 16};
    if (NewGWorld(&world, 8, &r, nullptr, nullptr, 0) == noErr) {
        SetPort(world);
        FillCRect(&r, pp);
        DisposeGWorld(world);
    }
    DisposePixPat(pp);
    return 0;
}
