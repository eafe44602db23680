/*
 * Implements reference-counted string and byte-data objects and the conversion between text and
 * its encoded bytes. A string holds UTF-16 code units, so lengths, indexes, ranges and limits
 * count units, not characters or bytes. Encoded bytes enter through decode, which gives the whole
 * text or nothing, and leave through encode, which stops at the first unit it cannot write and
 * returns how many it got through, so callers compare that count with what they asked for. Both
 * directions share the one-byte tables that onebytetable builds on first use and keeps. The Create
 * calls hand the caller a new object to release.
 */
#include "platform/cfstring.h"

#include "platform/cfobject.h"
#include "platform/textutils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

CFObjectBase* base(CFTypeRef object) { return cfbase(object); }

bool hostislittle() {
    return std::endian::native == std::endian::little;
}

// A high surrogate opens a pair and a low one closes it; the two ranges do not overlap, so one
// unit is enough to tell which half it is.
bool ishigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool islow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Expects a code point no higher than U+10FFFF, which decodeutf8 checks before calling. Above
// U+FFFF the value is split into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top bits
// 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
void appendcodepoint(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<std::u16string> decodeutf8(const UInt8* p, CFIndex n) {
    std::u16string out;
    out.reserve(static_cast<std::size_t>(n));
    CFIndex i = 0;
    while (i < n) {
        UInt8 b = p[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // The lead byte sets three things: how many continuation bytes follow, the first bits of
        // the character, and the smallest value that really needs this length.
        int extra;
        char32_t c;
        char32_t least;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, least = 0x10000;
        } else {
            // Reached by a continuation byte standing where a character should start (0x80 to
            // 0xBF) and by 0xF8 and above.
            return std::nullopt;
        }
        // i + extra is the index of the last byte of the sequence, so this must come before the
        // loop reads p[i + k]. E2 82 at the end of the input has extra 2 but only one byte after
        // the lead, and is refused.
        if (i + extra >= n) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            UInt8 cont = p[i + k];
            if ((cont & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (cont & 0x3F);
        }
        // The test against least is what refuses overlong forms: C0 80 decodes to 0, below the
        // 0x80 that a two-byte form must reach.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        appendcodepoint(out, c);
        i += extra + 1;
    }
    return out;
}

// Units are copied as they stand, without checking that surrogates pair up. A byte order mark is
// consumed, and overrides little, only when bomallowed is set; otherwise it stays in the text as
// U+FEFF.
std::optional<std::u16string> decodeutf16(const UInt8* p, CFIndex n, bool little, bool bomallowed) {
    if (n % 2) return std::nullopt;
    CFIndex i = 0;
    if (bomallowed && n >= 2) {
        if (p[0] == 0xFE && p[1] == 0xFF)
            little = false, i = 2;
        else if (p[0] == 0xFF && p[1] == 0xFE)
            little = true, i = 2;
    }
    std::u16string out;
    out.reserve(static_cast<std::size_t>((n - i) / 2));
    for (; i < n; i += 2)
        out.push_back(little ? static_cast<char16_t>(p[i] | (p[i + 1] << 8))
                             : static_cast<char16_t>((p[i] << 8) | p[i + 1]));
    return out;
}

// The one-byte encodings other than Mac Roman: a table of the character of
// each byte (0xFFFF where the byte has none), made once from the system's
// character maps, or given here for the one the system lacks.
using bytetable = std::array<char16_t, 256>;

// NeXTSTEP Latin: ASCII below 0x80; 0xFE and 0xFF have no character.
constexpr char16_t nextsteplatinhigh[128] = {
    0x00A0, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C7, // 0x80
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D9, // 0x90
    0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00B5, 0x00D7, 0x00F7,
    0x00A9, 0x00A1, 0x00A2, 0x00A3, 0x2044, 0x00A5, 0x0192, 0x00A7, // 0xA0
    0x00A4, 0x2019, 0x201C, 0x00AB, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x00AE, 0x2013, 0x2020, 0x2021, 0x00B7, 0x00A6, 0x00B6, 0x2022, // 0xB0
    0x201A, 0x201E, 0x201D, 0x00BB, 0x2026, 0x2030, 0x00AC, 0x00BF,
    0x00B9, 0x0060, 0x00B4, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, // 0xC0
    0x00A8, 0x00B2, 0x02DA, 0x00B8, 0x00B3, 0x02DD, 0x02DB, 0x02C7,
    0x2014, 0x00B1, 0x00BC, 0x00BD, 0x00BE, 0x00E0, 0x00E1, 0x00E2, // 0xD0
    0x00E3, 0x00E4, 0x00E5, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00C6, 0x00ED, 0x00AA, 0x00EE, 0x00EF, 0x00F0, 0x00F1, // 0xE0
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00F2, 0x00F3, 0x00F4, 0x00F5,
    0x00F6, 0x00E6, 0x00F9, 0x00FA, 0x00FB, 0x0131, 0x00FC, 0x00FD, // 0xF0
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x00FF, 0xFFFF, 0xFFFF,
};

// Returns null for an encoding that has no table here, which knownencoding relies on to tell
// supported encodings from others. The pointer stays good for the life of the process, since
// tables are not removed or rebuilt.
const bytetable* onebytetable(CFStringEncoding encoding) {
    if (encoding == kCFStringEncodingNextStepLatin) {
        static const bytetable nextstep = [] {
            bytetable t{};
            for (int b = 0; b < 0x80; ++b) t[std::size_t(b)] = char16_t(b);
            for (int b = 0; b < 0x80; ++b) t[std::size_t(0x80 + b)] = nextsteplatinhigh[b];
            return t;
        }();
        return &nextstep;
    }
    const char* name = nullptr;
    switch (encoding) {
    case kCFStringEncodingMacCyrillic:
        name = "MAC-CYRILLIC";
        break;
    case kCFStringEncodingMacCentralEurRoman:
        name = "MAC-CENTRALEUROPE";
        break;
    case kCFStringEncodingWindowsLatin2:
        name = "CP1250";
        break;
    case kCFStringEncodingWindowsCyrillic:
        name = "CP1251";
        break;
    case kCFStringEncodingWindowsBalticRim:
        name = "CP1257";
        break;
    default:
        return nullptr;
    }
    // The map owns each table through a pointer, so adding another encoding does not move the
    // tables already handed out.
    static std::map<CFStringEncoding, std::unique_ptr<bytetable>> tables;
    auto& slot = tables[encoding];
    if (slot) return slot.get();
    iconv_t cd = iconv_open("UTF-16LE", name);
    // The slot stays empty on this path, so the encoding counts as unknown for this call and the
    // next call tries iconv again.
    if (cd == iconv_t(-1)) return nullptr;
    auto table = std::make_unique<bytetable>();
    for (int b = 0; b < 256; ++b) {
        char in[1] = {char(b)}, out[4] = {};
        char* ip = in;
        char* op = out;
        size_t il = 1, ol = sizeof out;
        // Puts the converter back in its initial state, so that a byte that failed to convert
        // cannot affect the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // A byte counts only if it gives exactly one UTF-16 unit, that is if 2 of the 4 output
        // bytes are left over. Anything else is entered as 0xFFFF, the mark for a byte without a
        // character.
        const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == sizeof out - 2;
        (*table)[std::size_t(b)] =
            ok ? char16_t(UInt8(out[0]) | UInt8(out[1]) << 8) : char16_t(0xFFFF);
    }
    iconv_close(cd);
    slot = std::move(table);
    return slot.get();
}

// Turns bytes into UTF-16, or gives no value if the encoding is unknown or any part of the input
// is invalid; partial text is not returned. Zero bytes are valid even with a null pointer and give
// an empty text. The external flag matters only for UTF-8, where it allows a leading byte order
// mark to be dropped.
std::optional<std::u16string> decode(const UInt8* p, CFIndex n, CFStringEncoding encoding,
                                     bool external) {
    if (n < 0 || (n > 0 && !p)) return std::nullopt;
    std::u16string out;
    switch (encoding) {
    case kCFStringEncodingMacRoman:
        out.resize(static_cast<std::size_t>(n));
        for (CFIndex i = 0; i < n; ++i) out[i] = MacRomanToUnicode(p[i]);
        return out;
    case kCFStringEncodingASCII:
        for (CFIndex i = 0; i < n; ++i)
            if (p[i] >= 0x80) return std::nullopt;
        return std::u16string(p, p + n);
    case kCFStringEncodingISOLatin1:
        // Latin-1 bytes have the same values as the first 256 Unicode characters, so widening each
        // byte is the whole conversion.
        return std::u16string(p, p + n);
    case kCFStringEncodingUTF8:
        if (external && n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3, n -= 3;
        return decodeutf8(p, n);
    case kCFStringEncodingUnicode:
        // Without a byte order mark the bytes are taken in the host's order. The two encodings
        // below fix the order by name and keep a mark as text.
        return decodeutf16(p, n, hostislittle(), true);
    case kCFStringEncodingUTF16BE:
        return decodeutf16(p, n, false, false);
    case kCFStringEncodingUTF16LE:
        return decodeutf16(p, n, true, false);
    default:
        if (const bytetable* t = onebytetable(encoding)) {
            out.resize(static_cast<std::size_t>(n));
            for (CFIndex i = 0; i < n; ++i) {
                out[i] = (*t)[p[i]];
                // 0xFFFF marks a byte with no character in this encoding; one such byte fails the
                // whole text.
                if (out[i] == 0xFFFF) return std::nullopt;
            }
            return out;
        }
        return std::nullopt;
    }
}

// Callers of encode must ask this first: encode does not report an unknown encoding, it merely
// finds no byte for any unit and would fill the output with the loss byte if one was given. For a
// table encoding the first call may build the table.
bool knownencoding(CFStringEncoding encoding) {
    switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingUTF8:
    case kCFStringEncodingUnicode:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
        return true;
    default:
        return onebytetable(encoding) != nullptr;
    }
}

// Encodes units [from, to) of the text; appends bytes to out while they fit in
// max (max < 0: no limit). Returns the number of units converted.
CFIndex encode(const std::u16string& text, CFIndex from, CFIndex to, CFStringEncoding encoding,
               UInt8 lossbyte, bool external, std::vector<UInt8>& out, CFIndex max) {
    // Tested before each write, so that output ends on a whole unit or character and never part of
    // one. With max 1, U+00E9 in UTF-8 (C3 A9) is not written at all and 0 units are reported.
    auto fits = [&](std::size_t more) { return max < 0 || CFIndex(out.size() + more) <= max; };
    bool utf16 = encoding == kCFStringEncodingUnicode || encoding == kCFStringEncodingUTF16BE ||
                 encoding == kCFStringEncodingUTF16LE;
    bool little = encoding == kCFStringEncodingUTF16LE ||
                  (encoding == kCFStringEncodingUnicode && hostislittle());
    auto put16 = [&](char16_t u) {
        if (little)
            out.insert(out.end(), {UInt8(u & 0xFF), UInt8(u >> 8)});
        else
            out.insert(out.end(), {UInt8(u >> 8), UInt8(u & 0xFF)});
    };
    // The mark goes out in the host's order, as the text after it does, and is not part of the
    // returned unit count. The encodings with a named byte order, and UTF-8, get no mark.
    if (utf16 && external && encoding == kCFStringEncodingUnicode) {
        if (!fits(2)) return 0;
        put16(0xFEFF);
    }
    CFIndex i = from;
    while (i < to) {
        char16_t u = text[static_cast<std::size_t>(i)];
        if (utf16) {
            if (!fits(2)) break;
            put16(u);
            ++i;
            continue;
        }
        int single = -1; // the byte of a one-byte encoding, -1 when missing
        switch (encoding) {
        case kCFStringEncodingMacRoman: {
            UInt8 byte;
            single = UnicodeToMacRoman(u, &byte) ? byte : -1;
            break;
        }
        case kCFStringEncodingASCII:
            single = u < 0x80 ? u : -1;
            break;
        case kCFStringEncodingISOLatin1:
            single = u < 0x100 ? u : -1;
            break;
        default:
            if (const bytetable* t = onebytetable(encoding)) {
                // The table is searched backwards, from character to byte; if two bytes share a
                // character, the lower byte is written. U+FFFF has to be excluded because it would
                // match the entries that mean "no character".
                const auto at = std::find(t->begin(), t->end(), u);
                single = at == t->end() || u == 0xFFFF ? -1 : int(at - t->begin());
            }
            break;
        }
        if (encoding != kCFStringEncodingUTF8) {
            if (single < 0) {
                // A loss byte of 0 means that no substitute is allowed, so conversion ends here
                // and the returned count falls short of the range.
                if (!lossbyte) break;
                single = lossbyte;
            }
            if (!fits(1)) break;
            out.push_back(static_cast<UInt8>(single));
            ++i;
            continue;
        }
        // UTF-8: a surrogate pair is one character of four bytes.
        char32_t c = u;
        CFIndex units = 1;
        // The low half must also lie inside the range. If the range ends between the halves, the
        // high one is treated as unpaired even though its partner follows in the text.
        if (ishigh(u) && i + 1 < to && islow(text[static_cast<std::size_t>(i + 1)])) {
            c = 0x10000 + ((char32_t(u) - 0xD800) << 10) +
                (char32_t(text[static_cast<std::size_t>(i + 1)]) - 0xDC00);
            units = 2;
        } else if (ishigh(u) || islow(u)) {
            // An unpaired surrogate has no valid UTF-8 form, so it is replaced by the loss byte,
            // or ends the conversion if there is none or no room for it.
            if (!lossbyte || !fits(1)) break;
            out.push_back(lossbyte);
            ++i;
            continue;
        }
        UInt8 buf[4];
        int len;
        // Each length carries six bits in every byte after the first. U+1F600 takes the last
        // branch and becomes F0 9F 98 80.
        if (c < 0x80) {
            buf[0] = UInt8(c), len = 1;
        } else if (c < 0x800) {
            buf[0] = UInt8(0xC0 | (c >> 6)), buf[1] = UInt8(0x80 | (c & 0x3F)), len = 2;
        } else if (c < 0x10000) {
            buf[0] = UInt8(0xE0 | (c >> 12)), buf[1] = UInt8(0x80 | ((c >> 6) & 0x3F));
            buf[2] = UInt8(0x80 | (c & 0x3F)), len = 3;
        } else {
            buf[0] = UInt8(0xF0 | (c >> 18)), buf[1] = UInt8(0x80 | ((c >> 12) & 0x3F));
            buf[2] = UInt8(0x80 | ((c >> 6) & 0x3F)), buf[3] = UInt8(0x80 | (c & 0x3F)), len = 4;
        }
        if (!fits(static_cast<std::size_t>(len))) break;
        out.insert(out.end(), buf, buf + len);
        // Moves past both halves of a pair, so a four-byte character counts as two units in the
        // result.
        i += units;
    }
    return i - from;
}

CFStringObject* newstring(std::u16string text) {
    auto* s = new CFStringObject;
    s->text = std::move(text);
    return s;
}

// Appends as much as the limit allows and silently drops the rest; a maxlength of 0 means no
// limit. With maxlength 5 and 3 units present, appending 4 adds only 2.
void appendlimited(CFStringObject* s, const char16_t* chars, CFIndex count) {
    if (!s || count <= 0) return;
    if (s->maxlength > 0) {
        CFIndex room = s->maxlength - static_cast<CFIndex>(s->text.size());
        count = std::min(count, std::max<CFIndex>(room, 0));
    }
    s->text.append(chars, static_cast<std::size_t>(count));
}

} // namespace

// Null is passed through, and the object itself is returned so that the call can be used inside an
// expression. Each retain needs a matching CFRelease.
CFTypeRef CFRetain(CFTypeRef object) {
    if (object) ++base(object)->retaincount;
    return object;
}

void CFRelease(CFTypeRef object) {
    cfreleaseobject(base(object));
}

CFIndex CFGetRetainCount(CFTypeRef object) {
    return object ? base(object)->retaincount : 0;
}

// Objects of different kinds are never equal. Strings compare unit by unit, so a precomposed
// letter differs from the same letter written with a combining mark; a string's length limit plays
// no part. Kinds other than string and data go to cfscalarequal.
bool CFEqual(CFTypeRef a, CFTypeRef b) {
    if (a == b) return true;
    if (!a || !b || base(a)->kind != base(b)->kind) return false;
    if (base(a)->kind == CFObjectBase::string)
        return static_cast<CFStringRef>(a)->text == static_cast<CFStringRef>(b)->text;
    if (base(a)->kind == CFObjectBase::data)
        return static_cast<CFDataRef>(a)->bytes == static_cast<CFDataRef>(b)->bytes;
    return cfscalarequal(base(a), base(b));
}

// Returns null when the bytes are not valid in the encoding or the encoding is unknown, so the
// result needs checking before use.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
    auto text = decode(bytes, numBytes, encoding, isExternalRepresentation != 0);
    return text ? newstring(std::move(*text)) : nullptr;
}

