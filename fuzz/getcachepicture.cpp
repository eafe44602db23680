// Renders arbitrary bytes as the picture data of a graphic through the picture
// cache, and draws it.
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "render/pictinfo.h"
#include "render/picturecache.h"
#include "render/renderservices.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/partlists.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    Handle picture;
    if (PtrToHand(data, &picture, Size(size)) != noErr) return 0;
    // Rendering a huge frame only takes time: frames stay under a million pixels.
    if (size >= 10) {
        // Reads a signed big-endian 16-bit value, so bytes FF FE give -2. The frame's top, left,
        // bottom and right are taken from offsets 2, 4, 6 and 8, hence the ten-byte minimum.
        auto word = [&](std::size_t at) { return int(std::int16_t(data[at] << 8 | data[at + 1])); };
        const long width = long(word(8)) - word(4), height = long(word(6)) - word(2);
        if (width * height > 1000000 || width > 20000 || height > 20000) return 0;
    }
    // The limit is set relative to the memory already in use, leaving 64 MB of headroom for this
    // input. It outlasts the call, so both returns below set it back to 0.
    SetMemoryLimitForTesting(MemoryInUse() + (64u << 20));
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
        // From here the handle goes with the spot's alts and is not disposed here; only the branch
        // without a picture record disposes it directly.
        setaltdata(s.alts, picture, 2);
        pictbuffer e{};
        if (getcachepicture(&s, &e)) {
            // The input's length picks a mode from 0 to 5: 20 bytes give 2.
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
