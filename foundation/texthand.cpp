/*
 * Converts, joins and parses text held as length-prefixed strings of at most 255 bytes, as
 * handles, or as platform strings that are turned into Mac Roman. New and growing handles mostly
 * pass through newcheckedhandle() and resizecheckedhandle(), which ask nomemory() first, so a
 * shortage comes back as an error code. Functions that hand out a new handle set the caller's slot
 * to null first and fill it only on success. A pointer from deref() is good only until its handle
 * is resized, so the code fetches it again after a resize. The decimal separator is shared state,
 * looked up once and then used by stringisnumber().
 */
#include "foundation/texthand.h"

#include "foundation/atom.h"
#include "foundation/chartables.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace {

// The two bytes that end a stop handle, a return and a zero. cfstrtonewnullh() uses the second one
// alone.
constexpr UInt8 stop[2] = {13, 0};

// Skips a count of zero, for which the pointers may be null; memmove also allows the two ranges to
// overlap.
void copybytes(void* to, const void* from, std::size_t count) {
    if (count) std::memmove(to, from, count);
}

// Reads a decimal integer as the C library's atoi does, without overflow.
SInt32 readint(const char* p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    std::int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Holding the value at 2^32 keeps a long run of digits from overflowing, while staying
        // outside the SInt32 range so that the clamp below still saturates: 99999999999 gives
        // 2147483647.
        value = std::min<std::int64_t>(value * 10 + (*p++ - '0'), std::int64_t(1) << 32);
    }
    if (negative) value = -value;
    return static_cast<SInt32>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Splits at commas as the C library's token splitter does (runs of commas are
// one separator, empty fields are skipped) and reads up to max fields.
int readfields(const char* s, SInt32* values, int max) {
    int count = 0;
    const char* p = s;
    while (count < max) {
        while (*p == ',') ++p;
        if (!*p) break;
        values[count++] = readint(p);
        while (*p && *p != ',') ++p;
    }
    return count;
}

// Negative until decimalseparator() first asks the locale or setdecimalseparator() stores a
// choice.
int separatorcache = -1;

int localeseparator() {
    int separator = '.';
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", locale_t(nullptr))) {
        const char* radix = nl_langinfo_l(RADIXCHAR, loc);
        // Only a separator of one ASCII byte is taken, since callers compare single bytes;
        // otherwise the point stays.
        if (radix && radix[0] && !(radix[0] & 0x80) && !radix[1]) separator = radix[0];
        freelocale(loc);
    }
    return separator;
}

} // namespace

Handle newcheckedhandle(SInt32 count) {
    if (nomemory(count)) return {};
    return NewHandle(count);
}

// Only the growth is tested against free memory, so shrinking is never refused by nomemory(). On
// failure the caller must not write the new size.
bool resizecheckedhandle(Handle h, SInt32 size) {
    Size old = 0;
    derefsize(h, &old);
    if (size > old && nomemory(size - old)) return false;
    SetHandleSize(h, size);
    return MemError() == noErr;
}

UInt8 decimalseparator() {
    if (separatorcache < 0) separatorcache = localeseparator();
    return static_cast<UInt8>(separatorcache);
}

void setdecimalseparator(UInt8 c) {
    separatorcache = c;
}

// --- length-prefixed strings ----------------------------------------------

void longtostring(SInt32 n, StringPtr s) {
    char digits[12];
    // Negating as unsigned also works for the smallest value, -2147483648, whose magnitude does
    // not fit SInt32.
    std::uint32_t magnitude = n < 0 ? 0u - static_cast<std::uint32_t>(n) : std::uint32_t(n);
    int count = 0;
    // Digits come out last first and are copied back in reverse: -42 is collected as 2, 4. The
    // loop runs at least once, so 0 gives "0".
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int length = 0;
    if (n < 0) s[++length] = '-';
    while (count) s[++length] = static_cast<unsigned char>(digits[--count]);
    s[0] = static_cast<unsigned char>(length);
}

void stringtostring(ConstStr255Param source, StringPtr destination) {
    copybytes(destination, source, std::size_t(source[0]) + 1);
}

StringPtr pstrcpy(StringPtr destination, ConstStr255Param source) {
    stringtostring(source, destination);
    return destination;
}

// Copies only what fits: a destination of 250 bytes takes 5 from a source of 10. The destination
// must have room for the full 256 bytes.
void appendstring(ConstStr255Param source, StringPtr destination) {
    int count = std::min<int>(source[0], 255 - destination[0]);
    copybytes(destination + 1 + destination[0], source + 1, std::size_t(count));
    destination[0] = static_cast<unsigned char>(destination[0] + count);
}