// The length comes from strlen, so the text ends at the first zero byte. That rules out UTF-16
// input with ASCII characters in it, where every other byte is zero; CFStringCreateWithBytes takes
// an explicit length for that.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding) {
    if (!cStr) return nullptr;
    return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr),
                                   static_cast<CFIndex>(std::strlen(cStr)), encoding, false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
    if (numChars < 0 || (numChars > 0 && !chars)) return nullptr;
    return newstring(std::u16string(chars, chars + numChars));
}

// Makes a separate object instead of retaining the old one, so later appends to a mutable source
// do not show in the copy. Only the text is taken over, not a length limit.
CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str) {
    return str ? newstring(str->text) : nullptr;
}

CFIndex CFStringGetLength(CFStringRef str) {
    return str ? static_cast<CFIndex>(str->text.size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex index) {
    if (!str || index < 0 || index >= CFIndex(str->text.size())) return 0;
    return str->text[static_cast<std::size_t>(index)];
}

// Copies the whole range or nothing: if it runs outside the text, the buffer is left as it was.
// The caller must provide room for range.length units; no terminator is added.
void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer) {
    if (!str || !buffer || range.location < 0 || range.length <= 0 ||
        range.location + range.length > CFIndex(str->text.size()))
        return;
    std::copy_n(str->text.begin() + range.location, range.length, buffer);
}

