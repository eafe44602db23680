// Unicode conversion: the record's bytes are in the text encoding of their
// style run, which follows the run's font. Every family is Mac Roman but
// Symbol (encoding 33) and Zapf Dingbats (34), converted by the tables below;
// VT100 (252) text keeps the Mac Roman table. Text of no style takes, for
// each character, Mac Roman, else Symbol, else Zapf Dingbats; characters its
// encoding lacks become "?" on the way in; U+2028 and U+2029 become a return
// and U+FFFC the object byte 1.
#include "platform/cfstring.h"
#include "platform/fonts.h"
#include "platform/textutils.h"
#include "storage/records.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes 0x20-0xFF; below them the encodings are ASCII's controls.
constexpr UInt16 symbolhigh[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220D,
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0xFFFD,
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0xF8E6, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x22C4, 0x3008, 0xFFFD, 0xFFFD, 0xFFFD, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0xF8FF, 0x3009, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0xFFFD,
};
constexpr UInt16 dingbatshigh[224] = {
    0x0020, 0x2701, 0x2702, 0x2703, 0x2704, 0x260E, 0x2706, 0x2707,
    0x2708, 0x2709, 0x261B, 0x261E, 0x270C, 0x270D, 0x270E, 0x270F,
    0x2710, 0x2711, 0x2712, 0x2713, 0x2714, 0x2715, 0x2716, 0x2717,
    0x2718, 0x2719, 0x271A, 0x271B, 0x271C, 0x271D, 0x271E, 0x271F,
    0x2720, 0x2721, 0x2722, 0x2723, 0x2724, 0x2725, 0x2726, 0x2727,
    0x2605, 0x2729, 0x272A, 0x272B, 0x272C, 0x272D, 0x272E, 0x272F,
    0x2730, 0x2731, 0x2732, 0x2733, 0x2734, 0x2735, 0x2736, 0x2737,
    0x2738, 0x2739, 0x273A, 0x273B, 0x273C, 0x273D, 0x273E, 0x273F,
    0x2740, 0x2741, 0x2742, 0x2743, 0x2744, 0x2745, 0x2746, 0x2747,
    0x2748, 0x2749, 0x274A, 0x274B, 0x25CF, 0x274D, 0x25A0, 0x274F,
    0x2750, 0x2751, 0x2752, 0x25B2, 0x25BC, 0x25C6, 0x2756, 0x25D7,
    0x2758, 0x2759, 0x275A, 0x275B, 0x275C, 0x275D, 0x275E, 0xFFFD,
    0x2768, 0x2769, 0x276A, 0x276B, 0x276C, 0x276D, 0x276E, 0x276F,
    0x2770, 0x2771, 0x2772, 0x2773, 0x2774, 0x2775, 0xFFFD, 0xFFFD,
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
    0xFFFD, 0x2761, 0x2762, 0x2763, 0x2764, 0x2765, 0x2766, 0x2767,
    0x2663, 0x2666, 0x2665, 0x2660, 0x2460, 0x2461, 0x2462, 0x2463,
    0x2464, 0x2465, 0x2466, 0x2467, 0x2468, 0x2469, 0x2776, 0x2777,
    0x2778, 0x2779, 0x277A, 0x277B, 0x277C, 0x277D, 0x277E, 0x277F,
    0x2780, 0x2781, 0x2782, 0x2783, 0x2784, 0x2785, 0x2786, 0x2787,
    0x2788, 0x2789, 0x278A, 0x278B, 0x278C, 0x278D, 0x278E, 0x278F,
    0x2790, 0x2791, 0x2792, 0x2793, 0x2794, 0x2192, 0x2194, 0x2195,
    0x2798, 0x2799, 0x279A, 0x279B, 0x279C, 0x279D, 0x279E, 0x279F,
    0x27A0, 0x27A1, 0x27A2, 0x27A3, 0x27A4, 0x27A5, 0x27A6, 0x27A7,
    0x27A8, 0x27A9, 0x27AA, 0x27AB, 0x27AC, 0x27AD, 0x27AE, 0x27AF,
    0xFFFD, 0x27B1, 0x27B2, 0x27B3, 0x27B4, 0x27B5, 0x27B6, 0x27B7,
    0x27B8, 0x27B9, 0x27BA, 0x27BB, 0x27BC, 0x27BD, 0x27BE, 0xFFFD,
};

