// Text utilities of the platform layer: the Mac Roman <-> Unicode table used
// at every edge where the player's Mac Roman text meets Unicode.
// Stand-in: only the two character conversions; the full text utilities (case folding, comparison, dates) replace this module.
#pragma once

#include "platform/mactypes.h"

// Unicode of one Mac Roman byte (0x00-0x7F are ASCII).
char16_t MacRomanToUnicode(UInt8 c);
// Mac Roman byte of one Unicode scalar; false when there is none.
bool UnicodeToMacRoman(char32_t u, UInt8* out);