// Returns the number of units converted, while usedBufLen receives the number of bytes. With a
// null buffer nothing is stored and maxBufLen is ignored, so a first call can measure the size for
// a second one. A result below range.length means that the buffer was full or a unit had no form
// in the encoding.
CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen) {
    // Set before the checks, so that a refused call also reports 0 bytes.
    if (usedBufLen) *usedBufLen = 0;
    if (!str || !knownencoding(encoding) || range.location < 0 || range.length < 0 ||
        range.location + range.length > CFIndex(str->text.size()))
        return 0;
    std::vector<UInt8> out;
    CFIndex converted =
        encode(str->text, range.location, range.location + range.length, encoding, lossByte,
               isExternalRepresentation != 0, out, buffer ? maxBufLen : -1);
    if (buffer && !out.empty()) std::memcpy(buffer, out.data(), out.size());
    if (usedBufLen) *usedBufLen = static_cast<CFIndex>(out.size());
    return converted;
}

// Succeeds only if the whole text fits and every unit can be written, since no loss byte is
// passed. Otherwise a usable buffer is left holding an empty string, not a shortened one.
Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
    if (!buffer || bufferSize <= 0) return false;
    buffer[0] = 0;
    if (!str || !knownencoding(encoding)) return false;
    std::vector<UInt8> out;
    CFIndex length = static_cast<CFIndex>(str->text.size());
    // One byte is held back for the terminator: "abc" needs a bufferSize of 4.
    if (encode(str->text, 0, length, encoding, 0, false, out, bufferSize - 1) != length)
        return false;
    if (!out.empty()) std::memcpy(buffer, out.data(), out.size());
    buffer[out.size()] = 0;
    return true;
}

