// Control settings packed in the part record, and the user properties that
// control styles reserve.
#include "render/controlsettings.h"

#include "foundation/namekey.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "render/spot.h"
#include "script/objread.h"
#include "storage/partpredicates.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The gate in front of most option accessors below. The same option bits serve different settings
// in different styles (bits 8 to 11 are the list kind in 229 and a size elsewhere), so a setting
// is read or written only once the style is known to own it. Otherwise getters fall back to a
// default and setters do nothing.
bool v4style(const spot* part, UInt16 style) { return isversion4spot(part) && part->style == style; }

UInt16 options(const spot* part) { return spotctloptions(*part); }

// These are Pascal strings: the first byte is the length and no zero ends them, so the count must
// change with the letters.
const UInt8 popupdataname[] = {9, 'p', 'o', 'p', 'u', 'p', 'D', 'a', 't', 'a'};
const UInt8 radiodataname[] = {9, 'r', 'a', 'd', 'i', 'o', 'D', 'a', 't', 'a'};
const UInt8 tabdataname[] = {7, 't', 'a', 'b', 'D', 'a', 't', 'a'};
const UInt8 columndataname[] = {10, 'c', 'o', 'l', 'u', 'm', 'n', 'D', 'a', 't', 'a'};
const UInt8 segmentdataname[] = {11, 's', 'e', 'g', 'm', 'e', 'n', 't', 'D', 'a', 't', 'a'};
const UInt8 checkboxname[] = {8, 'c', 'h', 'e', 'c', 'k', 'b', 'o', 'x'};

// The one reserved name of a style (group boxes have two and answer none here).
const UInt8* reservedname(UInt16 style) {
    switch (style) {
        case 203: return radiodataname;
        case 205:
        case 206: return popupdataname;
        case 210: return tabdataname;
        case 229: return columndataname;
        case 230: return segmentdataname;
        default: return nullptr;
    }
}

} // namespace

// Makes sure the property exists, with an empty value when new; an existing one keeps its value.
// If any allocation fails, what was made here is disposed and the part stays as it was.
void spotdefineprop(spot* part, ConstStr255Param name) {
    SInt16 index = 0;
    if (part->uprops && findprop(part->uprops, &index, name)) return;
    upropentry e{};
    e.key = namekey(name + 1, name[0]);
    Handle n{}, v = NewHandle(0);
    if (!v || PtrToHand(name + 1, &n, name[0]) != noErr) {
        if (v) DisposeHandle(v);
        return;
    }
    e.name = n, e.value = v;
    Handle list = part->uprops ? Handle(part->uprops) : NewHandle(0);
    // Appends the entry's bytes, after which the list holds the only references to the name and
    // value handles.
    if (!list || PtrAndHand(&e, list, sizeof e) != noErr) {
        DisposeHandle(n), DisposeHandle(v);
        // Only a list created here is disposed; the part's own list still holds its earlier
        // properties.
        if (list && list != part->uprops) DisposeHandle(list);
        return;
    }
    part->uprops = list;
}

// Replaces the value in place, keeping its handle. It never creates the property, so a missing one
// gives false; spotdefineprop has to come first.
bool setspotprop(spot* part, ConstStr255Param name, const std::string& value) {
    SInt16 index = 0;
    if (!part->uprops || !findprop(part->uprops, &index, name)) return false;
    Handle h = loadentry<upropentry>(part->uprops, index).value;
    if (!h) return false;
    if (GetHandleSize(h) == Size(value.size()) &&
        (value.empty() || std::memcmp(derefread(h), value.data(), value.size()) == 0))
        return true;  // unchanged: the block is left as it is
    SetHandleSize(h, Size(value.size()));
    // The size is read back because a failed resize leaves the block at its old length, and the
    // copy would then run past its end.
    if (GetHandleSize(h) != Size(value.size())) return false;
    if (!value.empty()) std::memcpy(deref(h), value.data(), value.size());
    return true;
}

