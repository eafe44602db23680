#include "foundation/numformat.h"

#include "foundation/texthand.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

SInt16 formlead = 1;
SInt16 formdeci = 1;
SInt16 formtrail = 0;
SInt16 formpound = 6;

namespace {

constexpr std::string_view defaultpicture = "0.######";
constexpr int maxdecimals = 15;
constexpr int fixedsignificant = 36; // digits the fixed conversion can give

// A text being built, at most 600 characters, later cut to 255.
struct TextBuffer {
    char chars[600];
    int length = 0;
    void add(char c) {
        if (length < int(sizeof chars)) chars[length++] = c;
    }
    void add(std::string_view s) {
        for (char c : s) add(c);
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count; ++i) add(c);
    }
    void topstring(StringPtr out) const {
        int n = std::min(length, 255);
        std::memcpy(out + 1, chars, std::size_t(n));
        out[0] = static_cast<unsigned char>(n);
    }
};

void setpstring(StringPtr out, std::string_view s) {
    TextBuffer b;
    b.add(s);
    b.topstring(out);
}

void restoredefault() {
    Handle h = mainglobals.numberformat;
    if (h && resizecheckedhandle(h, Size(defaultpicture.size())))
        std::memcpy(deref(h), defaultpicture.data(), defaultpicture.size());
    formlead = 1;
    formdeci = 1;
    formtrail = 0;
    formpound = 6;
}

// The platform's NaN code: the eight bits of the fraction below the quiet bit.
void nantext(double x, StringPtr out) {
    auto bits = std::bit_cast<std::uint64_t>(x);
    char text[16];
    std::snprintf(text, sizeof text, "NAN(%03u)", unsigned((bits >> 43) & 0xFF));
    setpstring(out, text);
}

// Significant digits of x (positive, finite): x ~ d * 10^e.
struct Digits {
    char d[64];
    int n = 0;
    int e = 0;
    std::string_view view() const { return {d, std::size_t(n)}; }
};

// False when the fixed style needs more digits than the conversion gives.
bool decimaldigits(double x, SInt16 style, SInt16 count, Digits& out) {
    char buffer[400];
    const char* end;
    if (style == dblfixed) {
        int decimals = std::clamp<int>(count, 0, fixedsignificant);
        int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
        const char* point = std::strchr(buffer, '.');
        int integers = point ? int(point - buffer) : length;
        if ((x >= 1 ? integers : 0) + decimals > fixedsignificant) return false;
        end = buffer + length;
        out.e = -decimals;
    } else {
        int significant = std::clamp<int>(count, 1, fixedsignificant);
        std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, x);
        end = std::strchr(buffer, 'e');
        out.e = std::atoi(end + 1) - (significant - 1);
    }
    // Leading zeros are dropped; a value rounded to zero is the digit 0.
    const char* p = buffer;
    while (p < end && (*p == '0' || *p == '.')) ++p;
    for (; p < end && out.n < int(sizeof out.d); ++p)
        if (*p != '.') out.d[out.n++] = *p;
    if (out.n == 0) {
        out.d[out.n++] = '0';
        out.e = 0;
    }
    return true;
}

// Removes trailing zeros after a point; the point too when keeppoint is false
// and nothing follows it.
void trimfraction(TextBuffer& b, int pointat, bool keeppoint) {
    while (b.length > pointat + 1 && b.chars[b.length - 1] == '0') --b.length;
    if (!keeppoint && b.length == pointat + 1) --b.length;
}

// The text of a number value under the decoded picture.
void numbertext(const fred* f, TextBuffer& out) {
    // An integer, or a double holding one exactly, under a picture of at most
    // one leading zero and no fixed decimals is its digits alone, which is
    // what the conversion below makes of it.
    if (formlead <= 1 && formtrail == 0 &&
        (f->format == fredlong || (std::fabs(f->dbl) < 1e15 && f->dbl == std::trunc(f->dbl)))) {
        const long long n = f->format == fredlong ? f->integer : static_cast<long long>(f->dbl);
        out.length = int(std::to_chars(out.chars, out.chars + sizeof out.chars, n).ptr - out.chars);
        return;
    }
    Str255 raw;
    if (f->format == fredlong) {
        longtostring(f->integer, raw);
    } else {
        dbl2string(raw, dblfixed, SInt16(std::min(formtrail + formpound, maxdecimals)), f->dbl);
        if (raw[0] && raw[raw[0]] == '?') doubletostring(f->dbl, raw);
    }
    std::string_view text(reinterpret_cast<const char*>(raw + 1), raw[0]);
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    std::size_t point = text.find('.');
    std::string_view integers = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    while (integers.size() > 1 && integers[0] == '0') integers.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);

    if (negative) out.add('-');
    out.repeat('0', formlead - int(integers.size()));
    out.add(integers);
    if (formdeci == 1 && (formtrail > 0 || (formpound > 0 && !fraction.empty()))) out.add('.');
    for (int i = 0; i < formtrail; ++i) {
        if (!fraction.empty()) {
            out.add(fraction[0]);
            fraction.remove_prefix(1);
        } else {
            out.add('0');
        }
    }
    out.add(fraction.substr(0, std::size_t(std::max<int>(formpound, 0))));
    out.length = std::min(out.length, 255);
}