// An upper bound in bytes for a length in units, or -1 for an unknown encoding. The byte order
// mark of an external representation is not included.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1:
        return length;
    case kCFStringEncodingUTF8:
        // Three bytes is the most a single unit can need; a surrogate pair takes four bytes for
        // two units, well within the six allowed.
        return length * 3;
    case kCFStringEncodingUnicode:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
        return length * 2;
    default:
        return onebytetable(encoding) ? length : -1;
    }
}

// Orders by the numeric value of the units, with null treated as empty; the options have no
// effect. Characters above U+FFFF therefore sort by their surrogates: U+1F600 starts with 0xD83D
// and comes before U+FF5E.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags) {
    const std::u16string empty;
    int c = (a ? a->text : empty).compare(b ? b->text : empty);
    return c < 0 ? kCFCompareLessThan : c > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex maxLength) {
    CFStringObject* s = newstring({});
    // A negative limit is stored as 0, which appendlimited reads as no limit.
    s->maxlength = std::max<CFIndex>(maxLength, 0);
    return s;
}

// Goes through appendlimited, so a source longer than maxLength is cut to fit. A null source gives
// an empty string, whereas CFStringCreateCopy returns null for it.
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                             CFStringRef str) {
    CFMutableStringRef s = CFStringCreateMutable(alloc, maxLength);
    if (str) appendlimited(s, str->text.data(), static_cast<CFIndex>(str->text.size()));
    return s;
}

