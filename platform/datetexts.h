// Date and time texts of the user's locale (see platform/datetexts.cpp).
#pragma once

#include "platform/mactypes.h"

enum class datetext { shortdate, longdate, abbrevdate, time, timeseconds };

// The text of local seconds since 1904 in the form; false when it cannot be
// made (the caller then writes the US English form itself).
bool formatdatetext(SInt64 secs, datetext form, Str255 out);
// Tests name the locale (null: back to the environment's).
void SetDateLocaleForTesting(const char* locale);

// Reads the form from the start of a Mac Roman text as ICU parses the
// locale's form (leniently), and then the en_US form: the number of
// characters used (0 when it does not read there) and the local seconds of
// what was read (a time form reads on 1 January 1970).
int parsedatetext(const UInt8* text, int count, datetext form, SInt64* secs);
// The order of the year (Y), month (M) and day (D) in the locale's short
// date, as three letters and a NUL ("MDY" in en_US).
void datefieldorder(char order[4]);

// The international form "yyyy-MM-dd HH:mm:ss ZZZ" (en_US digits): local
// seconds since 1904 written as the host's zone gives their offset; a text
// of that form read (its numeric zone decides the instant) into the host's
// local seconds. False when ICU cannot make or read it.
bool formatinternational(SInt64 secs, Str255 out);
bool parseinternational(const UInt8* text, int count, SInt64* secs);
