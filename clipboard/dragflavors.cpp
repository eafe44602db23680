// The drag as scripts see it: the list of its flavours.
#include "clipboard/dragflavors.h"

#include "platform/memory.h"

#include <cstring>
#include <vector>

Handle ListDragFlavors(DragRef drag) {
    std::vector<UInt8> text;
    UInt16 items = 0;
    if (drag && CountDragItems(drag, &items) == noErr) {
        for (UInt16 i = 1; i <= items; ++i) {
            if (i > 1) text.push_back('\r');
            DragItemRef item;
            UInt16 flavors = 0;
            // An item whose flavours cannot be counted adds nothing but its separator.
            if (GetDragItemReferenceNumber(drag, i, &item) || CountDragItemFlavors(drag, item, &flavors)) continue;
            bool failed = false;
            for (UInt16 k = 1; k <= flavors; ++k) {
                FlavorType type;
                if (GetFlavorType(drag, item, k, &type)) {
                    failed = true;
                    break;
                }
                if (k > 1) text.push_back(',');
                for (int shift = 24; shift >= 0; shift -= 8) text.push_back(UInt8(type >> shift));
            }
            if (failed) break;
        }
    }
    Handle out = NewHandle(Size(text.size()));
    if (out && !text.empty()) std::memcpy(deref(out), text.data(), text.size());
    return out;
}