using table = std::array<UInt16, 256>;

table maketable(const UInt16* high) {
    table t{};
    for (int b = 0; b < 256; ++b) t[std::size_t(b)] = b < 0x20 ? UInt16(b) : high ? high[b - 0x20] : MacRomanToUnicode(UInt8(b));
    return t;
}

const table& tablefor(UInt32 encoding) {
    static const table roman = maketable(nullptr);
    static const table symbol = maketable(symbolhigh);
    static const table dingbats = maketable(dingbatshigh);
    switch (encoding) {
    case weSymbolEncoding: return symbol;
    case weDingbatsEncoding: return dingbats;
    default: return roman;
    }
}

// A byte of the encoding for a character; false when the encoding lacks it.
bool bytefor(UInt16 u, UInt32 encoding, UInt8* out) {
    if (encoding != weSymbolEncoding && encoding != weDingbatsEncoding) return UnicodeToMacRoman(u, out);
    if (u < 0x20) {
        *out = UInt8(u);
        return true;
    }
    const table& t = tablefor(encoding);
    for (int b = 0x20; b < 256; ++b)
        if (t[std::size_t(b)] == u && u != 0xFFFD) {
            *out = UInt8(b);
            return true;
        }
    return false;
}

// What a unit (with the next, for a surrogate pair) becomes in every
// encoding here alike: a line or paragraph separator a return, the object
// replacement character the object byte, a pair one "?" (no encoding here
// holds a character past the first plane); *taken is the units it takes.
// False when the encoding's own table decides.
bool sharedbyte(const UInt8* p, SInt32 k, SInt32 units, UInt8* b, SInt32* taken) {
    UInt16 u;
    std::memcpy(&u, p + 2 * k, 2);
    *taken = 1;
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
        *taken = 2;
        *b = '?';
    } else if (u == 0x2028 || u == 0x2029) {
        *b = 13;
    } else if (u == 0xFFFC) {
        // The object character, which no encoding has, through the fallback.
        std::size_t read = 0, made = 0;
        if (_WEUnicodeToTextFallbackProc(&u, 2, &read, b, 1, &made) != noErr) *b = '?';
    } else {
        return false;
    }
    return true;
}

// 8-byte run entries {offset, index} of a handle, only as many as it holds.
std::vector<std::pair<SInt32, SInt32>> runsof(Handle h) {
    std::vector<std::pair<SInt32, SInt32>> out;
    if (!h) return out;
    Size size = 0;
    const UInt8* p = derefreadsize(h, &size);
    for (Size i = 0; i + 8 <= size; i += 8) out.emplace_back(loadrec<SInt32>(p + i), loadrec<SInt32>(p + i + 4));
    return out;
}

// Gives each run start of the handle the offset map answers for it.
template <class Map> void remap(Handle h, Map&& map) {
    if (!h) return;
    const Size size = GetHandleSize(h);
    for (Size i = 0; i + 8 <= size; i += 8) {
        const SInt32 at = loadrec<SInt32>(derefread(h) + i);
        storerec(deref(h) + i, map(at));
    }
}

