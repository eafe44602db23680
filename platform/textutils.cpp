// Text utilities: the Mac Roman table and everything derived from it.
#include "platform/textutils.h"

#include "platform/clock.h"
#include "platform/datetexts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Unicode of the bytes 0x80-0xFF. 0xC6 and 0xF0 follow the host's converter
// (Greek capital delta, a private-use character); the other common forms of
// those characters are accepted on the way in (see aliases below).
constexpr char16_t hightable[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x0394, 0x00AB, // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, // E8
    0xE01E, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, // F8
};

// Other Unicode characters that mean a Mac Roman byte.
struct Alias {
    // Must stay below 0x10000, because Reverse narrows it to char16_t when it builds the lookup.
    char32_t unicode;
    UInt8 byte;
};
// These count only on the way in. MacRomanToUnicode reads hightable alone, so U+2126 becomes 0xBD
// and comes back as U+03A9. None of these characters may also stand in hightable, or the reverse
// lookup would hold two entries for one key.
constexpr Alias aliases[] = {
    {0x2206, 0xC6}, // increment, the usual form of 0xC6
    {0xF8FF, 0xF0}, // the private-use form of 0xF0 other systems use
    {0x2126, 0xBD}, // ohm sign
    {0x03BC, 0xB5}, // Greek small mu
    {0x00A4, 0xDB}, // currency sign, the older meaning of 0xDB
};

// Accented letters as a base letter and a combining mark, for composing
// decomposed input and for stripping diacritics.
struct Composition {
    char16_t composed;
    char base;
    char16_t mark;
};
// compose reads a row from base and mark to the composed letter, Tables from the composed letter
// to its base, so one new row changes both input conversion and diacritic stripping.
constexpr Composition compositions[] = {
    {0x00C0, 'A', 0x0300}, {0x00C1, 'A', 0x0301}, {0x00C2, 'A', 0x0302}, {0x00C3, 'A', 0x0303},
    {0x00C4, 'A', 0x0308}, {0x00C5, 'A', 0x030A}, {0x00C7, 'C', 0x0327}, {0x00C8, 'E', 0x0300},
    {0x00C9, 'E', 0x0301}, {0x00CA, 'E', 0x0302}, {0x00CB, 'E', 0x0308}, {0x00CC, 'I', 0x0300},
    {0x00CD, 'I', 0x0301}, {0x00CE, 'I', 0x0302}, {0x00CF, 'I', 0x0308}, {0x00D1, 'N', 0x0303},
    {0x00D2, 'O', 0x0300}, {0x00D3, 'O', 0x0301}, {0x00D4, 'O', 0x0302}, {0x00D5, 'O', 0x0303},
    {0x00D6, 'O', 0x0308}, {0x00D9, 'U', 0x0300}, {0x00DA, 'U', 0x0301}, {0x00DB, 'U', 0x0302},
    {0x00DC, 'U', 0x0308}, {0x00E0, 'a', 0x0300}, {0x00E1, 'a', 0x0301}, {0x00E2, 'a', 0x0302},
    {0x00E3, 'a', 0x0303}, {0x00E4, 'a', 0x0308}, {0x00E5, 'a', 0x030A}, {0x00E7, 'c', 0x0327},
    {0x00E8, 'e', 0x0300}, {0x00E9, 'e', 0x0301}, {0x00EA, 'e', 0x0302}, {0x00EB, 'e', 0x0308},
    {0x00EC, 'i', 0x0300}, {0x00ED, 'i', 0x0301}, {0x00EE, 'i', 0x0302}, {0x00EF, 'i', 0x0308},
    {0x00F1, 'n', 0x0303}, {0x00F2, 'o', 0x0300}, {0x00F3, 'o', 0x0301}, {0x00F4, 'o', 0x0302},
    {0x00F5, 'o', 0x0303}, {0x00F6, 'o', 0x0308}, {0x00F9, 'u', 0x0300}, {0x00FA, 'u', 0x0301},
    {0x00FB, 'u', 0x0302}, {0x00FC, 'u', 0x0308}, {0x00FF, 'y', 0x0308}, {0x0178, 'Y', 0x0308},
};

