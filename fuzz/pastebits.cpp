// Bitmap graphics opened for painting with pixel data of any size, and random
// bytes pasted into them as a 'PICT': the opening grows short data to the
// bitmap's rectangle, and nothing reads or writes outside the buffers.
//
// Input: byte 0 the width (1-64), byte 1 the height (1-64), byte 2 bit 0 the
// colour flag and the rest the stored data size in per cent of what the
// rectangle needs (0-255 %), byte 3 whether a selection exists first (0 none,
// 1 rectangular, 2 all); the remaining bytes are the picture.
#include "fuzz/objectworld.h"

#include "card/painting.h"
#include "card/paintselect.h"
#include "card/tools.h"
#include "platform/scrap.h"
#include "render/spot.h"
#include "storage/partlists.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fuzzworld::open();
        ready = true;
    }
    if (size < 4) return 0;
    const SInt16 width = SInt16(data[0] % 64 + 1), height = SInt16(data[1] % 64 + 1);
    const bool colour = data[2] & 1;
    const int percent = data[2] >> 1;
    const Size rowbytes = colour ? (width + 3) / 4 * 4 : (width + 15) / 16 * 2;
    const Size need = rowbytes * height, stored = need * percent * 2 / 100;

    Handle parts = mainglobals.curwind.cardspots;
    spot s{};
    defaultspot(&s);
    s.style = 105;
    s.cls = 0;
    s.select = 0;
    s.id = 30000;
    s.rect = Rect{10, 10, SInt16(10 + height), SInt16(10 + width)};
    s.pen[2] = -1;
    s.contents = NewHandleClear(stored);
    const UInt16 flag = colour ? 1 : 0;
    std::memcpy(s.classwords, &flag, 2);
    (void)PtrAndHand(&s, parts, sizeof s);
    const SInt16 index = SInt16(spotcount(parts) - 1);

    mainglobals.colorworld = 1;
    if (putupbits(parts, index, 0) == 0 && mainglobals.paintidx == index) {
        const spot open = getspot(parts, index);
        if (GetHandleSize(open.contents) < Size((width + 3) / 4 * 4) * height) std::abort();
        if (data[3] % 3 == 1) {
            mainglobals.rectsel = 1;
            mainglobals.selrect = Rect{10, 10, SInt16(10 + height / 2 + 1), SInt16(10 + width / 2 + 1)};
        } else if (data[3] % 3 == 2) {
            selallbits();
        }
        (void)ClearCurrentScrap();
        ScrapRef scrap = 0;
        (void)GetCurrentScrap(&scrap);
        (void)PutScrapFlavor(scrap, FOUR_CHAR_CODE("PICT"), 0, Size(size - 4), data + 4);
        pastebits();
        copybits();
        killselect();
        killasso();
        mainglobals.allowemptypaint = 1;
        (void)putdownbmap();
        mainglobals.allowemptypaint = 0;
    }
    if (index < spotcount(parts)) squashutil(parts, index);
    return 0;
}
