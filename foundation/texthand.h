// Text and handle primitives: moving Mac Roman text between length-prefixed
// strings (at most 255 characters), text handles (size = text length, no
// terminator), stop handles (text, a return and a NUL: the tokenizer's input),
// C strings and platform strings.
//
// Results are 0 or an error number (foundation/errors.h). Routines that create
// a handle take the address of the caller's handle variable, set it to null
// first and leave it null on every failure.
#pragma once

#include "foundation/atom.h"
#include "platform/cfstring.h"
#include "platform/mactypes.h"

#include <cstdint>

// --- allocation behind the memory check ----------------------------------
// A new handle of count bytes, or null when the memory check or the
// allocator refuses.
Handle newcheckedhandle(SInt32 count);
// Resizes an existing handle, asking the memory check about the growth first;
// false when refused (the handle is then unchanged).
bool resizecheckedhandle(Handle h, SInt32 size);

// --- length-prefixed strings --------------------------------------------
void longtostring(SInt32 n, StringPtr s);
void stringtostring(ConstStr255Param source, StringPtr destination);
StringPtr pstrcpy(StringPtr destination, ConstStr255Param source);
// Appends what fits of the source (the destination stays at most 255).
void appendstring(ConstStr255Param source, StringPtr destination);
StringPtr pstrcat(StringPtr destination, ConstStr255Param source);
// Appends a handle's text; a text that does not fit loses its middle, which
// becomes "..." (the string is then exactly 255 long).
void appendtruncatehandtostring(Handle h, StringPtr s);
// The first 255 bytes of the handle less trailing NULs; null gives "". Always 0.
SInt16 handtostring(Handle h, StringPtr s);
// Item n of the result texts (string list 1007) and of list 1005, each in its
// own static buffer that the next call overwrites; "" for a missing item.
StringPtr resultstr(SInt16 n);
StringPtr upstrsrc(SInt16 n);

// --- text handles --------------------------------------------------------
[[nodiscard]] SInt16 stringtohand(ConstStr255Param s, Handle h);
[[nodiscard]] SInt16 stringandhand(ConstStr255Param s, Handle h);
[[nodiscard]] SInt16 appendstringtohand(ConstStr255Param s, Handle h);
[[nodiscard]] SInt16 appendcharhand(Handle h, UInt8 c);
[[nodiscard]] SInt16 stringtonewh(ConstStr255Param s, Handle* out);
[[nodiscard]] SInt16 handtonewh(Handle h, Handle* out);
[[nodiscard]] SInt16 handtohand(Handle source, Handle destination);
[[nodiscard]] SInt16 ptrtonewh(const void* address, SInt32 count, Handle* out);
void stripnullterminator(Handle h);
// Replaces bytes [start, end) of the handle by count bytes of the source.
// Offsets outside the text are brought inside it. 0, or errnomemory with the
// handle's bytes as they were.
[[nodiscard]] SInt16 doinsert(const void* source, SInt32 count, Handle h, SInt32 start, SInt32 end);

// --- tokens ----------------------------------------------------------------
// The characters of a token: its cached string when the atom has one, else
// its length in bytes of the script text at its offset. Answers the count.
inline SInt32 atomchars(const atom* a, const UInt8* script, const UInt8** chars) {
    if (a->string) {
        *chars = a->string + 1;
        return a->string[0];
    }
    *chars = script + a->offset;
    return a->length;
}
[[nodiscard]] SInt16 atomtonewh(const atom* a, const UInt8* script, Handle* out);
// A quoted literal without its quotes; 58 when the closing quote is missing.
[[nodiscard]] SInt16 quotetonewh(const atom* a, const UInt8* script, Handle* out);

// --- stop handles --------------------------------------------------------
[[nodiscard]] SInt16 stringtonewstoph(ConstStr255Param s, Handle* out);
[[nodiscard]] SInt16 handtonewstoph(Handle h, Handle* out);
[[nodiscard]] OSErr appendstop(Handle h);

// --- platform strings (Mac Roman) ----------------------------------------
[[nodiscard]] SInt16 cfstrtohand(CFStringRef str, Handle h);
[[nodiscard]] SInt16 cfstrtonewh(CFStringRef str, Handle* out);
[[nodiscard]] SInt16 cfstrtonewnullh(CFStringRef str, Handle* out);
CFMutableStringRef CFStringCreateMutableWithCString(CFAllocatorRef alloc, const char* cStr,
                                                    CFStringEncoding encoding);
CFMutableStringRef CFStringCreateMutableWithBytes(CFAllocatorRef alloc, const UInt8* bytes,
                                                  CFIndex count, CFStringEncoding encoding);

// --- tests and parsing ---------------------------------------------------
int textispath(const UInt8* bytes, SInt32 count);
int cstringispath(const char* s);
// 0 not a number, 1 an integer, 2 a number with one decimal separator.
SInt16 stringisnumber(ConstStr255Param s);
// "true" 1, "false" 0 (case of A-Z ignored); anything else error 15.
[[nodiscard]] SInt16 stringtobool(ConstStr255Param s, UInt16* out);
// "left,top,right,bottom" and "h,v"; 1 on success, else 0 and a zero result.
int textorect(const char* s, Rect* r);
int textopoint(const char* s, Point* p);
// A small scanner of "%d"/"%ld" (into SInt32*), blanks and literal characters;
// answers the number of values stored, or -1 for another conversion.
int Sscanf(const char* source, const char* format, ...);
int bytesperchar(UInt32 format);
// Sets the current port's font, size and face from the tail of a short packed text.
void fixtext(Handle style);

// The system's decimal separator, read from the locale on first use and kept;
// the full stop is always accepted besides it.
UInt8 decimalseparator();
// Replaces the kept separator (tests, and hosts that know better).
void setdecimalseparator(UInt8 c);