// Simple case mapping of the Unicode letters that occur in Mac Roman.
char32_t unicodeupper(char32_t u) {
    if (u >= 'a' && u <= 'z') return u - 0x20;
    // 0xF7 is the division sign; subtracting 0x20 would turn it into the multiplication sign.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return u - 0x20;
    // The capital lies outside Latin-1; the subtraction above would have given 0xDF, the sharp s.
    if (u == 0xFF) return 0x178;
    if (u == 0x153) return 0x152;
    return u;
}

// Byte-to-byte maps for case and diacritics, derived from the Unicode table so that they cannot
// disagree with the conversions. Bytes without a mapping map to themselves.
struct Tables {
    std::array<UInt8, 256> upper{};
    std::array<UInt8, 256> lower{};
    std::array<UInt8, 256> strip{};
    std::array<UInt8, 256> upperstrip{};

    Tables() {
        // Every map has to start as the identity for all 256 bytes before the next loop, which
        // writes lower[up] at positions other than c.
        for (int c = 0; c < 256; ++c) upper[c] = lower[c] = strip[c] = UInt8(c);
        for (int c = 0; c < 256; ++c) {
            char32_t u = MacRomanToUnicode(UInt8(c));
            UInt8 up;
            // A pair is entered only when the capital has a Mac Roman byte too. Byte 0x8E is
            // U+00E9, its capital U+00C9 is byte 0x83, so upper[0x8E] = 0x83 and lower[0x83] =
            // 0x8E.
            if (char32_t uu = unicodeupper(u); uu != u && UnicodeToMacRoman(uu, &up)) {
                upper[c] = up;
                lower[up] = UInt8(c);
            }
            for (const Composition& k : compositions)
                if (k.composed == u) strip[c] = UInt8(k.base);
        }
        // Set by hand because the stroke is not a combining mark in compositions, so the loop
        // above leaves these two bytes alone.
        strip[0xAF] = 'O'; // slashed O and o count as plain o
        strip[0xBF] = 'o';
        // Needs upper and strip complete. Stripping comes first: 0x8E becomes 'e', then 'E'.
        for (int c = 0; c < 256; ++c) upperstrip[c] = upper[strip[c]];
    }
};

// Built on the first call. The constructor goes through UnicodeToMacRoman and so builds reverse()
// on the way; reverse() must therefore never depend on tables().
const Tables& tables() {
    static const Tables t;
    return t;
}

// Reverse table: Unicode below 0x10000 to Mac Roman, built once.
struct Reverse {
    // Sorted pairs for the characters above 0x7F.
    std::array<std::pair<char16_t, UInt8>, 128 + std::size(aliases)> pairs{};
    // Fills the array exactly, 128 table entries and then the aliases, so no empty pair is left to
    // match by accident. The sort is what allows the binary search in UnicodeToMacRoman.
    Reverse() {
        size_t n = 0;
        for (int c = 0; c < 128; ++c) pairs[n++] = {hightable[c], UInt8(0x80 + c)};
        for (const Alias& a : aliases) pairs[n++] = {char16_t(a.unicode), a.byte};
        std::sort(pairs.begin(), pairs.end());
    }
};

const Reverse& reverse() {
    static const Reverse r;
    return r;
}

bool iscombining(char32_t u) {
    return u >= 0x0300 && u <= 0x036F;
}

// Composes a base character and a combining mark, when Mac Roman has the result.
bool compose(UInt8 base, char32_t mark, UInt8* out) {
    // Only plain ASCII letters occur as bases. 'e' with U+0301 finds U+00E9 and yields byte 0x8E;
    // without a matching row out is left untouched.
    for (const Composition& k : compositions)
        if (UInt8(k.base) == base && k.mark == mark) return UnicodeToMacRoman(k.composed, out);
    return false;
}

