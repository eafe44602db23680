/*
 * Asks ICU for the decimal and grouping symbols of a locale and turns each into a single Mac Roman
 * byte. The locale comes from the test override when one is set, else from the environment, and is
 * looked up again on each call.
 */
#include "platform/numbertexts.h"

#include "platform/lazylibs.h"
#include "platform/textutils.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace velnumbers {

namespace {

std::string localeoverride;
bool overridden = false;

std::string currentlocale() {
    if (overridden) return localeoverride;
    return LocaleFromEnvironment("LC_NUMERIC", "en_US");
}

// One symbol as a Mac Roman character; 0 when it is not one character there.
UInt8 symbol(UNumberFormat* format, UNumberFormatSymbol which) {
    UChar buffer[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = unum_getSymbol(format, which, buffer, 8, &status);
    // A symbol of 8 units would fill the buffer with no room for its terminator, so 7 is the
    // longest accepted.
    if (U_FAILURE(status) || length <= 0 || length >= 8) return 0;
    char utf8[32];
    int32_t bytes = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, sizeof utf8, &bytes, buffer, length, &status);
    if (U_FAILURE(status)) return 0;
    std::string roman;
    if (!Utf8ToMacRoman(std::string_view(utf8, size_t(bytes)), roman) || roman.size() != 1) return 0;
    return UInt8(roman[0]);
}

} // namespace

bool localeseparators(separators* out) {
    *out = separators{};
    // Must come before the first ICU call, as the libraries are loaded lazily and may be absent.
    if (!vellazy::available({vellazy::library::icui18n, vellazy::library::icuuc})) return false;
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, currentlocale().c_str(), nullptr, &status);
    if (U_FAILURE(status) || !format) return false;
    const UInt8 decimal = symbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL);
    const UInt8 thousands = symbol(format, UNUM_GROUPING_SEPARATOR_SYMBOL);
    unum_close(format);
    // A missing decimal separator fails the call and leaves the defaults in out; a missing
    // grouping separator is passed on as 0.
    if (!decimal) return false;
    out->decimal = decimal;
    out->thousands = thousands;
    return true;
}

void SetNumberLocaleForTesting(const char* locale) {
    overridden = locale != nullptr;
    localeoverride = locale ? locale : "";
}

} // namespace velnumbers
