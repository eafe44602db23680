#include "platform/textlayout.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace textlayout {
namespace {

// Blanks that take a share of the justification.
constexpr bool isjustblank(UInt8 c) { return c == ' ' || c == '\t' || c == 0xCA; }

constexpr bool isreturn(UInt8 c) { return c == 0x0D || c == 0x0A; }

constexpr bool scales(Scale scale) {
    return scale.numer > 0 && scale.denom > 0 && scale.numer != scale.denom;
}

SInt64 scaledadvance(const Advances& adv, UInt8 c, Scale scale) {
    SInt64 w = SInt64(adv[c]) << 16;
    if (scales(scale)) w = w * scale.numer / scale.denom;
    return w;
}

Fixed clampfixed(SInt64 v) {
    return Fixed(std::clamp<SInt64>(v, std::numeric_limits<Fixed>::min(), std::numeric_limits<Fixed>::max()));
}

// Character types of the 256 Mac Roman bytes.
struct TypeTable {
    std::array<SInt16, 256> t{};
    constexpr TypeTable() {
        for (int c = 0; c < 256; ++c) t[c] = charPunct;  // normal punctuation unless listed below
        for (int c = 0; c < 33; ++c) t[c] = charPunct | punctBlank;
        t[0xCA] = charPunct | punctBlank;
        for (int c = '0'; c <= '9'; ++c) t[c] = charPunct | punctNumber;
        for (int c = 'a'; c <= 'z'; ++c) t[c] = charAscii;
        for (int c = 'A'; c <= 'Z'; ++c) t[c] = charAscii | charUpper;
        for (UInt8 c : {'#', '$', '%', '&', '*', '+', '<', '=', '>', '@', '\\', '^', '_', '`', '|', '~'})
            t[c] = charPunct | punctSymbol;
        for (int c : {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xB0,
                      0xB1, 0xB2, 0xB3, 0xB4, 0xB6, 0xB7, 0xB8, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xD6,
                      0xD7, 0xDA, 0xDB, 0xE0, 0xE1, 0xE4, 0xF0, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC,
                      0xFD, 0xFE, 0xFF})
            t[c] = charPunct | punctSymbol;
        for (int c : {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0xAE, 0xAF, 0xBD, 0xCB, 0xCC, 0xCD, 0xCE,
                      0xD9, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF1, 0xF2,
                      0xF3, 0xF4})
            t[c] = charEuro | charUpper;
        for (int c = 0x87; c <= 0x9F; ++c) t[c] = charEuro;
        for (int c : {0xA7, 0xB5, 0xB9, 0xBB, 0xBC, 0xBE, 0xBF, 0xCF, 0xD8, 0xDE, 0xDF, 0xF5}) t[c] = charEuro;
    }
};
constexpr TypeTable types;

enum class WordClass { word, blank, alone };

WordClass wordclass(UInt8 c) {
    SInt16 t = types.t[c];
    if ((t & charTypeMask) != charPunct || (t & charClassMask) == punctNumber) return WordClass::word;
    if ((t & charClassMask) == punctBlank && !isreturn(c)) return WordClass::blank;
    return WordClass::alone;
}

} // namespace

void charlocations(const Advances& adv, std::span<const UInt8> text, Fixed slop, Scale scale,
                   std::span<Fixed> out) {
    const size_t n = text.size();
    if (out.size() < n + 1) return;
    size_t blanks = 0;
    if (slop != 0)
        for (UInt8 c : text) blanks += isjustblank(c);
    SInt64 x = 0;
    size_t seen = 0;
    out[0] = 0;
    for (size_t i = 0; i < n; ++i) {
        x += scaledadvance(adv, text[i], scale);
        SInt64 extra = 0;
        if (slop != 0) {
            if (blanks > 0) {
                seen += isjustblank(text[i]);
                extra = SInt64(slop) * SInt64(seen) / SInt64(blanks);
            } else {
                extra = SInt64(slop) * SInt64(i + 1) / SInt64(n);
            }
        }
        out[i + 1] = clampfixed(x + extra);
    }
}

