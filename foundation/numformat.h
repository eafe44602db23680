// Number formatting: the numberFormat picture (default "0.######") and the
// conversion of numbers to decimal text.
//
// The picture's "0"s before the point give the least number of integer
// digits, the "0"s after it the decimals always shown, the "#"s after it the
// further decimals shown when not zero (at most 15 decimals in all). It
// governs every in-place conversion of a number value to text; the plain
// conversions (doubletostring) write 15 significant digits instead.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

// The decoded picture, read by every conversion.
extern SInt16 formlead;  // "0"s before the point: least integer digits
extern SInt16 formdeci;  // 1 when the picture has a point
extern SInt16 formtrail; // "0"s after the point: decimals always shown
extern SInt16 formpound; // "#"s after the point: decimals shown when not zero

// Sets the numberFormat text (mainglobals.numberformat) to "0.######" and
// the counts to 1, 1, 0, 6.
void initformat();
// Decodes the numberFormat text; an empty or invalid picture restores the default.
void decodeformat();

// Converts a fred in place toward text: target fredhand (4) or fredstring (5).
// Numbers are written under the number format. Always 0.
SInt16 formatfred(fred* f, SInt16 target);
// The text formatfred makes of a number value (integer or double), written
// to out when it fits in room characters: answers its length, else -1.
int numbertochars(const fred* f, UInt8* out, int room);

enum : SInt16 { dblfloating = 0, dblfixed = 1 };
// x as decimal text: style dblfloating with digits significant digits, or
// dblfixed with digits after the point. Full stop as the point, a leading
// minus, no exponent; "Overflow" where the point would lie beyond 255 places.
// In the fixed style a text needing more than 36 significant digits is "?".
void dbl2string(StringPtr out, SInt16 style, SInt16 digits, double x);
// 15 significant digits, whatever the number format.
void doubletostring(double x, StringPtr out);
