#include "platform/collation.h"

#include "platform/textutils.h"

#include <unicode/ucol.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::string collationlocale() {
    const char* test = std::getenv("VELMORA_TEST");
    if (test && std::strcmp(test, "1") == 0) return "";
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        std::string s(v);
        s = s.substr(0, s.find_first_of(".@"));
        if (s == "C" || s == "POSIX") return "";
        return s;
    }
    return "";
}

UCollator* collator() {
    static UCollator* made = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open(collationlocale().c_str(), &status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            c = ucol_open("", &status);
        }
        return U_FAILURE(status) ? nullptr : c;
    }();
    return made;
}

} // namespace

SInt16 collatetext(const UInt8* a, SInt32 alen, const UInt8* b, SInt32 blen) {
    const std::u16string x = MacRomanToUtf16(std::string_view(reinterpret_cast<const char*>(a), std::size_t(alen)));
    const std::u16string y = MacRomanToUtf16(std::string_view(reinterpret_cast<const char*>(b), std::size_t(blen)));
    UCollator* c = collator();
    if (!c) return x < y ? -1 : x > y ? 1 : 0;
    const UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar*>(x.data()), int32_t(x.size()),
                                            reinterpret_cast<const UChar*>(y.data()), int32_t(y.size()));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}
