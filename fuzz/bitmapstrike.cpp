// Random bytes read as an 'NFNT' strike and every character drawn, then the
// strike activated as a family and drawn at other sizes; the same bytes read
// as a family record ('FOND').
#include "platform/bitmapfonts.h"
#include "platform/fonts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FontFamilyRecord record;
    (void)ParseFontFamily({data, size}, &record);  // any answer will do: no crash
    BitmapStrike strike;
    if (ParseBitmapStrike({data, size}, &strike) != noErr) return 0;
    for (int c = 0; c < 256; ++c) {
        BitmapGlyph glyph;
        BitmapStrikeGlyph(strike, UInt8(c), &glyph, true);
    }
    fonts::BitmapFamily family;
    family.name = "Fuzzed";
    family.members.push_back({12, 0, strike});
    if (fonts::activate("fuzz", {}, {family}).empty()) return 0;
    Str255 name = {6, 'F', 'u', 'z', 'z', 'e', 'd'};
    SInt16 id = 0;
    GetFNum(name, &id);
    for (SInt16 points : {SInt16(5), SInt16(12), SInt16(40)})
        for (SInt16 face : {SInt16(0), SInt16(bold)}) {
            auto s = fonts::strike(id, points, face);
            for (UInt8 c : {UInt8('A'), UInt8('g'), UInt8(0xFF), UInt8(0)}) (void)s->glyph(c);
        }
    fonts::deactivate("fuzz");
    return 0;
}
