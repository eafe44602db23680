// Script values. Every value a statement computes, passes or stores is a
// fred: a fixed 56-byte record holding an integer, a double, a boolean or a
// text, with a note of who owns the text. External code receives freds, so the
// field order, the kinds, the formats and the 31-character inline limit are
// fixed. A fred lives in its caller's storage; only its text handle is
// allocated and freed here. A record cleared to zeros is a valid fred.
#pragma once

#include "platform/cfstring.h"
#include "platform/mactypes.h"
#include "platform/memory.h"

#include <cstdint>

struct atom;

// Who owns the text handle.
enum fredkind : UInt16 {
    fredcopy = 6,     // working copy of a variable: shares its text; release writes it back
    fredowned = 7,    // owned temporary: release frees the text
    fredborrowed = 8, // a container's own text (field, message box): never freed here
    fredreleased = 9,
};

// Which value field is valid.
enum fredformat : SInt16 {
    fredlong = 0,   // integer
    freddouble = 1, // dbl
    fredbool = 2,   // integer 0/1 shown as false/true
    fredfool = 3,   // integer 0/1 shown as up/down
    fredhand = 4,   // text handle
    fredstring = 5, // inline length-prefixed text of at most 31 characters
};

constexpr int fredinlinemax = 31;
// The integer field of a short text kept inline (format 5) where the value
// is a text handle (format 4): the result of a join. It is
// read as that handle is: as a short string without its trailing NULs, and a
// failed conversion to a number gives the error of format 4.
constexpr SInt32 fredinlinehand = 0x71756F74;

struct fred {
    UInt16 kind;
    SInt16 format;
    SInt32 integer;
    double dbl;
    Handle text; // the characters only; a spare buffer while another format is held
    Handle link; // working copies: the handle holding the variable's own fred
    Str31 str;   // inline text: length byte and up to 31 characters
};
static_assert(sizeof(fred) == 56);
static_assert(offsetof(fred, dbl) == 8 && offsetof(fred, text) == 16 &&
              offsetof(fred, link) == 20 && offsetof(fred, str) == 24);

// --- creating and filling --------------------------------------------------
fred* newfred(fred* f, SInt16 kind, UInt16 format, SInt32 size);
void longtofred(SInt32 n, fred* f);
inline void doubletofred(double x, fred* f) {
    f->format = freddouble;
    f->dbl = x;
}
void booltofred(UInt16 b, fred* f);
[[nodiscard]] SInt16 stringtofred(ConstStr255Param s, fred* f);
[[nodiscard]] SInt16 handtofred(Handle h, fred* f);
// Takes over the handle (only for freds owning their text or cleared ones).
SInt16 givehandtofred(Handle h, fred* f);
// Makes the fred an owned temporary holding the text handle h as it is (a
// handle even for a short text); with no handle it reads as the empty text.
void ownhandle(fred* f, Handle h);
// The token's text (at most 255 characters) through stringtofred.
[[nodiscard]] SInt16 atomtofred(const atom* a, const UInt8* script, fred* f);
// Makes the fred an owned temporary with its own copy of its text.
[[nodiscard]] SInt16 copyfred(fred* f);
[[nodiscard]] SInt16 fredtofred(const fred* source, fred* destination);

// --- new owned temporaries: the record is cleared, kind 7, then filled -----
SInt16 longtonewfred(SInt32 n, fred* f);
SInt16 doubletonewfred(double x, fred* f);
SInt16 booltonewfred(UInt16 b, fred* f);
SInt16 fooltonewfred(UInt16 b, fred* f);
SInt16 stringtonewfred(ConstStr255Param s, fred* f);
[[nodiscard]] SInt16 handtonewfred(Handle h, fred* f);
[[nodiscard]] SInt16 textonewfred(const char* s, fred* f);
[[nodiscard]] SInt16 charstonewfred(const void* address, UInt32 count, fred* f);
[[nodiscard]] SInt16 atomtonewfred(const atom* a, const UInt8* script, fred* f);
// A quoted literal without its quotes; 58 when the closing quote is missing.
[[nodiscard]] SInt16 quotetonewfred(const atom* a, const UInt8* script, fred* f);
[[nodiscard]] SInt16 restypetonewfred(UInt32 code, fred* f);
[[nodiscard]] SInt16 cfstrtonewfred(CFStringRef str, fred* f);
[[nodiscard]] SInt16 CFStringtonewfred(CFStringRef str, fred* f);
[[nodiscard]] SInt16 loctonewfred(SInt16 h, SInt16 v, fred* f);
[[nodiscard]] SInt16 doubloctonewfred(double x, double y, fred* f);
[[nodiscard]] SInt16 rectonewfred(const Rect* r, fred* f);
[[nodiscard]] SInt16 quadtonewfred(const Point quad[4], fred* f);
// The vertices of a polygon (its size word, bounds and v,h points) as h,v,...
[[nodiscard]] SInt16 buildpts(Handle polygon, fred* f);
[[nodiscard]] SInt16 buildints(Handle h, fred* f);

// --- releasing ----------------------------------------------------------------
void releasefred(fred* f);
inline void disposfred(fred* f) {
    // A released value, or an owned one without a text handle, has nothing
    // to give back.
    if (f->kind == fredreleased || (f->kind == fredowned && !f->text)) {
        f->kind = fredreleased;
        return;
    }
    releasefred(f);
}
// Frees a variable's own fred: its text handle, then the handle holding it.
void killfred(Handle holder);

// The fred kept in a variable's value handle; null for a handle too small to
// hold one.
inline fred* heldfred(Handle holder) {
    Size size = 0;
    UInt8* p = derefsize(holder, &size);
    return size >= Size(sizeof(fred)) ? reinterpret_cast<fred*>(p) : nullptr;
}

// --- a fred as a text buffer --------------------------------------------------
UInt8* fredaddr(fred* f);
SInt32 getfredsize(fred* f);
[[nodiscard]] SInt16 setfredsize(fred* f, SInt32 size);
[[nodiscard]] SInt16 fredandhand(fred* f, Handle h);
[[nodiscard]] SInt16 fredandfred(fred* a, fred* b);
[[nodiscard]] SInt16 appendcharfred(fred* f, UInt8 c);
// Replaces every occurrence of from by to; answers the number of replacements.
SInt32 replacefred(fred* f, const char* from, const char* to);
// A colon path becomes "/Volumes/" and the path with colons as slashes.
[[nodiscard]] SInt16 hfs2posixfred(fred* f);
