// Icons of parts: black-and-white icons ('ICON'), colour icons ('cicn') and
// icon families ('icns') stored as project resources, found in the current
// project, then the shared one, and for icon families among the system's
// icons. Every stored byte is checked before it is used: a short 'ICON', or
// a 'cicn' whose parts do not lie inside its data, counts as missing.
#include "render/icons.h"

#include "platform/iconsdata.h"
#include "platform/memory.h"
#include "state/mainglobals.h"
#include "storage/byteorder.h"
#include "storage/directory.h"
#include "storage/recfields.h"
#include "storage/records.h"
#include "storage/resbyteorder.h"
#include "storage/vir.h"

#include <cctype>
#include <cstring>

namespace {

constexpr SInt32 resourceindex = 3;
constexpr Size ciconlimit = 14000;

SInt16 ld16(const UInt8* p) {
    SInt16 v;
    std::memcpy(&v, p, 2);
    return v;
}

// The data of the project's first resource of the type and ID, copied: 1
// found, 0 not (also when its records cannot be read).
int resourcecopy(starfile* project, OSType type, UInt32 id, Handle* out) {
    *out = Handle();
    if (!project) return 0;
    RecordRef index;
    if (index.take(project, resourceindex) != noErr) return 0;
    int found = 0;
    book entry;
    for (SInt32 n = 1; getbook(project, index.get(), n, &entry) == 0; ++n) {
        if (entry.type != type || entry.id != id) continue;
        RecordRef resource;
        if (resource.take(project, SInt32(entry.record)) == noErr) {
            const Handle r = resource.get();
            if (recordkind(r) == kindxres && GetHandleSize(r) >= Size(sizeof(xresrec))) {
                const xresrec x = loadrec<xresrec>(derefread(r));
                Handle data = x.data;
                if (data && HandToHand(&data) == noErr) *out = data, found = 1;
            }
            // Only read: giving the record back writes nothing.
            (void)resource.release();
        }
        break;
    }
    (void)index.release();
    return found;
}

// The lookup in the current project, then in the shared one.
template <class Lookup> int currentorshared(Lookup&& lookup) {
    starfile* current = mainglobals.curwind.proj;
    if (current && lookup(current)) return 1;
    starfile* shared = mainglobals.shareproj;
    return shared && shared != current && lookup(shared) ? 1 : 0;
}

bool fourcharacters(UInt32 id) {
    if ((id & 0xFF) == 0) return false;
    for (int shift = 0; shift < 32; shift += 8)
        if (!std::isalnum(int((id >> shift) & 0xFF))) return false;
    return true;
}

} // namespace

int lowicon(starfile* project, UInt32 id, UInt8 icon[128]) {
    Handle data;
    if (!resourcecopy(project, FOUR_CHAR_CODE("ICON"), id, &data)) return 0;
    const bool whole = GetHandleSize(data) >= 128;
    if (whole) std::memcpy(icon, derefread(data), 128);
    DisposeHandle(data);
    return whole ? 1 : 0;
}

int lowicns(starfile* project, UInt32 id, Handle* out) {
    return resourcecopy(project, FOUR_CHAR_CODE("icns"), id, out);
}

int lowcicon(starfile* project, UInt32 id, CIconHandle* out) {
    *out = CIconHandle();
    Handle data;
    if (!resourcecopy(project, FOUR_CHAR_CODE("cicn"), id, &data)) return 0;
    endianswapcicon(data, tonative);
    const int made = handtocicon(data, out);
    DisposeHandle(data);
    return made;
}

int geticon(UInt32 id, UInt8 icon[128]) {
    if (currentorshared([&](starfile* p) { return lowicon(p, id, icon); })) return 1;
    std::memset(icon, 0, 128);
    return 0;
}

int getcicon(UInt32 id, CIconHandle* out) {
    return currentorshared([&](starfile* p) { return lowcicon(p, id, out); });
}

int geticns(UInt32 id, IconRef* icon) {
    *icon = IconRef();
    Handle family;
    if (currentorshared([&](starfile* p) { return lowicns(p, id, &family); })) {
        const int valid = iconfamilyref(family, icon);
        DisposeHandle(family);
        if (valid) return 1;
    }
    if (!fourcharacters(id)) return 0;
    if (GetIconRef(-1, kSystemIconsCreator, OSType(id), icon) != noErr || !IsValidIconRef(*icon)) {
        *icon = IconRef();
        return 0;
    }
    return 1;
}

int iconfamilyref(Handle family, IconRef* icon) {
    *icon = IconRef();
    if (!family || GetHandleSize(family) <= 0) return 0;
    if (GetIconRefFromIconFamilyPtr(derefread(family), GetHandleSize(family), icon) != noErr ||
        !IsValidIconRef(*icon)) {
        *icon = IconRef();
        return 0;
    }
    return 1;
}

SInt16 iconfamilysize(IconRef icon) {
    if (!icon) return 32;
    auto has = [&](std::initializer_list<const char*> types) {
        for (const char* t : types) {
            const OSType type = OSType(UInt8(t[0])) << 24 | OSType(UInt8(t[1])) << 16 | OSType(UInt8(t[2])) << 8 | UInt8(t[3]);
            if (IsDataAvailableInIconRef(type, icon)) return true;
        }
        return false;
    };
    if (has({"ic09"})) return 512;
    if (has({"ic08"})) return 256;
    if (has({"it32"})) return 128;
    if (has({"il32", "icl8", "icl4", "ICN#"})) return 32;
    if (has({"is32", "ics8", "ics4", "ics#", "icm8", "icm4", "icm#"})) return 16;
    return 32;
}

int handtocicon(Handle flat, CIconHandle* out) {
    *out = CIconHandle();
    if (!flat) return 0;
    const Size size = GetHandleSize(flat);
    if (size < Size(iconsdata::ciconheader) || size > ciconlimit) return 0;
    const UInt8* p = derefread(flat);
    const SInt32 pixelrow = ld16(p + 4) & 0xFFF;
    const SInt32 maskrow = ld16(p + 54), masktop = ld16(p + 56), maskbottom = ld16(p + 60), maskright = ld16(p + 62);
    const SInt32 bitsrow = ld16(p + 68);
    if (maskrow <= 0 || maskrow > 8 * maskright + 64 || bitsrow < 0) return 0;
    const SInt32 height = maskbottom - masktop;
    if (height < 0) return 0;
    // The mask and one-bit rows, the colour table and the pixels must all lie
    // inside the data.
    const SInt64 table = SInt64(iconsdata::ciconheader) + SInt64(maskrow + bitsrow) * height;
    if (table + 8 > size) return 0;
    const SInt64 entries = SInt64(ld16(p + table + 6)) + 1;
    if (entries < 0) return 0;
    const SInt64 pixels = table + 8 + 8 * entries;
    const SInt64 end = pixels + SInt64(pixelrow) * height;
    if (end > size) return 0;
    Handle copy = flat;
    if (HandToHand(&copy) != noErr) return 0;
    SetHandleSize(copy, Size(end));
    endianswapcicon(copy, tobig);
    *out = NewCIconFromData(derefread(copy), GetHandleSize(copy));
    DisposeHandle(copy);
    return *out ? 1 : 0;
}
