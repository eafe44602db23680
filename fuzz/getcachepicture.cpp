// Renders arbitrary bytes as the picture data of a graphic through the picture
// cache, and draws it.
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "render/pictinfo.h"
#include "render/picturecache.h"
#include "render/renderservices.h"
#include "render/spot.h"
#include "shell/mainglobals.h"
#include "storage/partlists.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    Handle picture;
    if (PtrToHand(data, &picture, Size(size)) != noErr) return 0;
    // Pictures of any frame are asked for; the rendered images stay within 4 MB.
    SetMemoryLimitForTesting(MemoryInUse() + (4u << 20));
    mainglobals.buffermode = 32;
    mainglobals.pictcache = 2;
    GWorldPtr world;
    Rect r{0, 0, 64, 64};
    if (NewGWorld(&world, 32, &r, nullptr, nullptr, 0) != noErr) {
        DisposeHandle(picture);
        SetMemoryLimitForTesting(0);
        return 0;
    }
    SetPort(world);
    spot s{};
    s.style = 100;
    s.id = 3;
    s.rect = Rect{4, 4, 40, 60};
    if (New_PictInfoHandle(&s)) {
        setaltdata(s.alts, picture, 2);
        pictbuffer e{};
        if (getcachepicture(&s, &e)) {
            SetAspectMode(s.alts, size % 6);
            DrawPictureInfo(&s);
            (void)pictureclickthrough(&s, Point{10, 10});
        }
        DeletePictInfo(&s);
    } else {
        DisposeHandle(picture);
    }
    purgepictbuffer();
    DisposeGWorld(world);
    SetMemoryLimitForTesting(0);
    return 0;
}
