// gluethree: guesses for a range with options, the user's preferred
// languages, and the setting of automatic language identification.
#include "textservices/exported.h"
#include "textservices/glue.h"
#include "textservices/speller.h"

using namespace velspell;

VELGLUE_EXPORT CFArrayRef GuessesForWordWithOptions(uint32_t location, uint32_t length, CFStringRef string,
                                                    CFStringRef language, int32_t) {
    const std::u16string* t = textof(string);
    if (!t || location > t->size() || length > t->size() - location) return nullptr;
    return newarray(guesses(languagefor(language, *t), t->substr(location, length)));
}

// With identification on, a check given no language scores the text against
// every installed dictionary and checks it in the language that knows most.
VELGLUE_EXPORT velglue_bool GetAutoIdentify(void) {
    return autoidentify();
}

VELGLUE_EXPORT void SetAutoIdentify(velglue_bool flag) {
    setautoidentify(flag != 0);
}

VELGLUE_EXPORT CFArrayRef PreferredLanguages(void) {
    std::vector<std::u16string> out;
    for (const auto& l : preferredlanguages()) out.push_back(fromutf8(l));
    return newarray(out);
}