StringPtr pstrcat(StringPtr destination, ConstStr255Param source) {
    appendstring(source, destination);
    return destination;
}

// Text that would pass 255 bytes loses its middle and keeps both ends. With 10 bytes already
// present, room is 242, so 121 bytes from the start, three points and 121 from the end bring the
// length to 255.
void appendtruncatehandtostring(Handle h, StringPtr s) {
    const std::uint8_t* text = deref(h);
    std::int64_t total = text ? GetHandleSize(h) : 0;
    int length = s[0];
    if (length + total <= 255) {
        copybytes(s + 1 + length, text, std::size_t(total));
        s[0] = static_cast<unsigned char>(length + total);
        return;
    }
    if (length >= 252) {
        // No room for the ellipsis: keep what fits of the start of the text.
        copybytes(s + 1 + length, text, std::size_t(255 - length));
        s[0] = 255;
        return;
    }
    int room = 252 - length;
    int head = room / 2;
    int tail = room - head;
    unsigned char* p = s + 1 + length;
    copybytes(p, text, std::size_t(head));
    std::memcpy(p + head, "...", 3);
    // The text is longer than head and tail together here, so the two pieces cannot overlap.
    copybytes(p + head + 3, text + total - tail, std::size_t(tail));
    s[0] = 255;
}

// Cuts the text to 255 bytes first and then drops trailing zeros. A null or empty handle gives an
// empty string.
SInt16 handtostring(Handle h, StringPtr s) {
    const std::uint8_t* text = deref(h);
    int length = text ? std::min<Size>(GetHandleSize(h), 255) : 0;
    while (length > 0 && text[length - 1] == 0) --length;
    copybytes(s + 1, text, std::size_t(length));
    s[0] = static_cast<unsigned char>(length);
    return 0;
}

StringPtr resultstr(SInt16 n) {
    // One buffer serves all calls, so a caller must copy the text if it is to outlast the next
    // one.
    static Str255 buffer;
    GetIndString(buffer, resulttexts, n);
    return buffer;
}

StringPtr upstrsrc(SInt16 n) {
    static Str255 buffer;
    GetIndString(buffer, 1005, n);
    return buffer;
}

// --- text handles -----------------------------------------------------------

SInt16 stringtohand(ConstStr255Param s, Handle h) {
    if (!h) return errnullhandle;
    if (!resizecheckedhandle(h, s[0])) return errnomemory;
    copybytes(deref(h), s + 1, s[0]);
    return 0;
}

// Unlike appendstringtohand(), this refuses a null handle with its own error, returns early for an
// empty string and tests free memory before appending.
SInt16 stringandhand(ConstStr255Param s, Handle h) {
    if (!h) return errnullhandle;
    if (s[0] == 0) return 0;
    if (nomemory(s[0])) return errnomemory;
    return PtrAndHand(s + 1, h, s[0]) == noErr ? 0 : errnomemory;
}

SInt16 appendstringtohand(ConstStr255Param s, Handle h) {
    return PtrAndHand(s + 1, h, s[0]) == noErr ? 0 : errnomemory;
}

SInt16 appendcharhand(Handle h, UInt8 c) {
    return PtrAndHand(&c, h, 1) == noErr ? 0 : errnomemory;
}

// A negative count is treated as 0. Address may be null when nothing is to be copied, which still
// gives a handle, an empty one.
SInt16 ptrtonewh(const void* address, SInt32 count, Handle* out) {
    *out = Handle();
    count = std::max<SInt32>(count, 0);
    Handle h = newcheckedhandle(count);
    if (!h) return errnomemory;
    copybytes(deref(h), address, std::size_t(count));
    *out = h;
    return 0;
}

SInt16 stringtonewh(ConstStr255Param s, Handle* out) {
    return ptrtonewh(s + 1, s[0], out);
}

SInt16 handtonewh(Handle h, Handle* out) {
    const std::uint8_t* text = deref(h);
    return ptrtonewh(text, text ? GetHandleSize(h) : 0, out);
}

SInt16 handtohand(Handle source, Handle destination) {
    if (!destination) return errnullhandle;
    Size size = deref(source) ? GetHandleSize(source) : 0;
    // Resizing and copying onto itself would be needless, so the same handle returns before
    // either. A null source, by contrast, empties the destination.
    if (source == destination) return 0;
    if (!resizecheckedhandle(destination, size)) return errnomemory;
    copybytes(deref(destination), deref(source), std::size_t(size));
    return 0;
}

