// Gathers arbitrary bytes, played as a picture, into parts, in colour mode
// with the clipboard's colour table, and frees the parts again.
#include "clipboard/gather.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static GWorldPtr world = [] {
        fonts::settestmode(true);
        initmainglobaldefaults();
        mainglobals.colorworld = 1;
        mainglobals.clipclut = NewHandle(0);
        GWorldPtr w = nullptr;
        const Rect r{0, 0, 64, 64};
        (void)NewGWorld(&w, 32, &r, nullptr, nullptr, 0);
        return w;
    }();
    if (!world || size > 1 << 20) return 0;
    SetPort(world);
    Handle pic;
    if (PtrToHand(data, &pic, Size(size)) != noErr) return 0;
    Handle list = pictospot(PicHandle(pic));
    if (list) (void)dumpspot(list);
    DisposeHandle(pic);
    return 0;
}
