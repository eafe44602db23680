// Date and time texts in the forms of the user's locale, formatted by ICU:
// the short date, the long date with its weekday, the abbreviated date with
// abbreviated names, and the time without or with seconds. The locale comes
// from LC_ALL, LC_TIME or LANG (en_US when none names one); test runs
// (VELMORA_TEST=1) always use en_US, so their texts are the same everywhere.
//
// The seconds given are already local time, so they are formatted as the
// wall clock of a zone without offset. Spaces of other widths (ICU puts a
// narrow no-break space before AM and PM) become plain spaces; a text that
// Mac Roman still cannot express (names in another script) is formatted in
// en_US instead, text by text.
#include "platform/datetexts.h"

#include "platform/lazylibs.h"
#include "platform/textutils.h"

#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/ustring.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr double unixto1904 = 2082844800.0;
std::string localeoverride;
bool overridden = false;

std::string localefromenvironment() { return LocaleFromEnvironment("LC_TIME", "en_US"); }

struct closer {
    void operator()(UDateFormat* f) const { udat_close(f); }
};
using formatter = std::unique_ptr<UDateFormat, closer>;

const UChar zone[] = {'G', 'M', 'T', 0};

// A formatter of the form for the locale; null when ICU has none.
formatter open(const std::string& locale, datetext form) {
    if (!vellazy::available(vellazy::library::icui18n)) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* f = nullptr;
    switch (form) {
    case datetext::shortdate: f = udat_open(UDAT_NONE, UDAT_SHORT, locale.c_str(), zone, -1, nullptr, 0, &status); break;
    case datetext::longdate: f = udat_open(UDAT_NONE, UDAT_FULL, locale.c_str(), zone, -1, nullptr, 0, &status); break;
    case datetext::time: f = udat_open(UDAT_SHORT, UDAT_NONE, locale.c_str(), zone, -1, nullptr, 0, &status); break;
    case datetext::timeseconds:
        f = udat_open(UDAT_MEDIUM, UDAT_NONE, locale.c_str(), zone, -1, nullptr, 0, &status);
        break;
    case datetext::abbrevdate: {
        // The year, abbreviated month, day and abbreviated weekday, in the
        // locale's order.
        UDateTimePatternGenerator* g = udatpg_open(locale.c_str(), &status);
        if (U_FAILURE(status)) return nullptr;
        const UChar skeleton[] = {'y', 'M', 'M', 'M', 'E', 'd', 0};
        UChar pattern[128];
        const int32_t n = udatpg_getBestPattern(g, skeleton, -1, pattern, 128, &status);
        udatpg_close(g);
        if (U_FAILURE(status) || n >= 128) return nullptr;
        f = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.c_str(), zone, -1, pattern, n, &status);
        break;
    }
    }
    if (U_FAILURE(status)) {
        if (f) udat_close(f);
        return nullptr;
    }
    // Parsing reads only real dates and times (no 13th month, no hour 25),
    // while blanks of any width still match.
    udat_setLenient(f, false);
    udat_setBooleanAttribute(f, UDAT_PARSE_ALLOW_WHITESPACE, true, &status);
    udat_setBooleanAttribute(f, UDAT_PARSE_PARTIAL_LITERAL_MATCH, true, &status);
    return formatter(f);
}

// Opening a formatter loads the locale's data: each is kept for the run.
UDateFormat* cached(const std::string& locale, datetext form) {
    static std::map<std::pair<std::string, datetext>, formatter> made;
    auto key = std::make_pair(locale, form);
    auto it = made.find(key);
    if (it == made.end()) it = made.emplace(key, open(locale, form)).first;
    return it->second.get();
}

bool formatin(const std::string& locale, SInt64 secs, datetext form, Str255 out) {
    UDateFormat* f = cached(locale, form);
    if (!f) return false;
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[256];
    const double when = (double(secs) - unixto1904) * 1000.0;
    const int32_t n = udat_format(f, when, buffer, 256, nullptr, &status);
    if (U_FAILURE(status) || n > 255) return false;
    std::u16string text(reinterpret_cast<const char16_t*>(buffer), std::size_t(n));
    for (char16_t& c : text)
        if (c == 0x00A0 || c == 0x202F || c == 0x2009 || c == 0x2007) c = u' ';
    std::string roman;
    if (!Utf16ToMacRoman(text, roman) || roman.size() > 255) return false;
    out[0] = UInt8(roman.size());
    std::memcpy(out + 1, roman.data(), roman.size());
    return true;
}

} // namespace

bool formatdatetext(SInt64 secs, datetext form, Str255 out) {
    const std::string locale = overridden ? localeoverride : localefromenvironment();
    return formatin(locale, secs, form, out) || (locale != "en_US" && formatin("en_US", secs, form, out));
}

void SetDateLocaleForTesting(const char* locale) {
    overridden = locale != nullptr;
    localeoverride = locale ? locale : "";
}

