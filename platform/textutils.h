// Text utilities: Mac Roman <-> Unicode, case and diacritic folding, text
// comparison, and the calendar of seconds since 1 January 1904 (local time).
//
// Text is Mac Roman inside the player and Unicode (UTF-8 or UTF-16) at every
// Linux edge; all conversion goes through the one table of this module. A text
// that Mac Roman cannot express is reported so the caller can refuse it (the
// player's error 237) or, where it asks for it, gets a substitute character.
#pragma once

#include "platform/mactypes.h"

#include <string>
#include <string_view>

// --- Mac Roman and Unicode -----------------------------------------------

// The player's error number for a text or file name Mac Roman cannot express.
constexpr OSErr kTextNotMacRomanErr = 237;

// Unicode of one Mac Roman byte (0x00-0x7F are ASCII).
char16_t MacRomanToUnicode(UInt8 c);
// Mac Roman byte of one Unicode scalar; false when there is none.
bool UnicodeToMacRoman(char32_t u, UInt8* out);

std::string MacRomanToUtf8(std::string_view macroman);
// UTF-8 as UTF-16 (host order); a byte of a malformed sequence stands for
// itself.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::u16string MacRomanToUtf16(std::string_view macroman);

// Unicode to Mac Roman. A letter followed by combining marks is composed when
// the composed letter exists in Mac Roman (decomposed file names read right).
// On a character with no Mac Roman form, or malformed input: with substitute
// < 0 the conversion fails (false, out holds what was converted so far); else
// that byte stands in for it and the conversion goes on.
bool Utf8ToMacRoman(std::string_view utf8, std::string& out, int substitute = -1);
bool Utf16ToMacRoman(std::u16string_view utf16, std::string& out, int substitute = -1);

// --- case and diacritics over Mac Roman ----------------------------------

// Per-byte maps, 256 entries each: upper case (accented letters included where
// Mac Roman has both cases), lower case, and the letter without its accent.
const UInt8* MacRomanUpperTable();
const UInt8* MacRomanLowerTable();
const UInt8* MacRomanStripTable();

// In-place conversions of len bytes; the length never changes. The script
// code is accepted for the classic signature; only Roman exists here.
void UppercaseText(void* text, SInt16 len, ScriptCode script = 0);
void LowercaseText(void* text, SInt16 len, ScriptCode script = 0);
void StripDiacritics(void* text, SInt16 len, ScriptCode script = 0);
void UppercaseStripDiacritics(void* text, SInt16 len, ScriptCode script = 0);

// --- comparison ----------------------------------------------------------

// International comparison with the Roman sorting rules: letters order by
// their base letter ignoring case and accents; texts equal so far are then
// ordered by accents (plain letter first) and last by case (upper first).
// Returns -1, 0 or 1. The itl handle is accepted and ignored.
SInt16 CompareText(const void* a, const void* b, SInt16 alen, SInt16 blen, Handle itl = Handle{});
SInt16 CompareString(ConstStr255Param a, ConstStr255Param b, Handle itl = Handle{});
// 0 when the texts are the same byte for byte (case and accents count), else 1.
SInt16 IdenticalText(const void* a, const void* b, SInt16 alen, SInt16 blen, Handle itl = Handle{});
SInt16 IdenticalString(ConstStr255Param a, ConstStr255Param b, Handle itl = Handle{});
// Ordering of two length-prefixed strings by byte after folding case and/or
// accents when they are not significant: -1, 0 or 1.
SInt16 RelString(ConstStr255Param a, ConstStr255Param b, bool caseSensitive, bool diacSensitive);
bool EqualString(ConstStr255Param a, ConstStr255Param b, bool caseSensitive, bool diacSensitive);

// --- dates ---------------------------------------------------------------

struct DateTimeRec {
    SInt16 year;
    SInt16 month; // 1-12
    SInt16 day;   // 1-31
    SInt16 hour;
    SInt16 minute;
    SInt16 second;
    SInt16 dayOfWeek; // 1 Sunday ... 7 Saturday
};

