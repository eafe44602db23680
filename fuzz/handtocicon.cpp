// Reads arbitrary bytes as a flattened colour icon in native byte order, the
// form the colour icons of projects take after their byte order is turned.
#include "platform/icons.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "render/icons.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;
    Handle flat{};
    if (PtrToHand(data, &flat, Size(size)) != noErr) return 0;
    CIconHandle icon{};
    if (handtocicon(flat, &icon)) {
        Rect r{0, 0, 16, 16};
        GWorldPtr world = nullptr;
        if (NewGWorld(&world, 32, &r, CTabHandle{}, GDHandle{}, 0) == noErr && world) {
            PortGuard guard(world);
            PlotCIcon(&r, icon);
            DisposeGWorld(world);
        }
        DisposeCIcon(icon);
    }
    DisposeHandle(flat);
    return 0;
}
