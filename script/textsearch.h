// Double-byte text and text search. In double-byte mode (word 1 of the
// settings record) a lead byte and the byte after it are one character:
// chunks, searches, lengths and selections count such a pair once and never
// split it. Searching ignores the case of A-Z in both modes.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

#include <array>
#include <cstdint>

struct atom;
struct hier;

// The find matcher's character classes: 1 for the 105 characters of words
// (digits, letters, and the Mac Roman accented letters, ordinals and
// ligatures 0x80-0x9F, 0xAE-0xAF, 0xBB-0xBC, 0xBE-0xBF and 0xCB-0xCF), 0 for
// every other byte.
constexpr std::array<std::uint8_t, 256> makewordchar() {
    std::array<std::uint8_t, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = 1;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = 1;
    for (int c = 0x80; c <= 0x9F; ++c) t[c] = 1;
    for (int c : {0xAE, 0xAF, 0xBB, 0xBC, 0xBE, 0xBF, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF}) t[c] = 1;
    return t;
}
inline constexpr std::array<std::uint8_t, 256> wordchar = makewordchar();

// A lead byte of a two-byte character.
inline bool twobytelead(std::uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// Bytes of the character at offset i of a text of length n: 2 for a lead
// byte with a byte after it, else 1.
inline SInt32 charbytes(const std::uint8_t* text, SInt32 i, SInt32 n) {
    return twobytelead(text[i]) && i + 1 < n ? 2 : 1;
}

// The next word; a word or line delimiter above 255 is a two-byte character.
bool oneword(const UInt8* text, SInt32 length, SInt32* advance, SInt32* skip);
SInt32 intlcountchar(fred* value, SInt32 start, SInt32 end, SInt16 kind);
void intlchunkchar(fred* value, SInt32 from, SInt32 to, SInt32* start, SInt32* end, SInt16 kind);

// 1-based position of the pattern in the text ignoring case (a character
// position in double-byte mode); 0 when absent; 1 for an empty pattern.
SInt32 stringoff(const UInt8* text, SInt32 textlength, const UInt8* pattern, SInt32 patternlength);

// The find matcher: 1 when found, with tempbeg and tempend set; else 0.
// Modes: 0 a match at the start of a word, whose range (tempend) is the run
// of characters of the pattern's first class (a word, or the non-word
// characters it begins with), longer or shorter than the pattern; chars (11040) or string (11324) a match anywhere; word (8003)
// or whole (11370) a match that is a whole word.
SInt16 stringinstring(const UInt8* text, SInt32 textlength, const UInt8* pattern, SInt32 patternlength,
                      SInt16 mode);

// offset(pattern, text[, skip]) and lineOffset(pattern, text[, skip]).
[[nodiscard]] SInt16 funoffs(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);

// Replaces the value by its length in characters.
void readlength(fred* value);
// Characters of the text, a two-byte character counted once.
SInt32 getglyphcount(Handle text);

// Selects [start, end) in the open field (character positions in
// double-byte mode); where 10001 puts the caret after, 10003 before.
void selectext(SInt32 start, SInt32 end, SInt16 where);
// "char S to E of " for the open field's selection.
void selectedchunkstr(char* out);
// Byte offsets of a click to character positions (double-byte mode only).
void adjustclickchunk(SInt32* start, SInt32* end, Handle text);
// The keyStroke and keyInField messages for a typed byte; an empty text
// while the lead byte of a two-byte character waits for its trail byte.
void keystrokestr(char* out, UInt8 key);
void keyinfieldstr(char* out, UInt8 key);