namespace {

// Removes the user property of that name when its value is empty.
void killifempty(spot* part, ConstStr255Param name) {
    SInt16 index = 0;
    if (!part->uprops || !findprop(part->uprops, &index, name)) return;
    const upropentry e = loadentry<upropentry>(part->uprops, index);
    if (e.value && GetHandleSize(e.value) > 0) return;
    if (e.name) DisposeHandle(e.name);
    if (e.value) DisposeHandle(e.value);
    // Cuts one entry out of the list. The replacement is a non-null pointer of length 0 because
    // Munger deletes in that case, while a null pointer would make it only search.
    Munger(part->uprops, Size(index) * Size(sizeof e), nullptr, sizeof e, "", 0);
    // An emptied list is disposed too, so a part that loses its last property here goes back to a
    // null handle.
    if (GetHandleSize(part->uprops) == 0) {
        DisposeHandle(part->uprops);
        part->uprops = Handle{};
    }
}

// Copies the referenced part into the caller's record and returns that, or null when the reference
// is no part or its index is out of range. Changes to the copy's own fields don't reach the list.
const spot* refpart(const objread* ref, spot* out) {
    if (!ref || ref->kind != objpart || !ref->partlist || ref->partindex < 0 ||
        ref->partindex >= entrycount<spot>(ref->partlist))
        return nullptr;
    *out = loadentry<spot>(ref->partlist, ref->partindex);
    return out;
}

} // namespace

SInt16 getBevelStyle(const spot* part) { return v4style(part, 205) ? SInt16(options(part) >> 12) : 0; }

void setBevelStyle(spot* part, SInt16 style) {
    if (!v4style(part, 205)) return;
    setspotctloptions(*part, UInt16((options(part) & 0x0FFF) | ((style & 0xF) << 12)));
}

SInt16 getBevelBtnBehavior(const spot* part) {
    if (!v4style(part, 205)) return 0;
    // Indexed by the code in bits 4 and 5: options 0x0020 give code 2, so 512.
    static constexpr SInt16 behaviours[] = {0, 256, 512, 1024};
    return behaviours[(options(part) >> 4) & 3];
}

// For a part that is not a version-4 button of style 205 the behaviour reads as 0, so the
// auto-highlight flag alone decides.
bool bevelkeepsvalue(const spot* part) {
    const SInt16 behaviour = getBevelBtnBehavior(part);
    return !(part->flags & spotautohilite) && behaviour != 256 && behaviour != 512;
}

// Behaviour 1024 needs the popupData property, so it is defined here. The other listed ones drop
// it only while it is empty, so data already entered survives a switch. An unlisted value is
// stored as code 0 and leaves the property alone.
void setBevelBtnBehavior(spot* part, SInt16 behavior) {
    if (!v4style(part, 205)) return;
    UInt16 code = 0;
    switch (behavior) {
        case 0: killifempty(part, popupdataname); break;
        case 256: code = 1, killifempty(part, popupdataname); break;
        case 512: code = 2, killifempty(part, popupdataname); break;
        case 1024: code = 3, spotdefineprop(part, popupdataname); break;
        default: break;
    }
    setspotctlvalue(*part, 0);
    UInt16 w = options(part);
    // Clears bits 4 to 7 but puts back bit 6, the content offset setting. With options 0x3052 and
    // behaviour 512 the result is 0x3062.
    setspotctloptions(*part, UInt16((w & 0xFF0F) | (w & 0x40) | (code << 4)));
}

SInt16 getBevelButtonOffsetContent(const spot* part) { return v4style(part, 205) ? (options(part) >> 6) & 1 : 0; }

void setBevelButtonOffsetContent(spot* part, SInt16 on) {
    if (!v4style(part, 205)) return;
    setspotctlvalue(*part, 0);
    setspotctloptions(*part, UInt16((options(part) & ~0x40u) | (on ? 0x40 : 0)));
}

OSType getDataBrowserBehavior(const spot* part) {
    // Any non-zero value in bits 8 to 11 counts as column view, which is why the setter clears all
    // four before writing.
    return v4style(part, 229) && (options(part) & 0x0F00) ? FOUR_CHAR_CODE("clmv") : FOUR_CHAR_CODE("lstv");
}

void setDataBrowserBehavior(spot* part, OSType kind) {
    if (!v4style(part, 229)) return;
    setspotctloptions(*part, UInt16((options(part) & 0xF0FF) | (kind == FOUR_CHAR_CODE("clmv") ? 0x0100 : 0)));
}

// Orientation and content type both use the lowest four bits; the predicate on the part tells
// which one they hold.
SInt16 getOrientation(const spot* part) { return hasorientation(part) ? options(part) & 0xF : 0; }