// Appends one Unicode scalar to Mac Roman text, composing with the previous
// byte when it is a combining mark. False when it cannot be expressed.
bool appendscalar(char32_t u, std::string& out) {
    UInt8 b;
    // The mark replaces the byte already written instead of adding one. A second mark on the same
    // letter finds an accented byte, which is no base in the table, and so fails below, as does a
    // mark at the start of the text.
    if (iscombining(u) && !out.empty() && compose(UInt8(out.back()), u, &b)) {
        out.back() = char(b);
        return true;
    }
    if (!UnicodeToMacRoman(u, &b)) return false;
    out.push_back(char(b));
    return true;
}

// Three bytes are enough because the caller passes the char16_t values of MacRomanToUnicode.
// U+20AC comes out as E2 82 AC.
void appendutf8(char32_t u, std::string& out) {
    if (u < 0x80) {
        out.push_back(char(u));
    } else if (u < 0x800) {
        out.push_back(char(0xC0 | (u >> 6)));
        out.push_back(char(0x80 | (u & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (u >> 12)));
        out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(char(0x80 | (u & 0x3F)));
    }
}

// Decodes one UTF-8 scalar at s[i]; advances i. Returns -1 for a malformed
// sequence (overlong forms, surrogates and values past U+10FFFF included).
long decodeutf8(std::string_view s, size_t& i) {
    // The caller must ensure i < s.size(). At least this one byte is consumed even on failure,
    // which keeps the callers' loops moving.
    UInt8 c = UInt8(s[i++]);
    if (c < 0x80) return c;
    int extra;
    char32_t u;
    // Smallest value that needs this sequence length; anything lower is an overlong form and is
    // refused after the loop.
    char32_t least;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        u = c & 0x1F;
        least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        u = c & 0x0F;
        least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        u = c & 0x07;
        least = 0x10000;
    } else
        return -1;
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so the next call decodes it on its own:
        // after E2 82 'A' fails, i points at 'A'.
        if (i >= s.size() || (UInt8(s[i]) & 0xC0) != 0x80) return -1;
        u = (u << 6) | (UInt8(s[i++]) & 0x3F);
    }
    if (u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return -1;
    return long(u);
}

// Compares byte by byte through map, or the raw bytes when map is null, and returns -1, 0 or 1.
// When one text is the beginning of the other, the shorter sorts first.
int compareweights(const UInt8* a, const UInt8* b, long alen, long blen, const UInt8* map) {
    long n = std::min(alen, blen);
    for (long i = 0; i < n; ++i) {
        UInt8 x = map ? map[a[i]] : a[i];
        UInt8 y = map ? map[b[i]] : b[i];
        if (x != y) return x < y ? -1 : 1;
    }
    if (alen != blen) return alen < blen ? -1 : 1;
    return 0;
}

// Negative lengths count as empty text throughout the routines below.
long clamplen(SInt16 len) {
    return len < 0 ? 0 : len;
}

} // namespace

// --- Mac Roman and Unicode -----------------------------------------------

char16_t MacRomanToUnicode(UInt8 c) {
    return c < 0x80 ? char16_t(c) : hightable[c - 0x80];
}

bool UnicodeToMacRoman(char32_t u, UInt8* out) {
    if (u < 0x80) {
        *out = UInt8(u);
        return true;
    }
    // Has to come before the narrowing to char16_t below, or U+12020 would be found as U+2020.
    if (u > 0xFFFF) return false;
    const auto& pairs = reverse().pairs;
    auto it =
        std::lower_bound(pairs.begin(), pairs.end(), std::pair<char16_t, UInt8>{char16_t(u), 0});
    // The search key carries byte 0, so lower_bound stops at the first pair with this character if
    // there is one, and at a larger character or the end if not.
    if (it == pairs.end() || it->first != u) return false;
    *out = it->second;
    return true;
}

// Cannot fail, since each of the 256 bytes has a Unicode value. The reserved size is only a
// minimum: high bytes take two or three bytes in UTF-8.
std::string MacRomanToUtf8(std::string_view macroman) {
    std::string out;
    out.reserve(macroman.size());
    for (char c : macroman) appendutf8(MacRomanToUnicode(UInt8(c)), out);
    return out;
}

