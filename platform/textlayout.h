// Measuring, hit-testing, line breaking and classifying single-byte text for
// one font strike, given only its table of 256 integer advance widths. These
// are pure functions with no global state: the text calls of platform/fonts
// wrap them with the strike of the current port, so that measuring, drawing
// and hit testing share one notion of where every character lies.
//
// Justification ("slop") is spread over the blanks of a piece of text, each
// blank taking an equal share; a piece without blanks spreads it over the gaps
// after its characters. Positions are kept in 16.16 fixed point and rounded
// (half up) when a whole pixel is needed.
#pragma once

#include "platform/mactypes.h"

#include <array>
#include <span>

namespace textlayout {

using Advances = std::array<SInt16, 256>;

// Byte classes of the line breaker: bytes below 33 (space, tab, return and the
// other control characters) are break opportunities.
constexpr bool isbreakblank(UInt8 c) { return c < 33; }
constexpr UInt8 kReturn = 0x0D;

// Rounds a 16.16 value to the nearest whole number, halves upward.
constexpr SInt32 roundfixed(Fixed f) { return SInt32((SInt64(f) + 0x8000) >> 16); }

// Horizontal scale numer/denom, applied to every advance (1/1 when either is
// not positive).
struct Scale {
    SInt16 numer = 1;
    SInt16 denom = 1;
};

// Positions of the character boundaries of text: out[i] is the distance in
// 16.16 pixels from the start to the left edge of character i, for i in
// 0 .. text.size() (out must hold text.size() + 1 entries).
void charlocations(const Advances& adv, std::span<const UInt8> text, Fixed slop, Scale scale,
                   std::span<Fixed> out);

// Width of the text in 16.16 pixels without justification.
Fixed textwidth(const Advances& adv, std::span<const UInt8> text, Scale scale = {});

// The justification weight of a piece of text: 1.0 for each blank (space,
// tab or no-break space), as a 16.16 value. The engine divides a line's slop
// by the sum over its pieces and gives each piece its weight times that.
Fixed portion(std::span<const UInt8> text);

// Length of the text without trailing white space (space, tab, return, line
// feed).
SInt32 visiblelength(std::span<const UInt8> text);

// Pixel to character: the offset of the character boundary nearest to
// pixelWidth (16.16, from the text's start). A point on the left half of a
// character gives its own offset with leadingEdge true; on its right half the
// offset after it with leadingEdge false. Left of the text: 0, leading.
// Right of the text: text.size(), trailing, and widthRemaining is the
// distance beyond the end (>= 0); inside the text widthRemaining is -1.0.
struct HitResult {
    SInt32 offset;
    bool leadingEdge;
    Fixed widthRemaining;
};
HitResult pixeltochar(const Advances& adv, std::span<const UInt8> text, Fixed slop, Fixed pixelWidth,
                      Scale scale = {});

// Character to pixel: the whole-pixel distance from the text's start to the
// boundary before offset (offset pinned to 0 .. text.size()).
SInt16 chartopixel(const Advances& adv, std::span<const UInt8> text, Fixed slop, SInt32 offset,
                   Scale scale = {});

// Styled line break over text[textStart, textEnd) of a line that begins at
// text[0], with width (16.16) still available on the line. Results:
enum BreakCode : SInt16 { breakWord = 0, breakChar = 1, breakOverflow = 2 };
// - the piece fits (up to a return, which ends the line: breakWord with the
//   offset after it; otherwise breakOverflow with offset = textEnd and width
//   lowered by the piece's width);
// - it does not: breakWord at the last word boundary that fits (the blanks
//   after a word stay on the line even where they pass the width), which may
//   lie in an earlier piece of the line; with no boundary after the line's
//   first byte, breakChar at the first character that does not fit (at least
//   one character when firstOnLine is set).
// offset and width are in/out; on input offset != 0 means the piece is the
// first of the line.
BreakCode styledlinebreak(const Advances& adv, std::span<const UInt8> text, SInt32 textStart,
                          SInt32 textEnd, Fixed& width, SInt32& offset);

// Character type of a byte, in the classic encoding: low 4 bits the type
// (0 punctuation, 1 ASCII letter, 7 other Roman letter), bits 8..11 the class
// of punctuation (0x100 digit, 0x200 symbol, 0x300 blank), 0x4000 upper case.
enum : SInt16 {
    charPunct = 0x0000,
    charAscii = 0x0001,
    charEuro = 0x0007,
    punctNumber = 0x0100,
    punctSymbol = 0x0200,
    punctBlank = 0x0300,
    charUpper = 0x4000,
    charTypeMask = 0x000F,
    charClassMask = 0x0F00,
};
SInt16 charactertype(UInt8 c);

// The word around offset: with leadingEdge the character at offset decides,
// else the one before it. Letters and digits join into words, blanks into
// runs; a return and every other character stand alone. No character on the
// chosen side (offset 0 trailing, text end leading) gives an empty word there.
struct WordRange {
    SInt32 start;
    SInt32 end;
};
WordRange findword(std::span<const UInt8> text, SInt32 offset, bool leadingEdge);

} // namespace textlayout
