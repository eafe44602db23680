#include "platform/bitmapfonts.h"

namespace {

SInt16 get16(std::span<const UInt8> b, std::size_t at) { return SInt16(UInt16(b[at] << 8 | b[at + 1])); }

} // namespace

OSErr ParseBitmapStrike(std::span<const UInt8> bytes, BitmapStrike* out) {
    constexpr std::size_t header = 26;
    if (bytes.size() < header) return mapReadErr;
    BitmapStrike s;
    s.firstchar = get16(bytes, 2);
    s.lastchar = get16(bytes, 4);
    s.widmax = get16(bytes, 6);
    s.kernmax = get16(bytes, 8);
    const SInt16 ndescent = get16(bytes, 10);
    s.rectwidth = get16(bytes, 12);
    s.rectheight = get16(bytes, 14);
    const UInt16 owtloc = UInt16(get16(bytes, 16));
    s.ascent = get16(bytes, 18);
    s.descent = get16(bytes, 20);
    s.leading = get16(bytes, 22);
    s.rowwords = get16(bytes, 24);
    if (s.firstchar < 0 || s.lastchar > 255 || s.firstchar > s.lastchar || s.rectheight < 0 || s.rowwords < 0)
        return mapReadErr;
    // A font rectangle has the bits of its rows: a strike without any has no height.
    if (s.rowwords == 0 && s.rectheight != 0) return mapReadErr;
    const std::size_t count = std::size_t(s.lastchar - s.firstchar) + 3;
    const std::size_t imagebytes = std::size_t(s.rowwords) * 2 * std::size_t(s.rectheight);
    const std::size_t loctable = header + imagebytes;
    if (loctable + count * 2 > bytes.size()) return mapReadErr;
    // The offset/width table: owTLoc words from its own field, its high word
    // in nDescent when that is positive. It follows the location table, which
    // follows the image: the rows the bytes hold before it are exactly the
    // font rectangle's height, so no height asks for rows the bytes lack.
    std::uint64_t owt = owtloc;
    if (ndescent > 0) owt |= std::uint64_t(UInt16(ndescent)) << 16;
    const std::uint64_t owtable = 16 + owt * 2;
    if (owtable != loctable + count * 2 || owtable + count * 2 > bytes.size()) return mapReadErr;
    s.image.assign(bytes.begin() + long(header), bytes.begin() + long(loctable));
    const std::size_t bits = std::size_t(s.rowwords) * 16;
    for (std::size_t i = 0; i < count; ++i) {
        const UInt16 loc = UInt16(get16(bytes, loctable + 2 * i));
        if (loc > bits) return mapReadErr;
        if (i > 0 && loc < s.locations.back()) return mapReadErr;
        s.locations.push_back(loc);
        s.offsetwidths.push_back(UInt16(get16(bytes, std::size_t(owtable) + 2 * i)));
    }
    *out = std::move(s);
    return noErr;
}

bool BitmapStrikeGlyph(const BitmapStrike& s, UInt8 c, BitmapGlyph* out, bool missingsymbol) {
    std::size_t index;
    if (c >= s.firstchar && c <= s.lastchar && s.offsetwidths[std::size_t(c - s.firstchar)] != 0xFFFF) {
        index = std::size_t(c - s.firstchar);
    } else if (missingsymbol) {
        index = std::size_t(s.lastchar - s.firstchar) + 1;
        if (s.offsetwidths[index] == 0xFFFF) return false;
    } else {
        return false;
    }
    const UInt16 ow = s.offsetwidths[index];
    const UInt16 start = s.locations[index], end = s.locations[index + 1];
    BitmapGlyph g;
    g.advance = SInt16(ow & 0xFF);
    g.left = SInt16((ow >> 8) + s.kernmax);
    g.width = SInt16(end - start);
    const std::size_t rowbytes = std::size_t(s.rowwords) * 2;
    for (SInt16 y = 0; y < s.rectheight; ++y) {
        std::vector<bool> row;
        for (UInt16 x = start; x < end; ++x) {
            const UInt8 byte = s.image[std::size_t(y) * rowbytes + x / 8];
            row.push_back((byte >> (7 - x % 8)) & 1);
        }
        g.rows.push_back(std::move(row));
    }
    *out = std::move(g);
    return true;
}

OSErr ParseFontFamily(std::span<const UInt8> bytes, FontFamilyRecord* out) {
    // Flags, number, first and last character, ascent, descent, leading, widest
    // (16 bits each), three table offsets (32 bits), nine properties, two
    // international words and the version (16 bits): 52 bytes; then the
    // association table: its count less one and 6 bytes per entry.
    constexpr std::size_t header = 52;
    if (bytes.size() < header + 2) return mapReadErr;
    FontFamilyRecord f;
    f.familyid = get16(bytes, 2);
    f.firstchar = get16(bytes, 4);
    f.lastchar = get16(bytes, 6);
    f.ascent = get16(bytes, 8);
    f.descent = get16(bytes, 10);
    f.leading = get16(bytes, 12);
    f.widmax = get16(bytes, 14);
    const SInt16 last = get16(bytes, header);
    if (last < -1) return mapReadErr;
    const std::size_t count = std::size_t(last + 1);
    if (header + 2 + count * 6 > bytes.size()) return mapReadErr;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = header + 2 + i * 6;
        f.associations.push_back(FontAssociation{get16(bytes, at), get16(bytes, at + 2), get16(bytes, at + 4)});
    }
    *out = std::move(f);
    return noErr;
}