std::u16string MacRomanToUtf16(std::string_view macroman) {
    std::u16string out;
    out.reserve(macroman.size());
    for (char c : macroman) out.push_back(MacRomanToUnicode(UInt8(c)));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        const long u = decodeutf8(utf8, i);
        if (u < 0) {
            // Malformed input is kept, not dropped: the first byte becomes one unit of the same
            // value and decoding restarts right after it, whatever decodeutf8 consumed. A
            // truncated E2 82 at the end gives 0x00E2, 0x0082.
            out.push_back(char16_t(UInt8(utf8[start])));
            i = start + 1;
        } else if (u >= 0x10000) {
            // Surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
            out.push_back(char16_t(0xD800 + ((u - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((u - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(u));
        }
    }
    return out;
}

// A negative substitute means strict conversion: the first inexpressible character returns false,
// with out holding what was converted so far. Since out is cleared first, utf8 must not be a view
// of it.
bool Utf8ToMacRoman(std::string_view utf8, std::string& out, int substitute) {
    out.clear();
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        long u = decodeutf8(utf8, i);
        if (u >= 0 && appendscalar(char32_t(u), out)) continue;
        if (substitute < 0) return false;
        // One substitute stands for all the bytes decodeutf8 consumed, unlike Utf8ToUtf16, which
        // restarts after the first byte.
        out.push_back(char(substitute));
    }
    return true;
}

bool Utf16ToMacRoman(std::u16string_view utf16, std::string& out, int substitute) {
    out.clear();
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size();) {
        char32_t u = utf16[i++];
        bool good = true;
        // A proper pair is joined into one value, which appendscalar then refuses as above 0xFFFF,
        // so the pair costs one substitute and not two. A lone surrogate is marked bad and gets
        // one as well.
        if (u >= 0xD800 && u <= 0xDBFF && i < utf16.size() && utf16[i] >= 0xDC00 &&
            utf16[i] <= 0xDFFF)
            u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i++] - 0xDC00);
        else if (u >= 0xD800 && u <= 0xDFFF)
            good = false;
        if (good && appendscalar(u, out)) continue;
        if (substitute < 0) return false;
        out.push_back(char(substitute));
    }
    return true;
}

// --- case and diacritics -------------------------------------------------

const UInt8* MacRomanUpperTable() {
    // Points at 256 entries that live until the program ends; the caller does not free them.
    return tables().upper.data();
}
const UInt8* MacRomanLowerTable() {
    return tables().lower.data();
}
const UInt8* MacRomanStripTable() {
    return tables().strip.data();
}

namespace {
// Each byte maps to exactly one byte, so the length stays the same and the text can be rewritten
// in its own buffer.
void mapinplace(void* text, SInt16 len, const UInt8* map) {
    auto* p = static_cast<UInt8*>(text);
    for (long i = 0; i < clamplen(len); ++i) p[i] = map[p[i]];
}
} // namespace

void UppercaseText(void* text, SInt16 len, ScriptCode) {
    mapinplace(text, len, tables().upper.data());
}
void LowercaseText(void* text, SInt16 len, ScriptCode) {
    mapinplace(text, len, tables().lower.data());
}
void StripDiacritics(void* text, SInt16 len, ScriptCode) {
    mapinplace(text, len, tables().strip.data());
}
void UppercaseStripDiacritics(void* text, SInt16 len, ScriptCode) {
    mapinplace(text, len, tables().upperstrip.data());
}

// --- comparison ----------------------------------------------------------

SInt16 CompareText(const void* a, const void* b, SInt16 alen, SInt16 blen, Handle) {
    // Up to three passes, each deciding only if the one before found a tie: without case and
    // diacritics, then without case, then raw bytes. So 'a' sorts before 'B' although its byte is
    // larger, and "resume" ties with its accented spelling until the second pass. Only identical
    // bytes give 0.
    auto* x = static_cast<const UInt8*>(a);
    auto* y = static_cast<const UInt8*>(b);
    long n = clamplen(alen), m = clamplen(blen);
    if (int r = compareweights(x, y, n, m, tables().upperstrip.data())) return SInt16(r);
    if (int r = compareweights(x, y, n, m, tables().upper.data())) return SInt16(r);
    return SInt16(compareweights(x, y, n, m, nullptr));
}

