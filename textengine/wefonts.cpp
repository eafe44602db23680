// Font tables: the 'FISH' flavor that names the fonts of a range, so that
// font numbers can be mapped to the reading machine's, and the renumbering
// of a 'styl' scrap through an updated table.
#include "platform/fonts.h"
#include "platform/textedit.h"
#include "storage/records.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Builds a table of the distinct fonts used in a text range, each with its name, and later uses it
// to renumber fonts on the machine that reads the text. The table is a 16-byte header, one 16-byte
// entry per font, then the names. A new table holds the same number twice in each entry;
// WEUpdateFontTable looks the names up and rewrites the second number, and WEUpdateStyleScrap
// replaces first by second in a scrap. The table must therefore be updated before the scrap.
constexpr FourCharCode fishtag = FOUR_CHAR_CODE("FISH");
// WEUpdateFontTable compares just the top byte, 0x01, so a change in the lower bytes still reads.
constexpr UInt32 fishversion = 0x01018000;

} // namespace

// The name is filled in before the hook runs, so the hook can keep it or replace it.
OSErr _WEFontFamilyToQDFontName(SInt16 family, Str255 name, UInt32 familyToNameHook) {
    GetFontName(family, name);
    if (familyToNameHook) return weprocas<WEFontFamilyToNameProcPtr>(familyToNameHook)(family, name);
    return noErr;
}

OSErr _WEQDFontNameToFontFamily(ConstStr255Param name, SInt16 fontNumber, UInt32 encoding, UInt32 nameToFamilyHook,
                                SInt16* family) {
    return _WEMapFontName(name, fontNumber, encoding, nameToFamilyHook, family);
}

// A null hook falls back to the record's own. The caller's handle is written only in the last
// step, so an earlier error leaves it as it was.
OSErr _WEBuildFontTableForRange(SInt32 start, SInt32 end, Handle h, UInt32 familyToNameHook, WEReference we) {
    if (!h) return nilHandleErr;
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (!familyToNameHook) familyToNameHook = r->ff2nHook;
    Handle unique = NewHandle(0);
    if (!unique) return memFullErr;
    SInt32 count = 0;
    OSErr err = _WEGetUniqueStyles(start, end, unique, &count, we);
    std::vector<WEUniqueStyle> styles;
    for (SInt32 i = 0; i < count && !err; ++i)
        styles.push_back(loadrec<WEUniqueStyle>(derefread(unique) + i * Size(sizeof(WEUniqueStyle))));
    DisposeHandle(unique);
    if (err) return err;
    std::vector<UInt8> entries, names;
    std::vector<SInt16> entered;
    for (const WEUniqueStyle& u : styles) {
        const SInt16 font = u.style.tsFont;
        // Styles that differ only in size or face share one entry, which keeps the encoding of the
        // first style met.
        if (std::find(entered.begin(), entered.end(), font) != entered.end()) continue;
        entered.push_back(font);
        Str255 name;
        if ((err = _WEFontFamilyToQDFontName(font, name, familyToNameHook))) return err;
        const UInt32 offset = UInt32(names.size());
        // Length byte plus characters, rounded up to a multiple of 4: a 6-character name takes 7
        // bytes and is padded to 8.
        const std::size_t padded = (std::size_t(name[0]) + 1 + 3) / 4 * 4;
        names.insert(names.end(), name, name + 1 + name[0]);
        names.resize(offset + padded, 0);
        // Stored number at 0, local number at 2, encoding at 4, name offset at 12; bytes 8 to 11
        // stay zero.
        UInt8 e[16] = {};
        storerec(e, font);
        storerec(e + 2, font);
        storerec(e + 4, u.style.tsEncoding);
        storerec(e + 12, offset);
        entries.insert(entries.end(), e, e + 16);
    }
    const UInt32 n = UInt32(entered.size());
    // The offsets counted from the first name; now they count from the start of the table. With
    // two fonts, 16 + 32 = 48 is added.
    for (UInt32 i = 0; i < n; ++i) storerec(entries.data() + 16 * i + 12, loadrec<UInt32>(entries.data() + 16 * i + 12) + 16 + 16 * n);
    const UInt32 header[4] = {fishtag, fishversion, n, 0};
    std::vector<UInt8> bytes(reinterpret_cast<const UInt8*>(header), reinterpret_cast<const UInt8*>(header) + 16);
    bytes.insert(bytes.end(), entries.begin(), entries.end());
    bytes.insert(bytes.end(), names.begin(), names.end());
    return PtrToXHand(bytes.data(), h, Size(bytes.size()));
}