// The long form: the same fields over 64-bit seconds (the classic record also
// has era, day of year and week of year fields, kept here for the layout).
struct LongDateRec {
    SInt16 era;
    SInt16 year;
    SInt16 month;
    SInt16 day;
    SInt16 hour;
    SInt16 minute;
    SInt16 second;
    SInt16 dayOfWeek;
    SInt16 dayOfYear;
    SInt16 weekOfYear;
    SInt16 pm;
    SInt16 res1;
    SInt16 res2;
    SInt16 res3;
};
using LongDateTime = SInt64;

// Seconds since midnight, 1 January 1904, local time, on the player's one
// clock (velclock::unixseconds): a run on its own clock has its own date.
void GetDateTime(UInt32* secs);
// Tests pin the clock that GetDateTime reads; 0 returns to the host's time.
void SetDateTimeForTesting(UInt32 secs);
// Calendar conversions (proleptic Gregorian; no time zone involved).
// DateToSeconds normalizes out-of-range fields (month 13 is January of the
// next year, and so on); dayOfWeek is ignored on input.
void SecondsToDate(UInt32 secs, DateTimeRec* d);
void DateToSeconds(const DateTimeRec* d, UInt32* secs);
void LongSecondsToDate(const LongDateTime* secs, LongDateRec* d);
void LongDateToSeconds(const LongDateRec* d, LongDateTime* secs);

// Reading dates and times out of text. Each reads from the start of the
// text (blanks and commas before it are used too), sets only its own fields
// of the record (year, month and day; or hour, minute and second) and
// answers a status: 0 when something was read (leftOverChars added when
// characters remain after it), dateTimeNotFound when nothing reads as one,
// dateTimeInvalid when a field is out of range (a 13th month, 25 o'clock).
// *used is the number of characters read. Dates read in the locale's short,
// long and abbreviated forms (as DateString writes them), as numbers in the
// locale's order of fields or year first (separated by "/", "-" or "."), and
// with English month names; a two-digit year falls within 80 years before
// and 20 after today. Times read in the locale's forms (as TimeString writes
// them) and as h:mm or h:mm:ss with an optional AM or PM, or h AM.
enum : UInt16 {
    leftOverChars = 0x0002,
    dateTimeNotFound = 0x8400,
    dateTimeInvalid = 0x8800,
};
UInt16 StringToDate(const UInt8* text, SInt32 length, SInt32* used, LongDateRec* d);
UInt16 StringToTime(const UInt8* text, SInt32 length, SInt32* used, LongDateRec* d);

// The locale a category of texts follows: the first of LC_ALL, the category's
// own variable (LC_TIME, LC_NUMERIC ...) and LANG that is set, without its
// encoding or modifier ("de_DE.UTF-8@euro" gives "de_DE"). "C", "POSIX",
// nothing set and test runs (VELMORA_TEST=1) give the fallback.
std::string LocaleFromEnvironment(const char* categoryVariable, const char* fallback);

// Local time of the host in seconds since 1904 for a Unix time, and back.
SInt64 UnixToMacSeconds(SInt64 unixSeconds);
SInt64 MacToUnixSeconds(SInt64 macSeconds);

// Date and time texts in the forms of the user's locale (platform/datetexts.h),
// or the US English forms when the locale has none.
enum DateForm : UInt8 { shortDate = 0, longDate = 1, abbrevDate = 2 };
// In en_US, short: 1/15/24; long: Monday, January 15, 2024; abbreviated:
// Mon, Jan 15, 2024.
void DateString(UInt32 secs, DateForm form, Str255 out, Handle intl = Handle{});
void LongDateString(const LongDateTime* secs, DateForm form, Str255 out, Handle intl = Handle{});
// In en_US, 3:04 PM, or 3:04:05 PM with seconds.
void TimeString(UInt32 secs, bool wantSeconds, Str255 out, Handle intl = Handle{});
void LongTimeString(const LongDateTime* secs, bool wantSeconds, Str255 out, Handle intl = Handle{});