SInt16 CompareString(ConstStr255Param a, ConstStr255Param b, Handle itl) {
    // Pascal strings: byte 0 is the length, at most 255, and the characters start at byte 1.
    return CompareText(a + 1, b + 1, a[0], b[0], itl);
}

// Returns 0 for identical and 1 for different, the reverse of a truth value, and compares raw
// bytes, so case and diacritics count.
SInt16 IdenticalText(const void* a, const void* b, SInt16 alen, SInt16 blen, Handle) {
    if (clamplen(alen) != clamplen(blen)) return 1;
    return std::memcmp(a, b, size_t(clamplen(alen))) == 0 ? 0 : 1;
}

SInt16 IdenticalString(ConstStr255Param a, ConstStr255Param b, Handle itl) {
    return IdenticalText(a + 1, b + 1, a[0], b[0], itl);
}

SInt16 RelString(ConstStr255Param a, ConstStr255Param b, bool caseSensitive, bool diacSensitive) {
    const Tables& t = tables();
    // One pass with one map, so texts that differ only in an ignored respect compare equal here,
    // where CompareText would still order them. The strip map keeps case, the upper map keeps
    // diacritics.
    const UInt8* map = caseSensitive ? (diacSensitive ? nullptr : t.strip.data())
                                     : (diacSensitive ? t.upper.data() : t.upperstrip.data());
    return SInt16(compareweights(a + 1, b + 1, a[0], b[0], map));
}

bool EqualString(ConstStr255Param a, ConstStr255Param b, bool caseSensitive, bool diacSensitive) {
    return RelString(a, b, caseSensitive, diacSensitive) == 0;
}

// --- dates ---------------------------------------------------------------

