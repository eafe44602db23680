// gluetwo: grammar (none here), learned words and the available languages.
#include "textservices/exported.h"
#include "textservices/glue.h"
#include "textservices/speller.h"

using namespace velspell;

// No grammar checker exists on this system: no details and an empty range.
VELGLUE_EXPORT velglue_range CheckGrammarOfStringWithOptions(CFStringRef, uint32_t, CFStringRef, velglue_bool,
                                                             int32_t, CFArrayRef* details) {
    if (details) *details = nullptr;
    return 0;
}

VELGLUE_EXPORT void LearnWord(CFStringRef word) {
    if (const std::u16string* t = textof(word)) learn(*t);
}

VELGLUE_EXPORT void UnLearnWord(CFStringRef word) {
    if (const std::u16string* t = textof(word)) unlearn(*t);
}

VELGLUE_EXPORT velglue_bool HasLearnedWord(CFStringRef word) {
    const std::u16string* t = textof(word);
    return t && haslearned(*t);
}

VELGLUE_EXPORT CFArrayRef AvailableLanguages(void) {
    std::vector<std::u16string> out;
    for (const auto& l : availablelanguages()) out.push_back(fromutf8(l));
    return newarray(out);
}
