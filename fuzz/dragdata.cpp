// Hostile drag and file bytes: the flavours of a drag listed and read for
// scripts (an 'hfs ' flavour of any length, object references of the wrong
// size), binary property lists turned into text, and the Unicode sniffing.
// Nothing reads outside its data; a list that converts is well formed text.
#include "clipboard/dragflavors.h"
#include "foundation/plists.h"
#include "clipboard/textsniff.h"
#include "platform/drag.h"
#include "platform/memory.h"
#include "script/objread.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Handle h{};
    if (PtrToHand(data, &h, Size(size)) != noErr) return 0;
    Size length = 0;
    if (convertbinaryplist(h, &length) == noErr && length != GetHandleSize(h)) std::abort();
    DisposeHandle(h);

    (void)PtrToHand(data, &h, Size(size));
    SInt16 order = 0;
    if (smells_like_utf16(h, &order) && order != 4 && order != 5) std::abort();
    (void)smells_like_utf8(h);
    DisposeHandle(h);

    // The bytes cut into flavours of two items: 'hfs ', 'MDOX' and 'TEXT'.
    DragRef drag;
    if (NewDrag(&drag) != noErr) return 0;
    const std::size_t a = size / 3, b = 2 * size / 3;
    (void)AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("hfs "), data, Size(a), 0);
    (void)AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("TEXT"), data + a, Size(b - a), 0);
    // An object reference only ever comes from this process: never one of
    // its own size here, which would be taken for a live reference.
    const std::size_t objectbytes = std::min(size - b, sizeof(objread) - 1);
    (void)AddDragItemFlavor(drag, DragItemRef(2), FOUR_CHAR_CODE("MDOX"), data + b, Size(objectbytes), 0);
    DisposeHandle(ListDragFlavors(drag));
    for (SInt16 item = 0; item <= 3; ++item)
        for (FlavorType type : {FOUR_CHAR_CODE("hfs "), FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("PICT")})
            for (bool typeform : {false, true}) DisposeHandle(GetDragData(drag, item, type, typeform));
    DisposeDrag(drag);
    return 0;
}