OSErr WEBuildFontTable(Handle table, UInt32 familyToNameHook, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    return _WEBuildFontTableForRange(0, r->textLength, table, familyToNameHook, we);
}

// Entries are updated in place one by one, so an error midway leaves the earlier ones already
// mapped and may come with changed set.
OSErr WEUpdateFontTable(Handle table, UInt32 nameToFamilyHook, Boolean* changed) {
    if (changed) *changed = false;
    if (!table) return nilHandleErr;
    const Size size = GetHandleSize(table);
    if (size < 16 || loadrec<UInt32>(derefread(table)) != fishtag) return weMalformedErr;
    if ((loadrec<UInt32>(derefread(table) + 4) >> 24) != 0x01) return weNewerVersionErr;
    const UInt32 count = loadrec<UInt32>(derefread(table) + 8);
    // Dividing the size avoids the overflow that multiplying a huge count by 16 could cause.
    if (count > UInt32(size - 16) / 16) return weMalformedErr;
    for (UInt32 i = 0; i < count; ++i) {
        const Size at = 16 + 16 * Size(i);
        const SInt16 stored = loadrec<SInt16>(derefread(table) + at);
        const UInt32 encoding = loadrec<UInt32>(derefread(table) + at + 4);
        const UInt32 offset = loadrec<UInt32>(derefread(table) + at + 12);
        // The name must lie inside the table.
        if (offset >= UInt32(size)) return weMalformedErr;
        const UInt8 length = derefread(table)[offset];
        // The offset is already below the size, so this cannot wrap. In a table of 100 bytes, a
        // name at 96 may have at most 3 characters.
        if (UInt32(length) > UInt32(size) - offset - 1) return weMalformedErr;
        Str255 name;
        std::memcpy(name, derefread(table) + offset, std::size_t(length) + 1);
        SInt16 local = stored;
        if (OSErr err = _WEMapFontName(name, stored, encoding & 0xFF, nameToFamilyHook, &local)) return err;
        storerec(deref(table) + at + 2, local);
        if (local != stored && changed) *changed = true;
    }
    return noErr;
}

// A missing or too short scrap or table is no error: there is simply nothing to renumber.
OSErr WEUpdateStyleScrap(Handle scrap, Handle table) {
    const Size size = scrap ? GetHandleSize(scrap) : 0;
    const Size tablesize = table ? GetHandleSize(table) : 0;
    if (size < 2 || tablesize < 16) return noErr;
    const UInt32 count = std::min<UInt32>(loadrec<UInt32>(derefread(table) + 8), UInt32(tablesize - 16) / 16);
    // The stored count is cut to the whole elements present: a scrap of 42 bytes has room for 2.
    const Size runs = std::min<Size>(loadrec<UInt16>(derefread(scrap)), (size - 2) / 20);
    // Each element is renumbered once, by the font it had: entries 3 -> 5 and
    // 5 -> 7 give font 3 the number 5, not 7.
    for (Size i = 0; i < runs; ++i) {
        UInt8* e = deref(scrap) + 2 + 20 * i;
        const SInt16 font = loadrec<SInt16>(e + 8);
        for (UInt32 k = 0; k < count; ++k) {
            const UInt8* t = derefread(table) + 16 + 16 * k;
            const SInt16 from = loadrec<SInt16>(t), to = loadrec<SInt16>(t + 2);
            if (from != to && from == font) {
                storerec(e + 8, to);
                break;
            }
        }
    }
    return noErr;
}