namespace {

constexpr SInt64 secondsperday = 86400;

// Days since 1 January 1970 of a proleptic Gregorian date (month 1-12).
SInt64 daysfromcivil(SInt64 y, SInt64 m, SInt64 d) {
    // Counts years from March, so that the leap day falls at the end of a year and the month
    // formula below needs no leap case.
    y -= m <= 2;
    // Eras are blocks of 400 years, 146097 days each; the adjustment makes the division round down
    // for negative years.
    SInt64 era = (y >= 0 ? y : y - 399) / 400;
    SInt64 yoe = y - era * 400;
    SInt64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    SInt64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the distance from 1 March of year 0 to 1 January 1970. For that January date y is
    // 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Inverse of daysfromcivil, using the same March-based years and 400-year eras.
void civilfromdays(SInt64 z, SInt64& y, SInt64& m, SInt64& d) {
    z += 719468;
    SInt64 era = (z >= 0 ? z : z - 146096) / 146097;
    SInt64 doe = z - era * 146097;
    // Takes out the leap days gathered so far before dividing by 365. For z = 0, doe is 135080 and
    // (135080 - 92 + 3 - 0) / 365 gives 369.
    SInt64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    SInt64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    SInt64 mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so the calendar year is one
    // higher.
    y = yoe + era * 400 + (m <= 2);
}

// Is -24107, and so agrees with unixto1904 below: 24107 * 86400 = 2082844800.
const SInt64 epoch1904 = daysfromcivil(1904, 1, 1); // in days since 1970

// Division rounding toward minus infinity, where plain / rounds toward zero: floordiv(-1, 86400)
// is -1. Dates before 1904 rely on it.
SInt64 floordiv(SInt64 a, SInt64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

struct Civil {
    // month, day, dayofweek and dayofyear count from 1, with Sunday as day 1 of the week.
    SInt64 year, month, day, hour, minute, second, dayofweek, dayofyear;
};

// Splits seconds since 1904, negative ones included. For -1, days is -1 and rest 86399, which is
// 23:59:59 on 31 December 1903.
Civil breakdown(SInt64 secs) {
    Civil c{};
    SInt64 days = floordiv(secs, secondsperday);
    SInt64 rest = secs - days * secondsperday;
    civilfromdays(days + epoch1904, c.year, c.month, c.day);
    c.hour = rest / 3600;
    c.minute = rest / 60 % 60;
    c.second = rest % 60;
    // 1 January 1904 was a Friday (6 with Sunday = 1).
    c.dayofweek = (days + 5) - floordiv(days + 5, 7) * 7 + 1;
    c.dayofyear = days + epoch1904 - daysfromcivil(c.year, 1, 1) + 1;
    return c;
}

// Accepts fields outside their usual ranges and carries them over: month 14 of 2001 is February
// 2002, month 0 is the December before, and day 0 is the last day of the previous month.
SInt64 assemble(SInt64 year, SInt64 month, SInt64 day, SInt64 hour, SInt64 minute, SInt64 second) {
    SInt64 m0 = month - 1;
    // The year takes its carry from m0 before the next line reduces m0 to 0..11.
    year += floordiv(m0, 12);
    m0 -= floordiv(m0, 12) * 12;
    SInt64 days = daysfromcivil(year, m0 + 1, 1) - epoch1904 + (day - 1);
    return days * secondsperday + hour * 3600 + minute * 60 + second;
}

constexpr SInt64 unixto1904 = 2082844800; // seconds from 1904 to 1970
// Zero means that the real clock is used, so the first second of 1904 cannot be set as a fixed
// time.
UInt32 fixeddatetime = 0;

const char* const daynames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};
const char* const monthnames[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};

// Cuts the text at 255 bytes, the most a length byte can state, and writes no terminating zero.
void topascal(const char* text, Str255 out) {
    size_t n = std::min<size_t>(std::strlen(text), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, text, n);
}

void formatdate(SInt64 secs, DateForm form, Str255 out) {
    const datetext kind = form == longDate ? datetext::longdate : form == abbrevDate ? datetext::abbrevdate : datetext::shortdate;
    // formatdatetext gets the first say and writes out itself; the English forms below are used
    // only when it returns false.
    if (formatdatetext(secs, kind, out)) return;
    Civil c = breakdown(secs);
    char buf[80];
    const char* day = daynames[c.dayofweek - 1];
    const char* month = monthnames[c.month - 1];
    switch (form) {
    case longDate:
        std::snprintf(buf, sizeof buf, "%s, %s %d, %lld", day, month, int(c.day),
                      (long long)c.year);
        break;
    case abbrevDate:
        // The precision cuts both names to three letters, as in "Fri, Jan 1, 1904".
        std::snprintf(buf, sizeof buf, "%.3s, %.3s %d, %lld", day, month, int(c.day),
                      (long long)c.year);
        break;
    default:
        // The double remainder keeps the two-digit year in 0..99 for negative years too: -5 gives
        // 95.
        std::snprintf(buf, sizeof buf, "%d/%d/%02d", int(c.month), int(c.day),
                      int((c.year % 100 + 100) % 100));
        break;
    }
    topascal(buf, out);
}

void formattime(SInt64 secs, bool wantseconds, Str255 out) {
    if (formatdatetext(secs, wantseconds ? datetext::timeseconds : datetext::time, out)) return;
    Civil c = breakdown(secs);
    // Twelve-hour clock: hours 0 and 12 both show as 12, told apart by AM and PM.
    int h12 = int(c.hour % 12 == 0 ? 12 : c.hour % 12);
    const char* half = c.hour < 12 ? "AM" : "PM";
    char buf[40];
    if (wantseconds)
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, int(c.minute), int(c.second), half);
    else
        std::snprintf(buf, sizeof buf, "%d:%02d %s", h12, int(c.minute), half);
    topascal(buf, out);
}

} // namespace