Fixed textwidth(const Advances& adv, std::span<const UInt8> text, Scale scale) {
    SInt64 x = 0;
    if (scales(scale)) {
        for (UInt8 c : text) x += scaledadvance(adv, c, scale);
        return clampfixed(x);
    }
    // Unscaled, every advance is whole: the pixels are summed in four lanes
    // and made 16.16 once.
    const UInt8* p = text.data();
    const size_t n = text.size();
    SInt64 a = 0, b = 0, c = 0, d = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        a += adv[p[i]];
        b += adv[p[i + 1]];
        c += adv[p[i + 2]];
        d += adv[p[i + 3]];
    }
    for (; i < n; ++i) a += adv[p[i]];
    x = (a + b + c + d) * 65536;
    return clampfixed(x);
}

Fixed portion(std::span<const UInt8> text) {
    static constexpr auto blanks = [] {
        std::array<UInt8, 256> t{};
        for (int c = 0; c < 256; ++c) t[size_t(c)] = isjustblank(UInt8(c)) ? 1 : 0;
        return t;
    }();
    SInt64 n = 0;
    for (UInt8 c : text) n += blanks[c];
    return clampfixed(n << 16);
}

SInt32 visiblelength(std::span<const UInt8> text) {
    size_t n = text.size();
    while (n > 0) {
        UInt8 c = text[n - 1];
        if (c != ' ' && c != '\t' && !isreturn(c)) break;
        --n;
    }
    return SInt32(n);
}

namespace {
// Locations for text of any length without a heap allocation for short runs.
class Locations {
public:
    Locations(const Advances& adv, std::span<const UInt8> text, Fixed slop, Scale scale) {
        size_t need = text.size() + 1;
        if (need <= small_.size()) {
            locs_ = std::span<Fixed>(small_.data(), need);
        } else {
            large_.reset(new Fixed[need]);
            locs_ = std::span<Fixed>(large_.get(), need);
        }
        charlocations(adv, text, slop, scale, locs_);
    }
    Fixed operator[](size_t i) const { return locs_[i]; }

private:
    std::array<Fixed, 256> small_;
    std::unique_ptr<Fixed[]> large_;
    std::span<Fixed> locs_;
};
} // namespace

HitResult pixeltochar(const Advances& adv, std::span<const UInt8> text, Fixed slop, Fixed pixelWidth,
                      Scale scale) {
    const Fixed minusone = -0x10000;
    if (pixelWidth < 0) return {0, true, minusone};
    const size_t n = text.size();
    if (slop == 0 && !scales(scale)) {
        // Unjustified and unscaled, as a line is broken: the boundaries are
        // the running sums of the advances, walked only as far as the hit.
        size_t i = 0;
        // The advances are whole pixels: while their sum stays within what
        // a Fixed holds, each boundary is the sum itself, neither clamped
        // nor rounded, and a boundary lies past the width just when the sum
        // passes the width's whole pixels. One unsigned compare asks both.
        const SInt64 limit = std::min<SInt64>(pixelWidth >> 16, 32767);
        const UInt64 span = UInt64(limit + 32768);
        SInt64 pixels = 0;
        for (; i < n; ++i) {
            const SInt64 next = pixels + adv[text[i]];
            if (UInt64(next + 32768) > span) {
                if (next < -32768 || next > 32767) break;
                const SInt64 left = pixels << 16, right = next << 16;
                if ((SInt64(pixelWidth) - left) * 2 < right - left) return {SInt32(i), true, minusone};
                return {SInt32(i + 1), false, minusone};
            }
            pixels = next;
        }
        SInt64 x = pixels << 16, left = x;
        for (; i < n; ++i) {
            x += SInt64(adv[text[i]]) << 16;
            const SInt64 right = SInt64(roundfixed(clampfixed(x))) << 16;
            if (right > pixelWidth) {
                if ((SInt64(pixelWidth) - left) * 2 < right - left) return {SInt32(i), true, minusone};
                return {SInt32(i + 1), false, minusone};
            }
            left = right;
        }
        return {SInt32(n), false, clampfixed(SInt64(pixelWidth) - left)};
    }
    Locations loc(adv, text, slop, scale);
    // Characters are hit where they are drawn: between whole-pixel boundaries.
    auto bound = [&](size_t i) { return SInt64(roundfixed(loc[i])) << 16; };
    for (size_t i = 0; i < n; ++i) {
        SInt64 left = bound(i), right = bound(i + 1);
        if (right > pixelWidth) {
            if ((SInt64(pixelWidth) - left) * 2 < right - left) return {SInt32(i), true, minusone};
            return {SInt32(i + 1), false, minusone};
        }
    }
    return {SInt32(n), false, clampfixed(SInt64(pixelWidth) - bound(n))};
}

