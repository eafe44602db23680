// The number separators of the user's locale, from ICU: LC_ALL, LC_NUMERIC
// or LANG (en_US when none names one); test runs (VELMORA_TEST=1) always
// use en_US.
#pragma once

#include "platform/mactypes.h"

namespace velnumbers {

struct separators {
    UInt8 decimal = '.';   // Mac Roman
    UInt8 thousands = ','; // Mac Roman; 0 when the locale groups with a character Mac Roman lacks
};

// The locale's separators; false (and en_US's) when ICU knows no table for it.
bool localeseparators(separators* out);
// Tests name the locale (null: back to the environment's).
void SetNumberLocaleForTesting(const char* locale);

} // namespace velnumbers