// Puts text into the fred's handle (created or resized), format 4; a text
// that cannot be stored leaves format 4 with an empty or no handle.
void storeinhandle(fred* f, const UInt8* chars, int length) {
    f->format = fredhand;
    if (!f->text) {
        f->text = newcheckedhandle(length);
        if (!f->text) return;
    } else if (!resizecheckedhandle(f->text, length)) {
        SetHandleSize(f->text, 0);
        return;
    }
    if (length) std::memcpy(deref(f->text), chars, std::size_t(length));
}

void storeinline(fred* f, const UInt8* chars, int length) {
    f->format = fredstring;
    f->str[0] = static_cast<UInt8>(length);
    if (length) std::memmove(f->str + 1, chars, std::size_t(length));
}

} // namespace

void initformat() {
    restoredefault();
}

void decodeformat() {
    Str255 picture;
    handtostring(mainglobals.numberformat, picture);
    bool point = false, pound = false;
    int lead = 0, trail = 0, pounds = 0;
    bool valid = picture[0] > 0;
    for (int i = 1; valid && i <= picture[0]; ++i) {
        switch (picture[i]) {
        case '.':
            valid = !point;
            point = true;
            break;
        case '0':
            if (!point)
                ++lead;
            else if (pound)
                valid = false;
            else
                ++trail;
            break;
        case '#':
            if (point) {
                ++pounds;
                pound = true;
            }
            break;
        default:
            valid = false;
        }
    }
    if (!valid) {
        restoredefault();
        return;
    }
    formlead = SInt16(lead);
    formdeci = point ? 1 : 0;
    formtrail = SInt16(trail);
    formpound = SInt16(pounds);
}

namespace {

// The number written under the number format, out of line so that the
// integers below save no register.
[[gnu::noinline]] int formattedchars(const fred* f, UInt8* out, int room) {
    TextBuffer text;
    numbertext(f, text);
    if (text.length > room) return -1;
    std::memcpy(out, text.chars, std::size_t(text.length));
    return text.length;
}

} // namespace

int numbertochars(const fred* f, UInt8* out, int room) {
    // An integer under a picture that writes its digits alone (numbertext's
    // first case) goes straight into the room when the room holds any.
    if (f->format == fredlong && formlead <= 1 && formtrail == 0 && room >= 11) [[likely]] {
        char* at = reinterpret_cast<char*>(out);
        return int(std::to_chars(at, at + room, f->integer).ptr - at);
    }
    return formattedchars(f, out, room);
}

SInt16 formatfred(fred* f, SInt16 target) {
    if (f->format == target) return 0;
    switch (f->format) {
    case fredbool:
        storeinline(f, reinterpret_cast<const UInt8*>(f->integer ? "true" : "false"),
                    f->integer ? 4 : 5);
        break;
    case fredfool:
        storeinline(f, reinterpret_cast<const UInt8*>(f->integer ? "down" : "up"),
                    f->integer ? 4 : 2);
        break;
    case fredlong:
    case freddouble: {
        TextBuffer text;
        numbertext(f, text);
        const auto* chars = reinterpret_cast<const UInt8*>(text.chars);
        if (text.length <= fredinlinemax)
            storeinline(f, chars, text.length);
        else
            storeinhandle(f, chars, text.length);
        break;
    }
    default:
        break;
    }
    if (f->format == fredstring && target == fredhand) {
        UInt8 chars[32];
        int length = f->str[0];
        std::memcpy(chars, f->str + 1, std::size_t(length));
        storeinhandle(f, chars, length);
    } else if (f->format == fredhand && target == fredstring) {
        const UInt8* text = deref(f->text);
        if (!text || GetHandleSize(f->text) <= fredinlinemax) {
            handtostring(f->text, f->str);
            f->format = fredstring;
        }
    }
    return 0;
}

void dbl2string(StringPtr out, SInt16 style, SInt16 digits, double x) {
    if (x == 0) return setpstring(out, "0");
    if (std::isinf(x)) return setpstring(out, x < 0 ? "-INF" : "INF");
    if (std::isnan(x)) return nantext(x, out);
    Digits sig;
    if (!decimaldigits(std::fabs(x), style, digits, sig)) return setpstring(out, "?");
    std::string_view d = sig.view();
    int n = sig.n;
    int p = n + sig.e;
    if (p < -253 || p > 255) return setpstring(out, "Overflow");
    TextBuffer b;
    if (std::signbit(x)) b.add('-');
    if (p < 1) {
        b.add("0.");
        int pointat = b.length - 1;
        b.repeat('0', -p);
        b.add(d);
        trimfraction(b, pointat, true);
    } else if (p >= n) {
        b.add(d);
        b.repeat('0', p - n);
    } else {
        b.add(d.substr(0, std::size_t(p)));
        int pointat = b.length;
        b.add('.');
        b.add(d.substr(std::size_t(p)));
        trimfraction(b, pointat, false);
    }
    b.topstring(out);
}

void doubletostring(double x, StringPtr out) {
    dbl2string(out, dblfloating, 15, x);
}
