// Bitmap font strikes ('NFNT' and 'FONT' resources) read from resource data:
// the metrics, the strike's bit image and each character's place and width.
// A plain reader without global state; every count and offset is checked.
#pragma once

#include "platform/mactypes.h"

#include <span>
#include <vector>

struct BitmapStrike {
    SInt16 firstchar = 0, lastchar = 0;
    SInt16 widmax = 0, kernmax = 0;
    SInt16 rectwidth = 0, rectheight = 0;
    SInt16 ascent = 0, descent = 0, leading = 0;
    SInt16 rowwords = 0;
    std::vector<UInt8> image;      // rectheight rows of rowwords * 2 bytes
    std::vector<UInt16> locations; // lastchar - firstchar + 3 bit offsets
    std::vector<UInt16> offsetwidths; // the same count: offset << 8 | width, 0xFFFF missing
};

// mapReadErr for damaged data.
[[nodiscard]] OSErr ParseBitmapStrike(std::span<const UInt8> bytes, BitmapStrike* out);

// A character's glyph: width (advance), the left offset of its image from the
// pen (kernmax included) and its rows of pixels (rectheight rows, each of the
// image's width). False when the strike has no such character; the missing
// symbol (lastchar + 1) stands in when asked.
struct BitmapGlyph {
    SInt16 advance = 0;
    SInt16 left = 0;
    SInt16 width = 0;
    std::vector<std::vector<bool>> rows;
};
bool BitmapStrikeGlyph(const BitmapStrike& strike, UInt8 c, BitmapGlyph* out, bool missingsymbol = false);

// A font family record ('FOND'): its number, metrics and the association
// table of its strikes (size 0 is an outline font) by size and style.
struct FontAssociation {
    SInt16 size = 0;
    SInt16 style = 0;
    SInt16 id = 0;  // the 'NFNT' (or 'FONT', or 'sfnt' for size 0) resource
};
struct FontFamilyRecord {
    SInt16 familyid = 0;
    SInt16 firstchar = 0, lastchar = 0;
    SInt16 ascent = 0, descent = 0, leading = 0, widmax = 0;
    std::vector<FontAssociation> associations;
};
// mapReadErr when the header or the association table runs past the bytes.
[[nodiscard]] OSErr ParseFontFamily(std::span<const UInt8> bytes, FontFamilyRecord* out);
