// Value conversions: a fred used as an integer, a double, a boolean or a
// text, and texts parsed as numbers and booleans.
//
// Integer text: optional spaces around, one leading minus, digits
// (-2147483647 to 2147483647). Number text: the same with at most one decimal
// separator (the full stop or the system's). No plus sign, exponent or
// thousands separator; the empty text reads as 0. Booleans: "true" and
// "false", case of A-Z ignored, nothing around them.
//
// Routines marked "in place" change the fred's format; the others leave it.
// A text handle read "as a short string" gives its first 255 bytes less
// trailing NULs (null reads as empty).
#pragma once

#include "foundation/fred.h"
#include "platform/cfstring.h"
#include "platform/mactypes.h"

// --- conversions of a fred ------------------------------------------------------
// In place on success: format 0 (a text handle stays as a spare buffer).
[[nodiscard]] SInt16 fredtolong(fred* f, SInt32* out);
// In place on success: format 1.
[[nodiscard]] SInt16 convertdouble(fred* f, double* out);
[[nodiscard]] inline SInt16 fredtodouble(fred* f, double* out) {
    if (f->format == freddouble) {
        *out = f->dbl;
        return 0;
    }
    return convertdouble(f, out);
}
// Turns the fred into text in place first (numbers under the number format).
[[nodiscard]] SInt16 fredtobool(fred* f, UInt16* out);
// The value as text, ignoring the number format (15 significant digits).
void fredtotext(const fred* f, StringPtr out);
[[nodiscard]] SInt16 fredtotexthand(const fred* f, Handle* out);
// In place: the fred becomes text under the number format.
SInt16 fredtostring(fred* f, StringPtr out);
[[nodiscard]] SInt16 fredtohand(fred* f, Handle h);
[[nodiscard]] SInt16 fredtonewh(fred* f, Handle* out);
[[nodiscard]] SInt16 fredtonewcstrh(fred* f, Handle* out);
[[nodiscard]] SInt16 fredtonewcfstring(fred* f, CFStringRef* out);

// --- texts to numbers and booleans -----------------------------------------------
[[nodiscard]] SInt16 stringtolong(ConstStr255Param s, SInt32* out);
[[nodiscard]] SInt16 stringtodouble(ConstStr255Param s, double* out);
[[nodiscard]] SInt16 handtolong(Handle h, SInt32* out);
[[nodiscard]] SInt16 handtodouble(Handle h, double* out);
[[nodiscard]] SInt16 handtobool(Handle h, UInt16* out);
// 1 when the handle read as a short string equals the string, A-Z folded.
int equalhand(Handle h, ConstStr255Param s);
[[nodiscard]] SInt16 cfstringtostring(CFStringRef str, StringPtr out);

// --- values into text handles (no number format) ----------------------------------
[[nodiscard]] SInt16 booltohand(UInt16 b, Handle h);
[[nodiscard]] SInt16 longtohand(SInt32 n, Handle h);
[[nodiscard]] SInt16 doubletohand(double x, Handle h);
[[nodiscard]] SInt16 booltonewh(UInt16 b, Handle* out);
[[nodiscard]] SInt16 longtonewh(SInt32 n, Handle* out);
[[nodiscard]] SInt16 doubletonewh(double x, Handle* out);
[[nodiscard]] SInt16 loctonewh(SInt16 h, SInt16 v, Handle* out);
void booltostring(UInt16 b, StringPtr out);
void fooltostring(UInt16 b, StringPtr out);
