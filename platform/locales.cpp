#include "platform/locales.h"

#include "platform/lazylibs.h"

#include <unicode/uloc.h>

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

struct table {
    std::vector<std::string> texts;  // reference n names texts[n - 1]
    std::unordered_map<std::string, LocaleRef> refs;
};

table& locales() {
    static table t;
    return t;
}

bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool alnum(char c) { return lower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A language of two or three lower-case letters, then parts that each
// begin with "-" (a variant), "." (a script) or "_" (a region or script)
// and hold one to eight letters or digits.
bool wellformed(std::string_view t, std::string_view* language) {
    std::size_t n = 0;
    while (n < t.size() && lower(t[n])) ++n;
    if (n < 2 || n > 3) return false;
    *language = t.substr(0, n);
    while (n < t.size()) {
        if (t[n] != '-' && t[n] != '.' && t[n] != '_') return false;
        std::size_t k = ++n;
        while (n < t.size() && alnum(t[n])) ++n;
        if (n == k || n - k > 8) return false;
    }
    return true;
}

// Whether ICU has a name for the language; without ICU every well-formed
// code is taken as given.
bool knownlanguage(std::string_view language) {
    if (!vellazy::available(vellazy::library::icuuc)) return true;
    const std::string code(language);
    UErrorCode status = U_ZERO_ERROR;
    UChar name[64];
    uloc_getDisplayLanguage(code.c_str(), "en", name, 64, &status);
    return U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING;
}

} // namespace

OSStatus LocaleRefFromLocaleString(const char* text, LocaleRef* locale) {
    if (!text || !locale) return paramErr;
    const std::string_view t(text, ::strnlen(text, 32));
    std::string_view language;
    if (t.size() > 31 || !wellformed(t, &language)) return paramErr;
    table& all = locales();
    const std::string key(t);
    if (auto found = all.refs.find(key); found != all.refs.end()) {
        *locale = found->second;
        return noErr;
    }
    if (!knownlanguage(language)) return paramErr;
    all.texts.push_back(key);
    *locale = LocaleRef(UInt32(all.texts.size()));
    all.refs.emplace(key, *locale);
    return noErr;
}

OSStatus LocaleRefGetPartString(LocaleRef locale, LocalePartMask, std::size_t maxLength, char* text) {
    const table& all = locales();
    if (!locale || locale.id > all.texts.size() || !text) return paramErr;
    const std::string& t = all.texts[locale.id - 1];
    if (maxLength <= t.size()) return kLocalesBufferTooSmallErr;
    std::memcpy(text, t.c_str(), t.size() + 1);
    return noErr;
}