namespace {

int parsein(const std::string& locale, const std::u16string& text, datetext form, SInt64* secs) {
    UDateFormat* f = cached(locale, form);
    if (!f) return 0;
    UErrorCode status = U_ZERO_ERROR;
    int32_t at = 0;
    const UDate when =
        udat_parse(f, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &at, &status);
    if (U_FAILURE(status) || at <= 0) return 0;
    const double s = std::floor(when / 1000.0) + unixto1904;
    if (!(s > -9.0e15 && s < 9.0e15)) return 0;
    *secs = SInt64(s);
    return at;
}

} // namespace

int parsedatetext(const UInt8* text, int count, datetext form, SInt64* secs) {
    if (count <= 0) return 0;
    // Mac Roman characters are one UTF-16 unit each, so the units ICU used
    // are the characters used.
    std::u16string wide = MacRomanToUtf16(std::string_view(reinterpret_cast<const char*>(text), std::size_t(count)));
    if (int(wide.size()) != count) return 0;
    const std::string locale = overridden ? localeoverride : localefromenvironment();
    int used = parsein(locale, wide, form, secs);
    if (used == 0 && locale != "en_US") used = parsein("en_US", wide, form, secs);
    return used;
}

void datefieldorder(char order[4]) {
    std::strcpy(order, "MDY");
    const std::string locale = overridden ? localeoverride : localefromenvironment();
    // Each locale's order is read from its pattern once.
    static std::map<std::string, std::string> known;
    if (auto it = known.find(locale); it != known.end()) {
        std::strcpy(order, it->second.c_str());
        return;
    }
    struct remember {
        const std::string& locale;
        char* order;
        ~remember() { known[locale] = order; }
    } note{locale, order};
    UDateFormat* f = cached(locale, datetext::shortdate);
    if (!f) return;
    UErrorCode status = U_ZERO_ERROR;
    UChar pattern[128];
    const int32_t n = udat_toPattern(f, false, pattern, 128, &status);
    if (U_FAILURE(status) || n >= 128) return;
    int at = 0;
    bool quoted = false;
    for (int32_t i = 0; i < n && at < 3; ++i) {
        const UChar c = pattern[i];
        if (c == '\'') quoted = !quoted;
        if (quoted) continue;
        const char field = c == 'y' ? 'Y' : c == 'M' || c == 'L' ? 'M' : c == 'd' ? 'D' : 0;
        if (field && (at == 0 || order[at - 1] != field)) order[at++] = field;
    }
    if (at != 3) std::strcpy(order, "MDY");
}

namespace {

const UChar intlpattern[] = u"yyyy-MM-dd HH:mm:ss ZZZ";

formatter openinternational(const UChar* zoneid) {
    if (!vellazy::available(vellazy::library::icui18n)) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* f = udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US", zoneid, -1, intlpattern, -1, &status);
    if (U_FAILURE(status)) {
        if (f) udat_close(f);
        return nullptr;
    }
    udat_setLenient(f, false);
    return formatter(f);
}

} // namespace

bool formatinternational(SInt64 secs, Str255 out) {
    const SInt64 instant = MacToUnixSeconds(secs);
    const SInt64 offset = secs - SInt64(unixto1904) - instant;
    const SInt64 magnitude = offset < 0 ? -offset : offset;
    if (magnitude >= 86400) return false;
    // A zone of the host's offset at that instant, so ICU writes what the
    // host's clock reads.
    char id[16];
    std::snprintf(id, sizeof id, "GMT%c%02d:%02d", offset < 0 ? '-' : '+', int(magnitude / 3600),
                  int(magnitude / 60 % 60));
    UChar zoneid[16];
    for (int i = 0; i < 16; ++i) zoneid[i] = UChar(id[i]);
    formatter f = openinternational(zoneid);
    if (!f) return false;
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[64];
    const int32_t n = udat_format(f.get(), double(instant) * 1000.0, buffer, 64, nullptr, &status);
    if (U_FAILURE(status) || n > 63) return false;
    out[0] = UInt8(n);
    for (int32_t i = 0; i < n; ++i) out[i + 1] = buffer[i] < 0x80 ? UInt8(buffer[i]) : UInt8('?');
    return true;
}

bool parseinternational(const UInt8* text, int count, SInt64* secs) {
    static formatter reader = openinternational(zone);
    if (!reader || count <= 0) return false;
    std::u16string wide = MacRomanToUtf16(std::string_view(reinterpret_cast<const char*>(text), std::size_t(count)));
    UErrorCode status = U_ZERO_ERROR;
    int32_t at = 0;
    const UDate when =
        udat_parse(reader.get(), reinterpret_cast<const UChar*>(wide.data()), int32_t(wide.size()), &at, &status);
    if (U_FAILURE(status)) return false;
    const double s = std::floor(when / 1000.0);
    if (!(s > -9.0e15 && s < 9.0e15)) return false;
    *secs = UnixToMacSeconds(SInt64(s));
    return true;
}