void stripnullterminator(Handle h) {
    const std::uint8_t* text = deref(h);
    if (!text) return;
    Size size = GetHandleSize(h);
    // A handle holding just one zero byte is left as it is.
    if (size > 1 && text[size - 1] == 0) SetHandleSize(h, size - 1);
}

// Replaces the bytes from start up to, not including, end. Putting 7 bytes over 0 to 5 of an
// 11-byte text leaves a tail of 6, grows the handle to 13 and moves the tail to offset 7.
// Positions outside the text are pulled into range, and an end before start becomes a plain
// insertion at start.
SInt16 doinsert(const void* source, SInt32 count, Handle h, SInt32 start, SInt32 end) {
    Size size = 0;
    if (!derefsize(h, &size)) return errnullhandle;
    count = std::max<SInt32>(count, 0);
    start = std::clamp<SInt32>(start, 0, size);
    end = std::clamp<SInt32>(end, start, size);
    // The source may lie inside the handle, whose bytes the removal moves and
    // which can move when it grows: such a source is copied first.
    const auto* from = static_cast<const std::uint8_t*>(source);
    HandleGuard copy;
    if (count > 0) {
        const auto at = reinterpret_cast<std::uintptr_t>(from);
        // Addresses are compared as integers because ordering pointers into unrelated blocks is
        // not defined by the language.
        const auto base = reinterpret_cast<std::uintptr_t>(derefread(h));
        if (at >= base && at < base + std::uintptr_t(size)) {
            if (ptrtonewh(from, count, copy.out())) return errnomemory;
            from = nullptr;
        }
    }
    if (count == 0) {
        if (start == 0 && end > 0) {
            // Removing the front (the first line of a text, again and again)
            // leaves the rest where it is.
            dropfront(h, end);
        } else if (start < end) {
            std::uint8_t* base = deref(h);
            copybytes(base + start, base + end, std::size_t(size - end));
            SetHandleSize(h, size - (end - start));
        }
        return 0;
    }
    // The handle grows before a byte moves: a text short of memory keeps
    // every byte it had.
    if (nomemory(count)) return errnomemory;
    const Size tail = size - end;
    const Size after = start + Size(count) + tail;
    if (after > size) {
        SetHandleSize(h, after);
        if (MemError() != noErr) return errnomemory;
    }
    std::uint8_t* p = deref(h);
    // The tail must move before the new bytes are written: a replacement longer than the removed
    // part would overwrite it.
    copybytes(p + start + count, p + end, std::size_t(tail));
    // The copy is dereferenced only here, after the resize, so no pointer into it is held while
    // memory may move.
    copybytes(p + start, from ? from : deref(copy.get()), std::size_t(count));
    if (after < size) SetHandleSize(h, after);  // a shrink keeps its block
    return 0;
}

// --- tokens -------------------------------------------------------------------

SInt16 atomtonewh(const atom* a, const UInt8* script, Handle* out) {
    const UInt8* chars;
    SInt32 count = atomchars(a, script, &chars);
    return ptrtonewh(chars, count, out);
}

SInt16 quotetonewh(const atom* a, const UInt8* script, Handle* out) {
    *out = Handle();
    const UInt8* chars;
    SInt32 count = atomchars(a, script, &chars);
    // A lone quote has count 1 and would otherwise pass as both opening and closing. For a token
    // of 5 characters such as "abc" in its quotes, the 3 between them are copied.
    if (count < 2 || chars[count - 1] != '"') return errnoclosequote;
    return ptrtonewh(chars + 1, count - 2, out);
}

// --- stop handles -----------------------------------------------------------

SInt16 stringtonewstoph(ConstStr255Param s, Handle* out) {
    *out = Handle();
    Handle h = newcheckedhandle(s[0] + 2);
    if (!h) return errnomemory;
    std::uint8_t* p = deref(h);
    copybytes(p, s + 1, s[0]);
    std::memcpy(p + s[0], stop, 2);
    *out = h;
    return 0;
}

SInt16 handtonewstoph(Handle h, Handle* out) {
    *out = Handle();
    const std::uint8_t* text = deref(h);
    Size size = text ? GetHandleSize(h) : 0;
    Handle copy = newcheckedhandle(size + 2);
    if (!copy) return errnomemory;
    std::uint8_t* p = deref(copy);
    // Dereferenced again rather than using text, because making the new handle may have moved the
    // source.
    copybytes(p, deref(h), std::size_t(size));
    std::memcpy(p + size, stop, 2);
    *out = copy;
    return 0;
}