SInt16 chartopixel(const Advances& adv, std::span<const UInt8> text, Fixed slop, SInt32 offset,
                   Scale scale) {
    size_t o = size_t(std::clamp<SInt64>(offset, 0, SInt64(text.size())));
    Locations loc(adv, text.first(o), 0, scale);
    Fixed x = loc[o];
    if (slop != 0) {
        // Slop depends on the whole text, so measure it over all of it.
        Locations full(adv, text, slop, scale);
        x = full[o];
    }
    return SInt16(std::clamp<SInt32>(roundfixed(x), -32768, 32767));
}

BreakCode styledlinebreak(const Advances& adv, std::span<const UInt8> text, SInt32 textStart,
                          SInt32 textEnd, Fixed& width, SInt32& offset) {
    const SInt32 len = SInt32(text.size());
    textEnd = std::clamp(textEnd, 0, len);
    textStart = std::clamp(textStart, 0, textEnd);
    const bool first = offset != 0;

    SInt32 limit = textEnd;
    bool hasreturn = false;
    for (SInt32 i = textStart; i < textEnd; ++i) {
        if (text[size_t(i)] == kReturn) {
            limit = i + 1;
            hasreturn = true;
            break;
        }
    }

    const SInt64 avail = width;
    SInt64 x = 0;
    SInt32 overflow = -1;
    for (SInt32 i = textStart; i < limit; ++i) {
        UInt8 c = text[size_t(i)];
        SInt64 w = SInt64(adv[c]) << 16;
        if (x + w > avail && !isbreakblank(c)) {
            overflow = i;
            break;
        }
        x += w;
    }

    if (overflow < 0) {
        width = clampfixed(avail - x);
        offset = hasreturn ? limit : textEnd;
        return hasreturn ? breakWord : breakOverflow;
    }

    // The last blank before the overflow (never the line's first byte).
    SInt32 blank = overflow - 1;
    while (blank >= 1 && !isbreakblank(text[size_t(blank)])) --blank;
    if (blank >= 1) {
        offset = blank + 1;
        if (offset > textStart)
            width = clampfixed(avail - textwidth(adv, text.subspan(size_t(textStart), size_t(offset - textStart))));
        return breakWord;
    }

    SInt32 o = overflow;
    if (first && o <= textStart) o = std::min(textStart + 1, limit);
    if (o > textStart) width = clampfixed(avail - textwidth(adv, text.subspan(size_t(textStart), size_t(o - textStart))));
    offset = o;
    return breakChar;
}

SInt16 charactertype(UInt8 c) { return types.t[c]; }

WordRange findword(std::span<const UInt8> text, SInt32 offset, bool leadingEdge) {
    const SInt32 len = SInt32(text.size());
    offset = std::clamp(offset, 0, len);
    SInt32 c = leadingEdge ? offset : offset - 1;
    if (c < 0 || c >= len) return {offset, offset};
    WordClass cls = wordclass(text[size_t(c)]);
    if (cls == WordClass::alone) return {c, c + 1};
    SInt32 start = c, end = c + 1;
    while (start > 0 && wordclass(text[size_t(start - 1)]) == cls) --start;
    while (end < len && wordclass(text[size_t(end)]) == cls) ++end;
    return {start, end};
}

} // namespace textlayout
