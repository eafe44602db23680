/*
 * Decides whether a drag matches the four-character codes listed in user properties. Window
 * queries gather the property handles of the card, background and window and succeed on the first
 * match in one of them. Part queries read one property of the part and are stricter, since one
 * unsuitable item can refuse the whole drag. Both routes decode the property bytes into codes and
 * compare these with the item's flavour types or with its file's type.
 */
#include "clipboard/dragfavorites.h"

#include "clipboard/draghandlers.h"
#include "foundation/nomemory.h"
#include "platform/memory.h"
#include "properties/userprops.h"
#include "state/windloc.h"
#include "storage/records.h"

namespace {

constexpr FourCharCode anything = FOUR_CHAR_CODE("****");
const UInt8 flavorsname[] = "\x0F" "favoriteFlavors";
const UInt8 hfsname[] = "\x12" "favoriteHFSFlavors";

Handle listvalue(Handle list, ConstStr255Param name) {
    Handle value{};
    if (!list || prophandutil(list, name, &value) != 0) return Handle();
    return value;
}

// The size test comes before loadrec, so a missing or short record yields null instead of being
// read as a whole Record.
template <class Record> Handle recordfavorites(Handle record, ConstStr255Param name) {
    if (!record || GetHandleSize(record) < Size(sizeof(Record))) return Handle();
    return listvalue(loadrec<Record>(derefread(record)).uprops, name);
}

// The lists of the card (not while the background is edited), the
// background and the window, in that order.
std::vector<Handle> windowlists(const windloc& w, ConstStr255Param name) {
    // Records without the property leave null entries here, so callers test each handle before
    // decoding it.
    std::vector<Handle> out;
    if (!w.editback) out.push_back(recordfavorites<cardrec>(w.card, name));
    out.push_back(recordfavorites<backrec>(w.back, name));
    out.push_back(recordfavorites<windrec>(w.wind, name));
    return out;
}

// Flavours are numbered from 1. One whose type cannot be read is skipped, while a failed count
// means no match.
bool carriesone(DragRef drag, DragItemRef item, const std::vector<FourCharCode>& list) {
    UInt16 count = 0;
    if (CountDragItemFlavors(drag, item, &count)) return false;
    for (UInt16 k = 1; k <= count; ++k) {
        FlavorType type;
        if (GetFlavorType(drag, item, k, &type) == noErr && favoritematch(list, type)) return true;
    }
    return false;
}

// The type of the item's file; false when the item is no file.
bool itemfiletype(DragRef drag, DragItemRef item, OSType* type) {
    HFSFlavor file;
    if (!readfileflavor(drag, item, &file)) return false;
    bool folder = false;
    *type = droppedfiletype(file, &folder);
    return true;
}

} // namespace

std::vector<FourCharCode> favoritecodes(Handle value) {
    std::vector<FourCharCode> out;
    if (!value) return out;
    const Size n = GetHandleSize(value);
    const UInt8* p = derefread(value);
    // Only whole groups of four are read: 10 bytes give two codes, at offsets 0 and 4, and the
    // last two bytes are ignored.
    for (Size i = 0; i + 4 <= n; i += 4)
        out.push_back(FourCharCode(p[i]) << 24 | FourCharCode(p[i + 1]) << 16 | FourCharCode(p[i + 2]) << 8 | p[i + 3]);
    return out;
}

bool favoritematch(const std::vector<FourCharCode>& list, FourCharCode code) {
    for (FourCharCode c : list)
        if (c == code || c == anything) return true;
    return false;
}

Handle partfavorites(const spot& part, ConstStr255Param name) { return listvalue(part.uprops, name); }

bool itemiswindowfavorite(DragRef drag, DragItemRef item, const windloc& window) {
    for (Handle value : windowlists(window, flavorsname))
        if (value && carriesone(drag, item, favoritecodes(value))) return true;
    return false;
}

bool dragiswindowfavorite(DragRef drag, const windloc& window) {
    UInt16 items = 0;
    if (CountDragItems(drag, &items)) return false;
    for (UInt16 i = 1; i <= items; ++i) {
        if (nomemory(300000)) return false;
        DragItemRef item;
        if (GetDragItemReferenceNumber(drag, i, &item) == noErr && itemiswindowfavorite(drag, item, window))
            return true;
    }
    return false;
}

bool fileiswindowfavorite(DragRef drag, DragItemRef item, const windloc& window) {
    OSType type = 0;
    if (!itemfiletype(drag, item, &type)) return false;
    for (Handle value : windowlists(window, hfsname))
        if (value && favoritematch(favoritecodes(value), type)) return true;
    return false;
}

bool partfavoritedrag(DragRef drag, const spot& part) {
    UInt16 items = 0;
    if (CountDragItems(drag, &items) || items == 0) return false;
    // The property's presence alone selects this branch. An empty "favoriteFlavors" therefore
    // refuses the drag without "favoriteHFSFlavors" being consulted.
    if (Handle value = partfavorites(part, flavorsname)) {
        const std::vector<FourCharCode> list = favoritecodes(value);
        for (UInt16 i = 1; i <= items; ++i) {
            DragItemRef item;
            if (GetDragItemReferenceNumber(drag, i, &item) || !carriesone(drag, item, list)) return false;
        }
        return true;
    }
    Handle value = partfavorites(part, hfsname);
    if (!value) return false;
    const std::vector<FourCharCode> list = favoritecodes(value);
    bool answer = false;
    for (UInt16 i = 1; i <= items; ++i) {
        DragItemRef item;
        OSType type = 0;
        if (GetDragItemReferenceNumber(drag, i, &item)) return false;
        if (!itemfiletype(drag, item, &type)) {
            // The first item must be a file; others that are not keep the answer.
            if (i == 1) return false;
            continue;
        }
        // Reaching the end needs every file to match. With a listed file first and plain text
        // second, the text is skipped and the answer stays true; an unlisted file third would
        // return false.
        answer = favoritematch(list, type);
        if (!answer) return false;
    }
    return answer;
}
