/*
 * Turns the value held in a fred, a length-prefixed string or a text handle into a number, boolean
 * or text, and writes numbers and booleans back as text. Text on its way to a number or boolean
 * first goes into a Str255, filled by textof or handtostring, and is then parsed by the string
 * functions. Functions that take a non-const fred may leave it rewritten in the requested form,
 * while those that take a const one only read it. An SInt16 result is 0 for success, otherwise an
 * error code.
 */
#include "foundation/convert.h"

#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "platform/memory.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// The length goes into a single byte, so s may hold at most 255 characters; out needs room for one
// byte more than s.
void setpstring(StringPtr out, std::string_view s) {
    out[0] = static_cast<unsigned char>(s.size());
    std::memcpy(out + 1, s.data(), s.size());
}

// The text of a fred in text form, read as a short string: a text handle,
// also one kept inline, without its trailing NULs.
void textof(const fred* f, StringPtr out) {
    if (f->format != fredstring) {
        handtostring(f->text, out);
        return;
    }
    stringtostring(f->str, out);
    // In a fredstring the integer field is a marker, not a value. Only text marked as an inline
    // handle is trimmed: a length of 3 with bytes 'a', 'b', 0 becomes 2.
    if (f->integer == fredinlinehand)
        while (out[0] > 0 && out[out[0]] == 0) --out[0];
}

} // namespace

// --- conversions of a fred -----------------------------------------------------

SInt16 fredtolong(fred* f, SInt32* out) {
    SInt32 n;
    switch (f->format) {
    case fredlong:
        *out = f->integer;
        return 0;
    case freddouble: {
        double x = f->dbl;
        // The cast drops the fraction, so -2.7 gives -2. The bounds lie one outside the SInt32
        // range because 2147483647.5 still truncates to a legal value. Anything beyond them, and
        // NaN, which fails both comparisons, gives INT32_MIN instead of an undefined cast.
        n = (x > -2147483649.0 && x < 2147483648.0) ? static_cast<SInt32>(x) : INT32_MIN;
        break;
    }
    case fredhand:
    case fredstring: {
        Str255 s;
        textof(f, s);
        if (SInt16 err = stringtolong(s, &n)) return err;
        break;
    }
    default:
        return errnotinteger;
    }
    // Reached only after a successful conversion; the error returns above leave both the fred and
    // *out as they were.
    longtofred(n, f);
    *out = n;
    return 0;
}

SInt16 convertdouble(fred* f, double* out) {
    double x;
    switch (f->format) {
    case freddouble:
        *out = f->dbl;
        return 0;
    case fredlong:
        x = f->integer;
        break;
    case fredhand:
    case fredstring: {
        Str255 s;
        textof(f, s);
        if (SInt16 err = stringtodouble(s, &x))
            return f->format == fredhand || f->integer == fredinlinehand ? errnothandnumber : err;
        break;
    }
    default:
        *out = 0;
        return errnotnumber;
    }
    doubletofred(x, f);
    *out = x;
    return 0;
}

SInt16 fredtobool(fred* f, UInt16* out) {
    if (f->format == fredbool) {
        *out = static_cast<UInt16>(f->integer);
        return 0;
    }
    formatfred(f, fredstring);
    Str255 s;
    textof(f, s);
    return stringtobool(s, out);
}

// Works from a const fred, so unlike fredtostring it doesn't change the value's format. A format
// not listed here gives an empty string.
void fredtotext(const fred* f, StringPtr out) {
    switch (f->format) {
    case fredlong:
        longtostring(f->integer, out);
        break;
    case freddouble:
        doubletostring(f->dbl, out);
        break;
    case fredbool:
        booltostring(static_cast<UInt16>(f->integer), out);
        break;
    case fredfool:
        fooltostring(static_cast<UInt16>(f->integer), out);
        break;
    case fredhand:
    case fredstring:
        textof(f, out);
        break;
    default:
        out[0] = 0;
    }
}

SInt16 fredtotexthand(const fred* f, Handle* out) {
    // Handle text is copied directly, since a detour through the Str255 below would limit it to
    // 255 bytes.
    if (f->format == fredhand) return handtonewh(f->text, out);
    // A text handle kept inline is copied whole, as the handle would be.
    if (f->format == fredstring && f->integer == fredinlinehand) return stringtonewh(f->str, out);
    Str255 s;
    fredtotext(f, s);
    return stringtonewh(s, out);
}

SInt16 fredtostring(fred* f, StringPtr out) {
    formatfred(f, fredstring);
    textof(f, out);
    return 0;
}

SInt16 fredtohand(fred* f, Handle h) {
    // Checked before formatfred, so a null target leaves the fred unconverted.
    if (!h) return errnullhandle;
    formatfred(f, fredhand);
    return handtohand(f->text, h);
}

SInt16 fredtonewh(fred* f, Handle* out) {
    formatfred(f, fredhand);
    return handtonewh(f->text, out);
}

SInt16 fredtonewcstrh(fred* f, Handle* out) {
    if (SInt16 err = fredtonewh(f, out)) return err;
    Size size = GetHandleSize(*out);
    // Text that already ends in NUL gets no second one. If the append fails, the new handle is
    // disposed and *out cleared, so the caller has nothing to free.
    if (size > 0 && deref(*out)[size - 1] != 0 && appendcharhand(*out, 0)) {
        DisposeHandle(*out);
        *out = Handle();
        return errnomemory;
    }
    return 0;
}

