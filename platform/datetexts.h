// Date and time texts of the user's locale (see platform/datetexts.cpp).
#pragma once

#include "platform/mactypes.h"

enum class datetext { shortdate, longdate, abbrevdate, time, timeseconds };

// The text of local seconds since 1904 in the form; false when it cannot be
// made (the caller then writes the US English form itself).
bool formatdatetext(SInt64 secs, datetext form, Str255 out);
// Tests name the locale (null: back to the environment's).
void SetDateLocaleForTesting(const char* locale);
