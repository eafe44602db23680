// Reading and rewriting dates: the one reader of every date a script gives
// (convert, sort by dateTime).
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

// The value as local seconds since 1904: an integer (seconds; a negative one
// taken as the unsigned 32-bit number of its bits), seven date items, the
// international form, or a date and/or time in the locale's forms. 0, or 2
// when the text is none of them, or names a moment whose year does not fit
// the long date record's 16 bits (a number of seconds or an item out of
// range); *secs is 0 first.
[[nodiscard]] SInt16 getlongdatetime(const fred* value, SInt64* secs);