// On success the caller owns the new string and must release it.
SInt16 fredtonewcfstring(fred* f, CFStringRef* out) {
    formatfred(f, fredhand);
    const UInt8* text = deref(f->text);
    *out = CFStringCreateWithBytes(kCFAllocatorDefault, text, text ? GetHandleSize(f->text) : 0,
                                   kCFStringEncodingMacRoman, false);
    return *out ? 0 : errnomemory;
}

// --- texts to numbers and booleans ----------------------------------------------

SInt16 stringtolong(ConstStr255Param s, SInt32* out) {
    if (s[0] == 0) {
        *out = 0;
        return 0;
    }
    if (stringisnumber(s) != 1) return errnotinteger;
    bool negative = false;
    SInt32 value = 0;
    for (int i = 1; i <= s[0]; ++i) {
        UInt8 c = s[i];
        if (c == '-') {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            // Both checks come before the arithmetic they guard, so value never overflows. For
            // "2147483648", 214748364 passes here and becomes 2147483640, which exceeds 2147483647
            // - 8 and is refused; with a final 7 it just fits.
            if (value > 214748364) return errnotinteger;
            value *= 10;
            if (value > 2147483647 - (c - '0')) return errnotinteger;
            value += c - '0';
        }
    }
    *out = negative ? -value : value;
    return 0;
}

// An empty string counts as 0. *out is set to 0.0 first and keeps that value on every error
// return.
SInt16 stringtodouble(ConstStr255Param s, double* out) {
    *out = 0.0;
    if (s[0] == 0) return 0;
    if (stringisnumber(s) == 0) return errnotnumber;
    // Digits around the point are supplied where the text leaves them out (".5", "5.").
    char text[260];
    int length = 0;
    UInt8 separator = decimalseparator();
    for (int i = 1; i <= s[0]; ++i) {
        if (s[i] == ' ') continue;
        bool point = s[i] == '.' || s[i] == separator;
        // Spaces are dropped and the local decimal separator becomes '.', the only point
        // from_chars accepts. "-.5" becomes "-0.5" here, and "5." becomes "5.0" after the loop.
        if (point && (length == 0 || text[length - 1] == '-')) text[length++] = '0';
        text[length++] = point ? '.' : static_cast<char>(s[i]);
    }
    if (text[length - 1] == '.') text[length++] = '0';
    double x = 0.0;
    auto [end, error] = std::from_chars(text, text + length, x, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) return errnullhandle;
    // Parsing must consume the whole text; a number followed by leftover characters is refused.
    if (error != std::errc() || end != text + length) return errnotnumber;
    *out = x;
    return 0;
}

SInt16 handtolong(Handle h, SInt32* out) {
    Str255 s;
    handtostring(h, s);
    return stringtolong(s, out);
}

SInt16 handtodouble(Handle h, double* out) {
    Str255 s;
    handtostring(h, s);
    return stringtodouble(s, out);
}

SInt16 handtobool(Handle h, UInt16* out) {
    Str255 s;
    handtostring(h, s);
    return stringtobool(s, out);
}

int equalhand(Handle h, ConstStr255Param s) {
    Str255 text;
    handtostring(h, text);
    return myequalstring(text, s);
}

SInt16 cfstringtostring(CFStringRef str, StringPtr out) {
    out[0] = 0;
    fred f{};
    if (SInt16 err = CFStringtonewfred(str, &f)) return err;
    textof(&f, out);
    // The fred can go only now, after textof has copied its text into out. On the earlier error
    // return, out is already an empty string.
    disposfred(&f);
    return 0;
}

// --- values into text handles ---------------------------------------------------

SInt16 booltohand(UInt16 b, Handle h) {
    Str255 s;
    booltostring(b, s);
    return stringtohand(s, h);
}

SInt16 longtohand(SInt32 n, Handle h) {
    Str255 s;
    longtostring(n, s);
    return stringtohand(s, h);
}

SInt16 doubletohand(double x, Handle h) {
    Str255 s;
    doubletostring(x, s);
    return stringtohand(s, h);
}

SInt16 booltonewh(UInt16 b, Handle* out) {
    Str255 s;
    booltostring(b, s);
    return stringtonewh(s, out);
}

SInt16 longtonewh(SInt32 n, Handle* out) {
    Str255 s;
    longtostring(n, s);
    return stringtonewh(s, out);
}

SInt16 doubletonewh(double x, Handle* out) {
    Str255 s;
    doubletostring(x, s);
    return stringtonewh(s, out);
}

SInt16 loctonewh(SInt16 h, SInt16 v, Handle* out) {
    Str255 s, part;
    longtostring(h, s);
    // The length byte is raised first and then serves as the index of the comma. With h = 10 and v
    // = -5, s grows from "10" to "10," and then "10,-5"; two SInt16 values need at most 13
    // characters.
    s[++s[0]] = ',';
    longtostring(v, part);
    appendstring(part, s);
    return stringtonewh(s, out);
}

void booltostring(UInt16 b, StringPtr out) {
    setpstring(out, b ? "true" : "false");
}

void fooltostring(UInt16 b, StringPtr out) {
    setpstring(out, b ? "down" : "up");
}
