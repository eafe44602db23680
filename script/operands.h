// The words of a statement: the one place that says where a statement ends,
// how a word written in a script or a value compares with a keyword, and how
// an operand is read as text, a number, a list of items or a result text.
// Points and rectangles written in a statement are read by getloc and getrect
// (properties/locations.h); a list of points by getloclist (commands/move.h).
#pragma once

#include "foundation/chartables.h"
#include "foundation/tokens.h"
#include "platform/mactypes.h"

#include <cstdint>
#include <string>
#include <string_view>

struct atom;
struct hier;

// True at the end of the statement: the end of its line or of the text.
constexpr bool atend(int token) { return token == tkendofline || token == tkendoftext; }

// True when the text is the word, letters compared without regard to case as
// the tokenizer compares words (A-Z folded to a-z, every other byte as it is).
inline bool sameword(std::string_view have, std::string_view want) {
    if (have.size() != want.size()) return false;
    for (std::size_t i = 0; i < have.size(); ++i)
        if (lowerchar(std::uint8_t(have[i])) != lowerchar(std::uint8_t(want[i]))) return false;
    return true;
}
// The same for a length-prefixed text.
inline bool sameword(ConstStr255Param have, std::string_view want) {
    return sameword(std::string_view(reinterpret_cast<const char*>(have + 1), have[0]), want);
}

// One expression at the atoms; *used is set to the atoms it took.
// exprtext: its value as text, numbers under the number format.
[[nodiscard]] SInt16 exprtext(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, std::string* out);
// exprname: the same text without the NULs that may end it (a name).
[[nodiscard]] SInt16 exprname(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, std::string* out);
// exprhandle: the same text in a new handle the caller releases.
[[nodiscard]] SInt16 exprhandle(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, Handle* out);
// exprlong: its value as a whole number.
[[nodiscard]] SInt16 exprlong(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, SInt32* out);

// Up to n expressions separated by commas, their texts joined by commas into
// *items (a point is two, a rectangle four; one expression may hold them
// all); *used covers the atoms read.
[[nodiscard]] SInt16 expritems(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, int n, std::string* items);

// One expression whose text holds n integer items, read as data (literalints:
// nothing in the text runs): a point or rectangle given as one argument of a
// function. 39 when the text holds fewer than n items, 13 for an item that is
// no integer.
[[nodiscard]] SInt16 exprints(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, SInt32* out, int n);

// Puts result text number item into the result: 0, or 37 when it cannot be
// stored. Without a result container there is nothing to put and nothing fails.
[[nodiscard]] SInt16 putresulttext(SInt16 item);

// The integer items of a value's text, read as data: the text is split at
// commas, each item trimmed of blanks and converted as a number (empty is 0,
// a fraction is truncated toward zero, anything else 13). Nothing in the
// text is evaluated. Reads at most max items into out and answers how many
// the text holds in count. 0 or 13.
[[nodiscard]] SInt16 literalints(const UInt8* text, SInt32 length, SInt32* out, SInt32 max, SInt32* count);
