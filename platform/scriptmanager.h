// The Script Manager's variables: the settings of the system's writing
// systems that a program reads and sets. One script (Roman) exists here, so
// most of them are fixed; the font-force setting is kept as set.
#pragma once

#include "platform/mactypes.h"

enum : SInt16 {
    smFontForce = 8,  // when non-zero, Roman fonts are forced to the system script
};

// The variable's value; 0 for one this system does not keep.
SInt32 GetScriptManagerVariable(SInt16 selector);
// Sets a kept variable: 0, or -5 (smBadVerb) for one this system does not keep.
[[nodiscard]] OSErr SetScriptManagerVariable(SInt16 selector, SInt32 value);

// The international resources of the Roman script. Kind 4 is the tokenizer
// resource: a header whose 32-bit big-endian word at kIntlPartsOffsetAt gives
// the offset of the number-parts table (kIntlPartsSize bytes: a version word,
// the 31 format characters of the number formats as 16-bit characters, the
// exponent texts and the digits), made from the decimal point and group
// separator of the locale (LC_ALL, LC_NUMERIC, LANG; en_US in test runs).
// A new handle the caller releases; null for a kind this system does not
// have.
enum : SInt16 { kIntlTokenizer = 4 };
constexpr Size kIntlPartsOffsetAt = 36;
constexpr Size kIntlPartsSize = 172;
Handle GetIntlResource(SInt16 kind);
