#include "platform/scriptmanager.h"

#include "platform/memory.h"
#include "platform/textutils.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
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

// A number symbol of the C library's locale (UTF-8) as one Mac Roman
// character; the fallback when it has none or Mac Roman cannot show it.
UInt8 symbol(const char* text, UInt8 fallback) {
    if (!text || !*text) return fallback;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    char32_t c = p[0];
    if (c >= 0xC0) {
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : 0x1F;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80) return fallback;
            c = c << 6 | (p[k] & 0x3F);
        }
    }
    if (c == 0x202F || c == 0x2009) c = 0xA0;  // thin and narrow spaces group as a no-break space
    UInt8 out = 0;
    return UnicodeToMacRoman(c, &out) && out >= 0x20 ? out : fallback;
}

// The number parts of the locale. The C library's locale data give the
// decimal point and the group separator (no other library is opened at
// start-up for them); a locale it does not have keeps the en_US symbols.
std::vector<UInt8> numberparts() {
    const std::string name = LocaleFromEnvironment("LC_NUMERIC", "en_US");
    UInt8 decimal = '.', thousands = ',';
    for (const std::string& full : {name + ".UTF-8", name + ".utf8"}) {
        locale_t locale = newlocale(LC_NUMERIC_MASK, full.c_str(), locale_t(0));
        if (!locale) continue;
        decimal = symbol(nl_langinfo_l(RADIXCHAR, locale), '.');
        thousands = symbol(nl_langinfo_l(THOUSEP, locale), ',');
        freelocale(locale);
        break;
    }
    if (thousands == decimal) thousands = decimal == ',' ? '.' : ',';
    const UInt8 plus = '+', minus = '-', percent = '%';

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
