// Ordering texts by the rules of the user's locale (ICU's collator).
#pragma once

#include "platform/mactypes.h"

#include <string>

// The collation key of a Mac Roman text by the collation of the locale of
// LC_ALL, LC_COLLATE or LANG (the root collation when none names one, and
// always in test runs, VELMORA_TEST=1): two texts order as their keys
// compare byte by byte.
std::string collationkey(const UInt8* text, SInt32 length);