// Mac seconds count local time, so the zone's offset at that instant, daylight saving included, is
// added along with the shift to 1904.
SInt64 UnixToMacSeconds(SInt64 unixSeconds) {
    std::time_t t = std::time_t(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return unixSeconds + local.tm_gmtoff + unixto1904;
}

SInt64 MacToUnixSeconds(SInt64 macSeconds) {
    // Reads the local time as if it were UTC, which misses the true instant by the zone offset.
    // With an offset of -18000 the guess is 18000 too small, and subtracting the offset corrects
    // it.
    SInt64 guess = macSeconds - unixto1904;
    // The offset is that of the instant itself: refine once from the guess.
    SInt64 first = UnixToMacSeconds(guess) - unixto1904 - guess;
    // The offset is looked up again at the corrected instant, because a daylight saving change may
    // lie between it and the guess.
    SInt64 second = UnixToMacSeconds(guess - first) - unixto1904 - (guess - first);
    return guess - second;
}

void SetDateTimeForTesting(UInt32 secs) {
    fixeddatetime = secs;
}

void GetDateTime(UInt32* secs) {
    if (fixeddatetime) {
        *secs = fixeddatetime;
        return;
    }
    *secs = UInt32(UnixToMacSeconds(velclock::unixseconds()));
}

// 32 unsigned bits reach from 1904 into 2040, so every field fits its 16 bits.
void SecondsToDate(UInt32 secs, DateTimeRec* d) {
    Civil c = breakdown(secs);
    *d = DateTimeRec{SInt16(c.year),   SInt16(c.month),  SInt16(c.day),      SInt16(c.hour),
                     SInt16(c.minute), SInt16(c.second), SInt16(c.dayofweek)};
}

// The day of the week is not read. Out-of-range fields carry as in assemble, and results outside
// the 32-bit range wrap around.
void DateToSeconds(const DateTimeRec* d, UInt32* secs) {
    *secs = UInt32(assemble(d->year, d->month, d->day, d->hour, d->minute, d->second));
}

void LongSecondsToDate(const LongDateTime* secs, LongDateRec* d) {
    Civil c = breakdown(*secs);
    *d = LongDateRec{};
    d->year = SInt16(c.year);
    d->month = SInt16(c.month);
    d->day = SInt16(c.day);
    d->hour = SInt16(c.hour);
    d->minute = SInt16(c.minute);
    d->second = SInt16(c.second);
    d->dayOfWeek = SInt16(c.dayofweek);
    d->dayOfYear = SInt16(c.dayofyear);
    // Weeks are plain blocks of seven days from 1 January, whatever weekday that is: day 7 is in
    // week 1, day 8 in week 2, day 365 in week 53.
    d->weekOfYear = SInt16((c.dayofyear - 1) / 7 + 1);
    d->pm = c.hour >= 12;
}

// Uses only year to second; hour is taken as 0..23 and pm is not consulted.
void LongDateToSeconds(const LongDateRec* d, LongDateTime* secs) {
    *secs = assemble(d->year, d->month, d->day, d->hour, d->minute, d->second);
}

void DateString(UInt32 secs, DateForm form, Str255 out, Handle) {
    formatdate(secs, form, out);
}
void LongDateString(const LongDateTime* secs, DateForm form, Str255 out, Handle) {
    formatdate(*secs, form, out);
}
void TimeString(UInt32 secs, bool wantSeconds, Str255 out, Handle) {
    formattime(secs, wantSeconds, out);
}
void LongTimeString(const LongDateTime* secs, bool wantSeconds, Str255 out, Handle) {
    formattime(*secs, wantSeconds, out);
}

// fallback must not be null, since a std::string is made from it.
std::string LocaleFromEnvironment(const char* categoryVariable, const char* fallback) {
    const char* test = std::getenv("VELMORA_TEST");
    if (test && std::strcmp(test, "1") == 0) return fallback;
    // The first variable that is set and not empty decides; later ones are not consulted even when
    // it leads to the fallback.
    for (const char* name : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        std::string s(v);
        // Drops the encoding and modifier: "de_DE.UTF-8@euro" becomes "de_DE". Without either mark
        // the whole value is kept.
        s = s.substr(0, s.find_first_of(".@"));
        if (s == "C" || s == "POSIX" || s.empty()) return fallback;
        return s;
    }
    return fallback;
}
