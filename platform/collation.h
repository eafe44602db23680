// Ordering texts by the rules of the user's locale (ICU's collator).
#pragma once

#include "platform/mactypes.h"

// Compares two Mac Roman texts by the collation of the locale of LC_ALL,
// LC_COLLATE or LANG (the root collation when none names one, and always in
// test runs, VELMORA_TEST=1): -1, 0 or 1.
SInt16 collatetext(const UInt8* a, SInt32 alen, const UInt8* b, SInt32 blen);
