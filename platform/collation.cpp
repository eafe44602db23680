/*
 * Turns Mac Roman text into a byte string that stands for its place in sorting, going through
 * UTF-16 and one shared ICU collator, or giving the raw UTF-16 bytes when there is none.
 */
#include "platform/collation.h"

#include "platform/textutils.h"
#include "platform/lazylibs.h"

#include <unicode/ucol.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::string collationlocale() { return LocaleFromEnvironment("LC_COLLATE", ""); }

UCollator* collator() {
    // Opened on first use and kept, even when null, so later changes to the environment have no
    // effect.
    static UCollator* made = []() -> UCollator* {
        if (!vellazy::available(vellazy::library::icui18n)) return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open(collationlocale().c_str(), &status);
        if (U_FAILURE(status)) {
            // ICU calls return at once on a failing status, so it must be cleared before the
            // second try.
            status = U_ZERO_ERROR;
            c = ucol_open("", &status);
        }
        return U_FAILURE(status) ? nullptr : c;
    }();
    return made;
}

} // namespace

std::string collationkey(const UInt8* text, SInt32 length) {
    const std::u16string x = MacRomanToUtf16(std::string_view(reinterpret_cast<const char*>(text), std::size_t(length)));
    UCollator* c = collator();
    if (!c) return std::string(reinterpret_cast<const char*>(x.data()), x.size() * 2);
    // A first guess: 10 units give 56 bytes. If ICU answers 70, the key grows to 70 and the second
    // pass fits.
    std::string key(x.size() * 4 + 16, '\0');
    for (;;) {
        const int32_t n = ucol_getSortKey(c, reinterpret_cast<const UChar*>(x.data()), int32_t(x.size()),
                                          reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
        if (n <= int32_t(key.size())) {
            // An answer of 0, ICU's failure, leaves an empty key.
            key.resize(std::size_t(n > 0 ? n - 1 : 0));  // less the closing NUL
            return key;
        }
        key.resize(std::size_t(n));
    }
}
