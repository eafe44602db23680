#include "platform/scriptmanager.h"

#include "platform/memory.h"
#include "platform/textutils.h"

#include <unicode/unum.h>
#include <unicode/utf16.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

SInt32 fontforce = 0;

} // namespace

SInt32 GetScriptManagerVariable(SInt16 selector) { return selector == smFontForce ? fontforce : 0; }

OSErr SetScriptManagerVariable(SInt16 selector, SInt32 value) {
    if (selector != smFontForce) return -5;
    fontforce = value;
    return noErr;
}

namespace {

// Number-parts tokens: index - 1 of the table's 31 characters.
enum : int {
    tokLeftQuote = 1, tokRightQuote, tokLeadPlacer, tokLeader, tokNonLeader, tokZeroLead, tokPercent,
    tokPlusSign, tokMinusSign, tokThousands, tokReserved, tokEscape, tokDecPoint, tokEPlus, tokEMinus,
};

void putword(std::vector<UInt8>& out, std::size_t at, UInt16 v) {
    out[at] = UInt8(v >> 8);
    out[at + 1] = UInt8(v);
}

// One number symbol of the locale as a Mac Roman character; the fallback
// when ICU has none or Mac Roman cannot show it in one byte.
UInt8 symbol(const UNumberFormat* format, UNumberFormatSymbol which, UInt8 fallback) {
    if (!format) return fallback;
    UChar text[8]{};
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = unum_getSymbol(format, which, text, 8, &status);
    if (U_FAILURE(status) || n < 1) return fallback;
    UChar32 c = 0;
    int32_t i = 0;
    U16_NEXT(text, i, n, c);
    if (i != n) {
        // A sign with direction marks around it: its one visible character.
        for (i = 0; i < n;) {
            U16_NEXT(text, i, n, c);
            if (c != 0x200E && c != 0x200F && c != 0x061C) break;
        }
    }
    if (c == 0x202F || c == 0x2009) c = 0xA0;  // thin and narrow spaces group as a no-break space
    UInt8 out = 0;
    return UnicodeToMacRoman(char32_t(c), &out) && out >= 0x20 ? out : fallback;
}

std::vector<UInt8> numberparts() {
    std::string locale = LocaleFromEnvironment("LC_NUMERIC", "en_US");
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, locale.c_str(), nullptr, &status);
    if (U_FAILURE(status)) format = nullptr;
    UInt8 decimal = symbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL, '.');
    UInt8 thousands = symbol(format, UNUM_GROUPING_SEPARATOR_SYMBOL, ',');
    if (thousands == decimal) thousands = decimal == ',' ? '.' : ',';
    UInt8 plus = symbol(format, UNUM_PLUS_SIGN_SYMBOL, '+');
    UInt8 minus = symbol(format, UNUM_MINUS_SIGN_SYMBOL, '-');
    UInt8 percent = symbol(format, UNUM_PERCENT_SYMBOL, '%');
    if (format) unum_close(format);

    std::vector<UInt8> t(std::size_t(kIntlPartsSize), 0);
    putword(t, 0, 1);  // version
    auto token = [&](int k, UInt8 c) { putword(t, std::size_t(2 * k), c); };
    token(tokLeftQuote, '\'');
    token(tokRightQuote, '\'');
    token(tokLeadPlacer, '^');
    token(tokLeader, ' ');
    token(tokNonLeader, '#');
    token(tokZeroLead, '0');
    token(tokPercent, percent);
    token(tokPlusSign, plus);
    token(tokMinusSign, minus);
    token(tokThousands, thousands);
    token(tokEscape, '\\');
    token(tokDecPoint, decimal);
    token(tokEPlus, 'E');
    token(tokEMinus, 'E');
    // Four texts of up to ten characters, each a count less one and the
    // characters: the exponent with a plus, with a minus, with either; the digits.
    std::size_t at = 64;
    auto text = [&](std::initializer_list<UInt8> chars) {
        putword(t, at, UInt16(chars.size() - 1));
        std::size_t i = at + 2;
        for (UInt8 c : chars) {
            putword(t, i, c);
            i += 2;
        }
        at += 22;
    };
    text({'E', plus});
    text({'E', minus});
    text({'E'});
    text({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    return t;  // the last 20 bytes are reserved
}

} // namespace

Handle GetIntlResource(SInt16 kind) {
    if (kind != kIntlTokenizer) return Handle();
    std::vector<UInt8> parts = numberparts();
    const Size header = 64;
    Handle h = NewHandleClear(header + kIntlPartsSize);
    if (!h) return Handle();
    UInt8* p = deref(h);
    const UInt32 offset = UInt32(header);
    for (int i = 0; i < 4; ++i) p[kIntlPartsOffsetAt + i] = UInt8(offset >> (24 - 8 * i));
    std::memcpy(p + header, parts.data(), parts.size());
    return h;
}
