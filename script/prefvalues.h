// Script values stored as preference values of an application domain, result
// texts for system errors, and small converters between script words and
// numbers (tool names, colour modes), between platform strings and
// length-prefixed strings, and of rectangles and quadrilaterals.
#pragma once

#include "foundation/fred.h"
#include "platform/cfstring.h"
#include "platform/files.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"

#include <string>
#include <string_view>

struct atom;

// --- preference values ----------------------------------------------------------
// Stores the value under the key and writes the application's preferences
// out; answers the write-out result (non-zero when written), or 1 for a null
// fred. As data, a number or boolean is first made text in place (numbers
// under the number format) and the text's bytes are stored; a fred without
// text removes the key. As a typed value: an integer, a double, a boolean or
// a string of the Mac Roman text; any other format removes the key.
[[nodiscard]] int CFPreferencesSetAppFredValue(CFStringRef key, fred* value, CFStringRef applicationID,
                                 UInt16 asdata);
// Releases the fred, then fills it with the stored value as a new owned
// temporary: data and strings as text (format 4; characters Mac Roman lacks
// become "?"), integer numbers as format 0, floating numbers as format 1,
// booleans as format 2, anything else as the empty text. No value leaves the
// fred released. 0, 37, or 1 for a null fred.
[[nodiscard]] SInt16 CFPreferencesGetAppFredValue(CFStringRef key, CFStringRef applicationID, fred* value);

// --- result texts ------------------------------------------------------------------
// The errors -30873 and 124 become success with result text 82 explaining
// that the system does not support it; any other error is returned unchanged.
[[nodiscard]] SInt16 maskBadOSVersionErr(SInt16 error);
// Puts result text 110, with the error number in its integer conversion, into
// the result. 0; 1 without a result handle; 37 when memory is short.
[[nodiscard]] SInt16 resultfilesystemerr(SInt16 error);
// A result-text format with the number written in place of its first integer
// conversion ("%d", "%i", "%ld" with flags and width); "%%" gives one "%".
// Every other character, "%" sequences included, is taken as it is: the text
// comes from resources a project may replace, so it is never handed to the
// C library as a format.
std::string formatwithnumber(std::string_view format, long number);

// Shows the text in the message box without changing its contents.
void debugmsg(ConstStr255Param text);

// --- converters -----------------------------------------------------------------------
// The tool's name ("browse tool" ...); the empty text for an unknown number.
void lowtooltotext(SInt16 tool, StringPtr out);
// The colour-mode word of a screen depth; an unknown depth leaves out unchanged.
void modetostring(SInt16 depth, StringPtr out);
// The depth of a colour-mode word ("bw", "thousands", "millions") or of the
// numbers 4, 16 and 256 (giving 2, 4 and 8); 2 (an error) for anything else.
[[nodiscard]] SInt16 stringtomode(ConstStr255Param text, UInt16* depth);
// The token's text: its cached string, else up to 255 characters of the
// script at its offset.
void atomtostring(const atom* a, const UInt8* script, StringPtr out);
// A catalog file name in Mac Roman; false when it cannot be converted (out is
// emptied first).
Boolean hfsunistr255tostring(const HFSUniStr255* name, StringPtr out);
// A new platform string of the Mac Roman text, stored in *out and returned.
CFStringRef stringtocfstring(ConstStr255Param text, CFStringRef* out);

// --- rectangles and quadrilaterals -----------------------------------------------------
// The rectangle's corners (left, top), (right, top), (right, bottom), (left,
// bottom) and the quadrilateral's four points, as fixed-point (h, v) points.
void initquads(const Rect* rect, const Point quad[4], FixedPoint source[4], FixedPoint destination[4]);
// The bounding rectangle of four points.
void getquadbounds(const Point quad[4], Rect* bounds);
// Width, height and centre (halves rounded toward minus infinity).
void getrectinfo(const Rect* rect, SInt16* width, SInt16* height, SInt16* centreh, SInt16* centrev);
