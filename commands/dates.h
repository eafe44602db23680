// Reading and rewriting dates: the one reader of every date a script gives
// (convert, sort by dateTime).
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

// The value as local seconds since 1904: an integer (seconds, taken as an
// unsigned 32-bit number), seven date items, the international form, or a
// date and/or time in the locale's forms. 0, or 2 when the text is none of
// them; *secs is 0 first.
SInt16 getlongdatetime(const fred* value, SInt64* secs);
