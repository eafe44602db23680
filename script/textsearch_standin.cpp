// Stand-in: double-byte text and text search replace this file.
#include "script/textsearch.h"

#include "foundation/namekey.h"
#include "shell/mainglobals.h"

SInt32 stringoff(const UInt8* text, SInt32 length, const UInt8* pattern, SInt32 patternlength) {
    return domeststringoff(text, length, pattern, patternlength);
}

// The word is text from skip up to, not including, advance, both counted from the start of the
// text. With nothing but delimiters both equal length and the answer is false.
bool oneword(const UInt8* text, SInt32 length, SInt32* advance, SInt32* skip) {
    UInt8 w = UInt8(mainglobals.worddel);
    const UInt8 l = UInt8(mainglobals.linedel);
    SInt32 i = 0;
    while (i < length && (text[i] == w || text[i] == l)) ++i;
    *skip = i;
    if (i >= length) {
        *advance = length;
        return false;
    }
    if (text[i] == '"') {
        // Within quotes the word delimiter no longer splits: with a space as delimiter, two spaces
        // then "a b" give skip 2 and advance 7, quotes included.
        w = '"';
        ++i;
        while (i < length && text[i] != w && text[i] != l) ++i;
        if (i < length && text[i] == w) ++i;
    } else {
        while (i < length && text[i] != w && text[i] != l) ++i;
    }
    *advance = i;
    return true;
}
