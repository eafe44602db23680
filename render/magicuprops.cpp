// Magic user properties: which name each native control style reads its
// content from.
#include "render/magicuprops.h"

#include "platform/memory.h"
#include "platform/textutils.h"
#include "storage/objread.h"
#include "storage/records.h"

#include <algorithm>
#include <cstring>

namespace {

// The part the reference names; null for other kinds.
const spot* partof(const objread* ref, spot* out) {
    // The null test on the list comes before entrycount reads it, and an index at or past the
    // count yields null.
    if (!ref || ref->kind != objpart || !ref->partlist || ref->partindex < 0 ||
        ref->partindex >= entrycount<spot>(ref->partlist))
        return nullptr;
    *out = loadentry<spot>(ref->partlist, ref->partindex);
    // The result points at the caller's own copy, so changes made through it don't reach the list.
    return out;
}

// The reserved name of a style; null when it reserves none. Group boxes
// take a second name.
const char* reserved(UInt16 style) {
    switch (style) {
    case 203: return "radioData";
    case 205:
    case 206:
    case 220:
    case 221: return "popupData";
    case 210: return "tabData";
    case 229: return "columnData";
    case 230: return "segmentData";
    default: return nullptr;
    }
}

bool same(ConstStr255Param name, const char* word) {
    Str255 w;
    // A Pascal string keeps its length in byte 0, with the characters after it. The comparison
    // ignores case but not diacritical marks.
    w[0] = UInt8(std::strlen(word));
    std::memcpy(w + 1, word, w[0]);
    return EqualString(name, w, false, true);
}

bool matches(UInt16 style, ConstStr255Param name, bool groupboxes) {
    const char* word = reserved(style);
    if (!word) return false;
    const bool group = style == 220 || style == 221;
    // Only the lookup by index passes false, so a group box property named popupData gives 0
    // there, while ismagicuprop gives 1 for the same name.
    if (group && !groupboxes) return false;
    return same(name, word) || (group && same(name, "checkbox"));
}

} // namespace

int readhasmagicuprops(const objread* ref) {
    spot s;
    return partof(ref, &s) && reserved(s.style) ? 1 : 0;
}

int ismagicuprop(const objread* ref, ConstStr255Param name) {
    spot s;
    return partof(ref, &s) && name && matches(s.style, name, true) ? 1 : 0;
}

int ismagicupropidx(const objread* ref, SInt16 index) {
    spot s;
    if (!partof(ref, &s)) return 0;
    const Handle list = s.uprops;
    if (!list || index < 0 || index >= entrycount<upropentry>(list)) return 0;
    const Handle name = loadentry<upropentry>(list, index).name;
    Str255 text{};
    if (name) {
        // The length byte holds at most 255, so a 300-byte name is compared by its first 255
        // bytes, still too long to equal a reserved word.
        const Size n = std::min<Size>(GetHandleSize(name), 255);
        text[0] = UInt8(n);
        std::memcpy(text + 1, derefread(name), std::size_t(n));
    }
    return matches(s.style, text, false) ? 1 : 0;
}