// Passes on the memory manager's own code, where the other appending functions translate a failure
// to errnomemory.
OSErr appendstop(Handle h) {
    return PtrAndHand(stop, h, 2);
}

// --- platform strings ------------------------------------------------------

namespace {

// Converts into a new handle of the greatest Mac Roman size plus extra; cuts
// it after the text, keeping keep bytes of the terminator.
SInt16 cfconvert(CFStringRef str, Handle* out, CFIndex extra, int keep) {
    *out = Handle();
    // The greatest size Mac Roman text can take, without a terminator; extra must be at least 1 to
    // make room for it.
    CFIndex room =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(str), kCFStringEncodingMacRoman) +
        extra;
    Handle h = newcheckedhandle(static_cast<SInt32>(room));
    if (!h) return errnomemory;
    char* buffer = reinterpret_cast<char*>(deref(h));
    if (!CFStringGetCString(str, buffer, room, kCFStringEncodingMacRoman)) {
        DisposeHandle(h);
        return errnotmacroman;
    }
    // The length is measured to the first zero byte. With keep 1 the terminator stays in the
    // handle, with 0 it is cut off.
    SetHandleSize(h, static_cast<Size>(std::strlen(buffer)) + keep);
    *out = h;
    return 0;
}

} // namespace

SInt16 cfstrtohand(CFStringRef str, Handle h) {
    // A null string leaves the handle's old text in place and still reports success.
    if (!str || !h) return 0;
    CFIndex room =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(str), kCFStringEncodingMacRoman) + 10;
    if (!resizecheckedhandle(h, static_cast<Size>(room))) return errnomemory;
    char* buffer = reinterpret_cast<char*>(deref(h));
    if (!CFStringGetCString(str, buffer, room, kCFStringEncodingMacRoman)) {
        // The old text has already been overwritten or resized, so a failed conversion leaves the
        // handle empty.
        SetHandleSize(h, 0);
        return errnotmacroman;
    }
    SetHandleSize(h, static_cast<Size>(std::strlen(buffer)));
    return 0;
}

SInt16 cfstrtonewh(CFStringRef str, Handle* out) {
    if (!str) return ptrtonewh(nullptr, 0, out);
    return cfconvert(str, out, 10, 0);
}

SInt16 cfstrtonewnullh(CFStringRef str, Handle* out) {
    // A null string gives a handle with nothing but the terminator, so the result is still a valid
    // empty C string.
    if (!str) return ptrtonewh(stop + 1, 1, out);
    return cfconvert(str, out, 1, 1);
}

CFMutableStringRef CFStringCreateMutableWithCString(CFAllocatorRef alloc, const char* cStr,
                                                    CFStringEncoding encoding) {
    CFStringRef immutable = CFStringCreateWithCString(alloc, cStr, encoding);
    if (!immutable) return nullptr;
    // A capacity of 0 puts no limit on the length. The caller owns the mutable copy; the immutable
    // one is released here.
    CFMutableStringRef result = CFStringCreateMutableCopy(alloc, 0, immutable);
    CFRelease(immutable);
    return result;
}

CFMutableStringRef CFStringCreateMutableWithBytes(CFAllocatorRef alloc, const UInt8* bytes,
                                                  CFIndex count, CFStringEncoding encoding) {
    CFStringRef immutable = CFStringCreateWithBytes(alloc, bytes, count, encoding, false);
    if (!immutable) return nullptr;
    CFMutableStringRef result = CFStringCreateMutableCopy(alloc, 0, immutable);
    CFRelease(immutable);
    return result;
}

// --- tests and parsing ----------------------------------------------------

int textispath(const UInt8* bytes, SInt32 count) {
    if (count <= 0) return 0;
    return std::memchr(bytes, ':', std::size_t(count)) ? 1 : 0;
}

int cstringispath(const char* s) {
    return std::strchr(s, ':') ? 1 : 0;
}

