// Plays arbitrary bytes as a picture into a small world.
#include "platform/quickdraw.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static GWorldPtr world = [] {
        GWorldPtr w;
        Rect r{0, 0, 64, 64};
        NewGWorld(&w, 32, &r, nullptr, nullptr, 0);
        return w;
    }();
    if (size > 1 << 20) return 0;
    Handle pic;
    if (PtrToHand(data, &pic, Size(size)) != noErr) return 0;
    SetPort(world);
    Rect dst{0, 0, 64, 64};
    DrawPicture(pic, &dst);
    DisposeHandle(pic);
    return 0;
}