void CFStringAppend(CFMutableStringRef str, CFStringRef appended) {
    if (!appended) return;
    std::u16string copy = appended->text; // the string may be appended to itself
    appendlimited(str, copy.data(), static_cast<CFIndex>(copy.size()));
}

void CFStringAppendCharacters(CFMutableStringRef str, const UniChar* chars, CFIndex numChars) {
    if (!chars || numChars <= 0) return;
    // The copy keeps the source apart from the storage of str, which may move as it grows.
    std::u16string copy(chars, chars + numChars);
    appendlimited(str, copy.data(), numChars);
}

// Bytes that do not decode leave the string unchanged; there is no result to tell the caller so.
void CFStringAppendCString(CFMutableStringRef str, const char* cStr, CFStringEncoding encoding) {
    if (!cStr) return;
    auto text = decode(reinterpret_cast<const UInt8*>(cStr),
                       static_cast<CFIndex>(std::strlen(cStr)), encoding, false);
    if (text) appendlimited(str, text->data(), static_cast<CFIndex>(text->size()));
}

// Returns the encoded text as data, with a byte order mark for kCFStringEncodingUnicode. If
// lossByte is 0, a single unit that cannot be encoded makes the whole call return null.
CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef, CFStringRef str,
                                               CFStringEncoding encoding, UInt8 lossByte) {
    if (!str || !knownencoding(encoding)) return nullptr;
    auto* d = new CFDataObject;
    CFIndex length = static_cast<CFIndex>(str->text.size());
    if (encode(str->text, 0, length, encoding, lossByte, true, d->bytes, -1) != length) {
        // The object has not been handed to anyone yet, so it can be deleted directly without
        // going through CFRelease.
        delete d;
        return nullptr;
    }
    return d;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    if (length < 0 || (length > 0 && !bytes)) return nullptr;
    auto* d = new CFDataObject;
    d->bytes.assign(bytes, bytes + length);
    return d;
}

// The capacity only reserves memory ahead of time; unlike the limit of a mutable string, it does
// not stop the data from growing past it.
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity) {
    auto* d = new CFDataObject;
    if (capacity > 0) d->bytes.reserve(static_cast<std::size_t>(capacity));
    return d;
}

CFIndex CFDataGetLength(CFDataRef data) {
    return data ? CFIndex(data->bytes.size()) : 0;
}

// Empty data gives null, just as null data does, so use CFDataGetLength to learn the size. The
// pointer belongs to the object and may become invalid when bytes are appended.
const UInt8* CFDataGetBytePtr(CFDataRef data) {
    return data && !data->bytes.empty() ? data->bytes.data() : nullptr;
}

void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length) {
    if (!data || !bytes || length <= 0) return;
    data->bytes.insert(data->bytes.end(), bytes, bytes + length);
}