// Answers 1 for a whole number, 2 for one with a single separator and 0 for anything else. Outer
// spaces are ignored: " -3.5 " gives 2, while "-", "." and "1.2.3" give 0. The point is accepted
// besides the locale's separator.
SInt16 stringisnumber(ConstStr255Param s) {
    int first = 1;
    int last = s[0]; // inclusive
    while (last >= first && s[last] == ' ') --last;
    while (first <= last && s[first] == ' ') ++first;
    if (first > last) return 0;
    if (s[first] == '-') ++first;
    if (first > last) return 0;
    UInt8 separator = decimalseparator();
    auto isseparator = [separator](UInt8 c) { return c == '.' || c == separator; };
    if (first == last && isseparator(s[first])) return 0;
    int separators = 0;
    for (int i = first; i <= last; ++i) {
        if (isseparator(s[i]))
            ++separators;
        else if (s[i] < '0' || s[i] > '9')
            return 0;
    }
    return separators < 2 ? static_cast<SInt16>(1 + separators) : 0;
}

SInt16 stringtobool(ConstStr255Param s, UInt16* out) {
    auto is = [s](const char* word, int length) {
        if (s[0] != length) return false;
        // Only the text is folded to lower case, so the words passed in must be lower case
        // already.
        for (int i = 0; i < length; ++i)
            if (lowertable[s[1 + i]] != static_cast<UInt8>(word[i])) return false;
        return true;
    };
    if (is("true", 4)) {
        *out = 1;
        return 0;
    }
    if (is("false", 5)) {
        *out = 0;
        return 0;
    }
    // The caller's value is left untouched when neither word matches.
    return errnotboolean;
}

int textorect(const char* s, Rect* r) {
    *r = Rect{};
    // Seven characters is the shortest possible form, "0,0,0,0". The order in the text is left,
    // top, right, bottom, which is not the order of the fields in a Rect.
    if (std::strlen(s) < 7) return 0;
    SInt32 v[4];
    if (readfields(s, v, 4) < 4) return 0;
    r->left = static_cast<SInt16>(v[0]);
    r->top = static_cast<SInt16>(v[1]);
    r->right = static_cast<SInt16>(v[2]);
    r->bottom = static_cast<SInt16>(v[3]);
    return 1;
}

int textopoint(const char* s, Point* p) {
    *p = Point{};
    if (std::strlen(s) < 3) return 0;
    SInt32 v[2];
    if (readfields(s, v, 2) < 2) return 0;
    p->h = static_cast<SInt16>(v[0]);
    p->v = static_cast<SInt16>(v[1]);
    return 1;
}

// Knows only %d and %ld, and both store an SInt32, so the arguments must point to that type.
// Answers how many values were stored, or -1 at another conversion: "12,34" read with "%d,%d"
// gives 2, "12;34" gives 1.
int Sscanf(const char* source, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int count = 0;
    const char* s = source;
    for (const char* f = format; *f;) {
        if (*f == '%') {
            const char* conversion = f + 1;
            if (*conversion == 'l') ++conversion;
            if (*conversion != 'd') {
                count = -1;
                break;
            }
            f = conversion + 1;
            const char* p = s;
            while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
            const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
            // Tested before the argument is fetched, so a missing number leaves its variable
            // unchanged.
            if (*digits < '0' || *digits > '9') break;
            *va_arg(args, SInt32*) = readint(p);
            ++count;
            s = digits;
            while (*s >= '0' && *s <= '9') ++s;
        } else if (static_cast<UInt8>(*f) <= 32) {
            ++f;
            while (*s && static_cast<UInt8>(*s) <= 32) ++s;
            // The source ending at white space stops the scan, even if the format goes on.
            if (!*s) break;
        } else {
            if (*s != *f) break;
            ++s;
            ++f;
        }
    }
    va_end(args);
    return count;
}

int bytesperchar(UInt32 format) {
    switch (format) {
    case 0:
    case 4:
    case 5:
        return 2;
    case 3:
    case 6:
    case 7:
        return 4;
    // Takes in 1, 2 and every value above 7.
    default:
        return 1;
    }
}

void fixtext(Handle style) {
    const std::uint8_t* p = deref(style);
    if (!p) return;
    Size size = GetHandleSize(style);
    // The fields are found from the end, so a record of 14 to 16 bytes may have up to 2 bytes in
    // front of them.
    if (size > 16 || size < 14) return;
    // Tail: alignment, line height, font, size, style, colour.
    SInt16 words[5];
    // Copied out because the tail may start at an odd address. The first five 16-bit values are
    // taken and the 4 colour bytes left; only font, size and style are then applied.
    std::memcpy(words, p + size - 14, sizeof words);
    TextFont(words[2]);
    TextSize(words[3]);
    TextFace(words[4]);
}
