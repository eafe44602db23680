// Plays arbitrary bytes as a picture into a small world.
#include "platform/quickdraw.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    Handle pic;
    if (PtrToHand(data, &pic, Size(size)) != noErr) return 0;
    GWorldPtr world;
    Rect r{0, 0, 64, 64};
    if (NewGWorld(&world, 32, &r, nullptr, nullptr, 0) == noErr) {
        // DrawPicture draws into the current port, so the new world must be made current first;
        // the picture is scaled into the 64 by 64 frame.
        SetPort(world);
        DrawPicture(PicHandle(pic), &r);
        DisposeGWorld(world);
    }
    DisposeHandle(pic);
    return 0;
}