void appendutf8(std::vector<UInt8>& out, UInt16 u) {
    if (u < 0x80) {
        out.push_back(UInt8(u));
    } else if (u < 0x800) {
        out.push_back(UInt8(0xC0 | u >> 6));
        out.push_back(UInt8(0x80 | (u & 0x3F)));
    } else {
        out.push_back(UInt8(0xE0 | u >> 12));
        out.push_back(UInt8(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(UInt8(0x80 | (u & 0x3F)));
    }
}

} // namespace

// --- encodings of fonts ------------------------------------------------------------------

ScriptCode _WEFontFamilyToScript(SInt16 family) {
    const SInt32 resolved = _WEResolveFontDesignator(family);
    return resolved < 16384 ? ScriptCode(0) : ScriptCode((resolved - 15872) >> 9);
}

OSErr _WEFontFamilyToTextEncoding(SInt16 family, UInt32* encoding) {
    const SInt16 resolved = _WEResolveFontDesignator(family);
    Str255 name;
    (void)_WEFontFamilyToQDFontName(resolved, name, 0);  // without a hook the font list always names it
    const auto named = [&](const char* s) {
        const std::size_t n = std::strlen(s);
        if (name[0] != n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if ((name[i + 1] | 0x20) != (UInt8(s[i]) | 0x20)) return false;
        return true;
    };
    // Every family here is of script 0, so VT100 is known in it too.
    if (named("Symbol")) *encoding = weSymbolEncoding;
    else if (named("Zapf Dingbats")) *encoding = weDingbatsEncoding;
    else if (named("VT100")) *encoding = weVT100Encoding;
    else *encoding = 0;
    return noErr;
}

OSErr _WETextEncodingToFontFamily(UInt32 encoding, SInt16* family) {
    const char* name = encoding == weSymbolEncoding     ? "\006Symbol"
                       : encoding == weDingbatsEncoding ? "\015Zapf Dingbats"
                       : encoding == weVT100Encoding    ? "\005VT100"
                                                        : nullptr;
    *family = GetAppFont();
    if (!name) return noErr;
    SInt16 number = 0;
    GetFNum(reinterpret_cast<ConstStr255Param>(name), &number);
    if (number) *family = number;
    return noErr;
}

// --- helpers on UTF-16 units and run arrays ---------------------------------------------------

void _WEEndianSwap(const void* source, void* destination, SInt32 unitCount) {
    const UInt8* s = static_cast<const UInt8*>(source);
    UInt8* d = static_cast<UInt8*>(destination);
    for (SInt32 i = 0; i < unitCount; ++i) {
        const UInt8 a = s[2 * i], b = s[2 * i + 1];
        d[2 * i] = b;
        d[2 * i + 1] = a;
    }
}

void _WEMapCCsMacToUnicode(UniChar* units, SInt32 count) {
    for (SInt32 i = 0; i < count; ++i) {
        if (units[i] == 13) units[i] = 0x2029;
        else if (units[i] == 1) units[i] = 0xFFFC;
    }
}

void _WEMapCCsUnicodeToMac(UniChar* units, SInt32 count) {
    for (SInt32 i = 0; i < count; ++i) {
        if (units[i] == 0x2029) units[i] = 13;
        else if (units[i] == 0xFFFC) units[i] = 1;
    }
}

void _WEBumpRunArray(Handle runs, SInt32 delta) {
    // Hostile offsets stay within 32 bits rather than overflow.
    remap(runs, [delta](SInt32 at) { return SInt32(std::clamp<SInt64>(SInt64(at) + delta, INT32_MIN, INT32_MAX)); });
}

OSStatus _WEUnicodeToTextFallbackProc(const UniChar* source, std::size_t sourceLength, std::size_t* sourceRead,
                                      UInt8* destination, std::size_t destinationLength,
                                      std::size_t* destinationWritten) {
    *sourceRead = 0;
    *destinationWritten = 0;
    if (sourceLength != 2 || source[0] != 0xFFFC) return -8754;  // cannot be mapped
    if (destinationLength < 1) return -8750;                      // no room
    destination[0] = 1;
    *sourceRead = 2;
    *destinationWritten = 1;
    return noErr;
}

// --- text to Unicode --------------------------------------------------------------------------

OSErr WEGetTextRangeAsUnicode(SInt32 start, SInt32 end, Handle unicode, Handle charRuns, Handle paraRuns,
                              UInt32 variant, SInt16 format, UInt32 options, WEReference we) {
    (void)variant;  // one mapping of each encoding
    WERec* r = werec(we);
    if (!r || !unicode) return nilHandleErr;
    if (start == -1) start = r->selStart;
    if (end == -1) end = r->selEnd;
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, 0, r->textLength);
    if (start > end) return paramErr;
    const bool utf8 = format == 2;
    const bool mark = options & 0x200;
    const bool swap = !utf8 && (options & 0x400);
    const bool runs = charRuns && paraRuns;
    const UInt8* text = wetext(r);
    const SInt32 count = end - start;
    std::vector<SInt32> offsets;  // output byte offset of each text offset, with runs
    if (runs) offsets.resize(std::size_t(count) + 1);
    // Each stretch of consecutive style runs is read with its encoding's table.
    const auto stretches = [&](auto&& each) {
        SInt32 run = WEOffsetToRun(start, we);
        for (SInt32 i = start; i < end; ++run) {
            r = werec(we);
            const SInt32 runEnd = std::min(end, westyleruns(r)[run + 1].runStart);
            const table& t = tablefor(westylesread(r)[westyleruns(r)[run].runIndex].style.tsEncoding);
            each(i, runEnd, t);
            i = runEnd;
        }
    };
    if (!utf8) {
        const SInt32 first = mark ? 1 : 0;
        std::vector<UInt16> units(std::size_t(count + first));
        if (mark) units[0] = 0xFEFF;
        stretches([&](SInt32 from, SInt32 to, const table& t) {
            for (SInt32 i = from; i < to; ++i) {
                const UInt8 c = text[i];
                units[std::size_t(first + i - start)] = c == 13 ? UInt16(0x2029) : c == 1 ? UInt16(0xFFFC) : t[c];
            }
        });
        if (runs) {
            for (SInt32 k = 0; k <= count; ++k) offsets[std::size_t(k)] = 2 * (first + k);
            const auto map = [&](SInt32 at) { return offsets[std::size_t(std::clamp<SInt32>(at, 0, count))]; };
            remap(charRuns, map);
            remap(paraRuns, map);
        }
        if (swap)
            for (UInt16& u : units) u = UInt16(u << 8 | u >> 8);
        return PtrToXHand(units.data(), unicode, Size(units.size() * 2));
    }
    std::vector<UInt8> out;
    out.reserve(std::size_t(count) + 4);
    if (mark) out.insert(out.end(), {0xEF, 0xBB, 0xBF});
    stretches([&](SInt32 from, SInt32 to, const table& t) {
        for (SInt32 i = from; i < to; ++i) {
            if (runs) offsets[std::size_t(i - start)] = SInt32(out.size());
            const UInt8 c = text[i];
            appendutf8(out, c < 0x20 ? UInt16(c) : t[c]);
        }
    });
    if (runs) {
        offsets[std::size_t(count)] = SInt32(out.size());
        const auto map = [&](SInt32 at) { return offsets[std::size_t(std::clamp<SInt32>(at, 0, count))]; };
        remap(charRuns, map);
        remap(paraRuns, map);
    }
    return PtrToXHand(out.data(), unicode, Size(out.size()));
}

// --- Unicode to text ---------------------------------------------------------------------------

OSErr _WEConvertStyledUnicode(const void* unicode, SInt32 byteLength, UInt32 unicodeEncoding, Handle* charRuns,
                              Handle paraRuns, Handle styleArray, Handle textHandle) {
    (void)unicodeEncoding;  // UTF-16 in host order
    if (!textHandle) return nilHandleErr;
    const UInt8* p = static_cast<const UInt8*>(unicode);
    const SInt32 units = std::max<SInt32>(byteLength, 0) / 2;
    const auto cf = runsof(charRuns ? *charRuns : Handle());
    Size stylebytes = 0;
    const UInt8* styles = styleArray ? derefreadsize(styleArray, &stylebytes) : nullptr;
    const SInt32 stylecount = SInt32(stylebytes / Size(sizeof(WEStyle)));
    const auto encodingof = [&](SInt32 index) -> UInt32 {
        // An index the array does not hold reads as Mac Roman.
        if (index < 0 || index >= stylecount) return 0;
        const WEStyle s = loadrec<WEStyle>(styles + Size(index) * Size(sizeof(WEStyle)));
        if (s.tsEncoding != 0xFFFFFFFF) return s.tsEncoding;
        UInt32 e = 0;
        _WEFontFamilyToTextEncoding(s.tsFont, &e);
        return e;
    };
    const SInt32 base = SInt32(GetHandleSize(textHandle));
    // Each unit gives at most one byte: written in place after the text.
    SetHandleSize(textHandle, Size(base) + Size(units));
    if (OSErr err = MemError()) return err;
    UInt8* const out = deref(textHandle) + base;
    SInt32 written = 0;
    // Where each unit went, kept only when there are runs to move.
    const bool runs = (charRuns && *charRuns) || paraRuns;
    std::vector<SInt32> map(runs ? std::size_t(units) + 1 : 0);
    std::size_t next = 0;  // the next 'WEcf' run
    UInt32 encoding = 0;
    for (SInt32 k = 0; k < units;) {
        while (next < cf.size() && cf[next].first <= 2 * k) encoding = encodingof(cf[next++].second);
        if (encoding != weSymbolEncoding && encoding != weDingbatsEncoding) {
            // ASCII is itself in Mac Roman: a stretch of it up to the next
            // run goes across as it is.
            const SInt32 stop = next < cf.size() ? std::min<SInt32>(units, (cf[next].first + 1) / 2) : units;
            SInt32 j = k;
            for (UInt16 u; j < stop && (std::memcpy(&u, p + 2 * j, 2), u < 0x80); ++j) {
                if (runs) map[std::size_t(j)] = written;
                out[written++] = UInt8(u);
            }
            if (j > k) {
                k = j;
                continue;
            }
        }
        UInt8 b;
        SInt32 taken;
        if (!sharedbyte(p, k, units, &b, &taken)) {
            UInt16 u;
            std::memcpy(&u, p + 2 * k, 2);
            if (!bytefor(u, encoding, &b)) b = '?';
        }
        for (SInt32 i = 0; runs && i < taken; ++i) map[std::size_t(k + i)] = written;
        out[written++] = b;
        k += taken;
    }
    SetHandleSize(textHandle, Size(base) + Size(written));
    if (!runs) return noErr;
    map[std::size_t(units)] = written;
    const auto at = [&](SInt32 offset) {
        const SInt32 k = SInt32(std::clamp<SInt64>((SInt64(offset) + 1) / 2, 0, units));
        return base + map[std::size_t(k)];
    };
    if (charRuns) remap(*charRuns, at);
    remap(paraRuns, at);
    return noErr;
}

namespace {

// Whether a family draws text of the encoding, so that characters may go
// into it.
bool drawn(UInt32 encoding) {
    SInt16 family = 0;
    UInt32 back = 0;
    return _WETextEncodingToFontFamily(encoding, &family) == noErr &&
           _WEFontFamilyToTextEncoding(family, &back) == noErr && back == encoding;
}

// The Mac Roman byte of a letter with the combining marks after it (units k
// to the first that is no mark); *taken 0 when there are no marks or Mac
// Roman has no such letter.
UInt8 composed(const UInt8* p, SInt32 k, SInt32 units, SInt32* taken) {
    *taken = 0;
    std::u16string letter;
    for (SInt32 j = k; j < units; ++j) {
        UInt16 u;
        std::memcpy(&u, p + 2 * j, 2);
        if (j > k && (u < 0x0300 || u > 0x036F)) break;
        letter.push_back(char16_t(u));
    }
    std::string roman;
    if (letter.size() < 2 || !Utf16ToMacRoman(letter, roman) || roman.size() != 1) return 0;
    *taken = SInt32(letter.size());
    return UInt8(roman[0]);
}

} // namespace

bool weunicodeneedsruns(const void* unicode, Size byteLength) {
    const UInt8* p = static_cast<const UInt8*>(unicode);
    const SInt32 units = p ? SInt32(std::clamp<Size>(byteLength / 2, 0, INT32_MAX)) : 0;
    bool swapped = false;
    // Symbol and Zapf Dingbats take characters only where a family draws them.
    const bool symbol = drawn(weSymbolEncoding), dingbats = drawn(weDingbatsEncoding);
    for (SInt32 k = 0; k < units; ++k) {
        UInt16 u;
        std::memcpy(&u, p + 2 * k, 2);
        if (k == 0 && (u == 0xFEFF || u == 0xFFFE)) {
            swapped = u == 0xFFFE;
            continue;
        }
        if (swapped) u = UInt16(u << 8 | u >> 8);
        UInt8 b;
        if (u < 0x80 || UnicodeToMacRoman(u, &b)) continue;
        if ((symbol && bytefor(u, weSymbolEncoding, &b)) || (dingbats && bytefor(u, weDingbatsEncoding, &b)))
            return true;
    }
    return false;
}

OSErr _WEConvertUnicodeToMultiScriptText(const void* unicode, SInt32 unitCount, Handle textHandle,
                                         Handle encodingRuns, Handle paraRuns) {
    if (!textHandle || !encodingRuns) return nilHandleErr;
    const UInt8* p = static_cast<const UInt8*>(unicode);
    const SInt32 units = p ? std::max<SInt32>(unitCount, 0) : 0;
    // Symbol and Zapf Dingbats take characters only where a family draws them.
    const bool symbol = drawn(weSymbolEncoding), dingbats = drawn(weDingbatsEncoding);
    std::vector<UInt8> text, runs;
    text.reserve(std::size_t(units));
    std::vector<SInt32> map(paraRuns ? std::size_t(units) + 1 : 0);
    UInt32 current = 0;
    for (SInt32 k = 0; k < units;) {
        UInt8 b;
        SInt32 taken;
        UInt32 encoding = current;
        if (!sharedbyte(p, k, units, &b, &taken)) {
            UInt16 u;
            std::memcpy(&u, p + 2 * k, 2);
            if (u <= 0x20) {
                // Controls and the space are the same in every encoding here.
                b = UInt8(u);
            } else if (SInt32 marked; (b = composed(p, k, units, &marked)) != 0) {
                taken = marked;
                encoding = 0;
            } else if (UnicodeToMacRoman(u, &b)) {
                encoding = 0;
            } else if (current != 0 && bytefor(u, current, &b)) {
                // A character Symbol and Zapf Dingbats both hold stays in the run.
            } else if (symbol && bytefor(u, weSymbolEncoding, &b)) {
                encoding = weSymbolEncoding;
            } else if (dingbats && bytefor(u, weDingbatsEncoding, &b)) {
                encoding = weDingbatsEncoding;
            } else {
                b = '?';
                encoding = 0;
            }
        } else if (b == '?') {
            encoding = 0;
        }
        if (runs.empty() || encoding != current) {
            UInt8 run[8];
            storerec(run, SInt32(text.size()));
            storerec(run + 4, encoding);
            runs.insert(runs.end(), run, run + 8);
            current = encoding;
        }
        for (SInt32 i = 0; paraRuns && i < taken; ++i) map[std::size_t(k + i)] = SInt32(text.size());
        text.push_back(b);
        k += taken;
    }
    const Size base = GetHandleSize(textHandle);
    if (OSErr err = PtrAndHand(text.data(), textHandle, Size(text.size()))) return err;
    SetHandleSize(encodingRuns, Size(runs.size()));
    if (OSErr err = MemError()) {
        SetHandleSize(textHandle, base);
        return err;
    }
    if (!runs.empty()) std::memcpy(deref(encodingRuns), runs.data(), runs.size());
    if (paraRuns) {
        map[std::size_t(units)] = SInt32(text.size());
        remap(paraRuns, [&](SInt32 offset) {
            return SInt32(base) + map[std::size_t(std::clamp<SInt64>((SInt64(offset) + 1) / 2, 0, units))];
        });
    }
    return noErr;
}

OSErr WEPutCFString(SInt32 start, SInt32 end, CFStringRef string, UInt32 options, WEReference we) {
    if (!string) return paramErr;
    const CFIndex length = CFStringGetLength(string);
    Handle units;
    if (OSErr err = _WEAllocate(Size(length) * 2, 2, &units)) return err;
    if (length) CFStringGetCharacters(string, CFRange{0, length}, reinterpret_cast<UniChar*>(deref(units)));
    std::vector<UInt8> bytes(derefread(units), derefread(units) + length * 2);
    DisposeHandle(units);
    return WEPut(start, end, bytes.data(), SInt32(bytes.size()), 0x100, options, 0, nullptr, nullptr, we);
}
