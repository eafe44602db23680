// The fixed vocabularies of property values: text style words, ink words,
// part class and style words, list selection style words and tool words.
// Words compare as names do (case and diacritics aside); they are written
// exactly as the tables give them.
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/mactypes.h"

// The style words of the bits joined by commas, bold first; "plain" for 0.
void stylelist(UInt16 bits, StringPtr out);
// The ink word of a code as a new owned value: the table's word, "unknown"
// for another code; patterned: "shad1".."shad10" for 0-9, "gray1".."gray5"
// for 10-14, 2 otherwise.
[[nodiscard]] SInt16 modetofred(SInt16 code, int patterned, fred* value);
// The code of an ink word: 0, or 2 for no such word ("mask" only for a
// bitmap graphic, style 105); a patterned word's number may give its
// conversion error.
[[nodiscard]] SInt16 fredtomode(fred* value, int patterned, SInt16 style, SInt16* code);
// The class word of a part class (0 graphic, 1 button, 2 field): 0 or 43.
[[nodiscard]] SInt16 spotkindstring(SInt16 cls, StringPtr out);
// The style word of a part style code: 0 or 43.
[[nodiscard]] SInt16 spotstylestring(SInt16 code, StringPtr out);
// The list selection style words of the bits; "selReset" for 0.
void liststylenames(UInt16 bits, StringPtr out);
// The bits of the words of a list selection style text, read as data:
// words separated by commas or blanks. 0, or 83 at the first word that is
// no style word (the bits before it are stored).
[[nodiscard]] SInt16 getliststyles(Handle text, UInt16* bits);
// The tool number of the tool words at the atoms (script text text); the
// count covers the atoms used. 0 or 2.
[[nodiscard]] SInt16 textotool(const atom* atoms, const UInt8* text, SInt32* count, SInt16* tool);