void setOrientation(spot* part, SInt16 value) {
    if (hasorientation(part)) setspotctloptions(*part, UInt16((options(part) & 0xFFF0) | (value & 0xF)));
}

SInt16 getContentType(const spot* part) { return hascontentype(part) ? options(part) & 0xF : 0; }

void setContentType(spot* part, SInt16 value) {
    if (hascontentype(part)) setspotctloptions(*part, UInt16((options(part) & 0xFFF0) | (value & 0xF)));
}

SInt16 getTabOrArrowOrBtnSize(const spot* part) {
    if (!hasize(part)) return 0;
    SInt16 size = (options(part) >> 8) & 3;
    // These two styles know only sizes 0 and 2, so a stored 1 or 3 reads as 0.
    if (part->style == 214 || part->style == 215) return size == 2 ? 2 : 0;
    return size;
}

void setTabOrArrowOrBtnSize(spot* part, SInt16 size) {
    if (hasize(part)) setspotctloptions(*part, UInt16((options(part) & 0xF0FF) | ((size & 3) << 8)));
}

SInt16 getScrollBarSize(const spot* part) { return hasbarsize(part) ? spotbyte(*part, spotfield::barsize) & 3 : 0; }

void setScrollBarSize(spot* part, SInt16 size) {
    if (!hasbarsize(part)) return;
    // Only the low half of the byte is replaced; the high half is kept: 0xA3 with size 1 becomes
    // 0xA1.
    setspotbyte(*part, spotfield::barsize, UInt8((spotbyte(*part, spotfield::barsize) & 0xF0) | (size & 3)));
}

SInt16 getnibblexofshort(UInt16 word, SInt16 n) {
    // Nibbles count from the low end, and an index out of range reads the top one: for 0x1234, 1
    // gives 3 and 7 gives 1.
    if (n > 3 || n < 0) n = 3;
    return (word >> (4 * n)) & 0xF;
}

SInt16 getnibblexofbyte(UInt8 byte, SInt16 high) { return high ? byte >> 4 : byte & 0xF; }

bool stylehasmagicuprops(UInt16 style) {
    switch (style) {
        // Must stay in step with reservedname, plus 220 and 221, whose two names are checked in
        // ismagicupropname.
        case 203: case 205: case 206: case 210: case 220: case 221: case 229: case 230: return true;
        default: return false;
    }
}

bool ismagicupropname(UInt16 style, ConstStr255Param name) {
    if (!name) return false;
    if (style == 220 || style == 221) return myequalstring(name, popupdataname) || myequalstring(name, checkboxname);
    const UInt8* reserved = reservedname(style);
    return reserved && myequalstring(name, reserved);
}

SInt16 readhasmagicuprops(const objread* ref) {
    spot s;
    const spot* part = refpart(ref, &s);
    return part && stylehasmagicuprops(part->style);
}

SInt16 ismagicuprop(const objread* ref, ConstStr255Param name) {
    spot s;
    const spot* part = refpart(ref, &s);
    return part && ismagicupropname(part->style, name);
}

SInt16 ismagicupropidx(const objread* ref, SInt16 index) {
    spot s;
    const spot* part = refpart(ref, &s);
    if (!part || !part->uprops || index < 0 || index >= entrycount<upropentry>(part->uprops)) return 0;
    const UInt8* reserved = reservedname(part->style);
    if (!reserved) return 0;
    Handle name = loadentry<upropentry>(part->uprops, index).name;
    Str255 text{};
    // The name is cut to 255 bytes, the most a Pascal string's length byte can count; a null name
    // compares as an empty string.
    Size n = name ? std::min<Size>(GetHandleSize(name), 255) : 0;
    if (n) std::memcpy(text + 1, derefread(name), size_t(n));
    text[0] = UInt8(n);
    return myequalstring(text, reserved);
}

// Returns the property's own handle, not a copy, so the caller must not dispose it. A missing
// property and an empty value both give null.
Handle spotmagicdata(const spot& s, ConstStr255Param name) {
    SInt16 index = 0;
    if (!s.uprops || !findprop(s.uprops, &index, name)) return Handle{};
    Handle value = loadentry<upropentry>(s.uprops, index).value;
    return value && GetHandleSize(value) > 0 ? value : Handle{};
}
