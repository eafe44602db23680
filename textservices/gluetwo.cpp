// gluetwo: grammar, learned words, the available languages, and RTF as
// OpenDocument and Office Open XML text.
#include "textservices/document.h"
#include "textservices/exported.h"
#include "textservices/glue.h"
#include "textservices/grammar.h"
#include "textservices/speller.h"

#include "platform/cfobject.h"

#include <cstring>

using namespace velspell;

namespace {

CFObjectBase* rangevalue(std::size_t location, std::size_t length) {
    auto* d = new CFDataObject;
    const velglue_range r = packrange(location, length);
    d->bytes.resize(sizeof r);
    std::memcpy(d->bytes.data(), &r, sizeof r);
    return d;
}

// Puts an owned value under the key; the dictionary takes it over.
void put(CFDictionaryObject* to, const char16_t* key, const CFObjectBase* value) {
    to->entries.emplace_back(cfbase(newstring(key)), value);
}

// The details as the checker gives them: one dictionary a detail, with its
// range in the sentence ("NSGrammarRange", a range value), its description
// ("NSGrammarUserDescription") and, when it has any, its corrections
// ("NSGrammarCorrections").
CFArrayRef detailsof(const velgrammar::problem& p) {
    auto* all = new CFArrayObject;
    for (const velgrammar::detail& d : p.details) {
        auto* one = new CFDictionaryObject;
        put(one, u"NSGrammarRange", rangevalue(d.location, d.length));
        put(one, u"NSGrammarUserDescription", cfbase(newstring(d.description)));
        if (!d.corrections.empty()) put(one, u"NSGrammarCorrections", cfbase(newarray(d.corrections)));
        all->values.push_back(one);
    }
    return all;
}

} // namespace

// English sentences are checked; the range is the first sentence at or after
// the start that has a problem, the details' ranges lie in that sentence.
// Without a checker for the language: no details and an empty range.
VELGLUE_EXPORT velglue_range CheckGrammarOfStringWithOptions(CFStringRef string, uint32_t start,
                                                             CFStringRef language, velglue_bool wrap, int32_t,
                                                             CFArrayRef* details) {
    if (details) *details = nullptr;
    const std::u16string* t = textof(string);
    if (!t || start > t->size()) return 0;
    // A language given is taken as it is: one without a dictionary here is
    // still not English.
    const std::u16string* given = textof(language);
    const std::string checked = given && !given->empty() ? toutf8(*given) : languagefor(nullptr, *t);
    const std::optional<velgrammar::problem> p = velgrammar::firstproblem(*t, start, checked, wrap != 0);
    if (!p) return 0;
    if (details) *details = detailsof(*p);
    return packrange(p->location, p->length);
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

namespace {

CFDataRef fromrtf(const uint8_t* bytes, uint32_t count, std::optional<std::string> (*write)(const veldoc::document&)) {
    if (!bytes || !count) return nullptr;
    veldoc::document doc;
    if (!veldoc::readrtf({reinterpret_cast<const char*>(bytes), count}, doc)) return nullptr;
    std::optional<std::string> out = write(doc);
    if (!out) return nullptr;
    auto* d = new CFDataObject;
    d->bytes.assign(out->begin(), out->end());
    return d;
}

} // namespace

VELGLUE_EXPORT CFDataRef ConvertRTFDataIntoOASIS(const uint8_t* bytes, uint32_t count) {
    return fromrtf(bytes, count, veldoc::writeodt);
}

VELGLUE_EXPORT CFDataRef ConvertRTFDataIntoOpenOfficeXML(const uint8_t* bytes, uint32_t count) {
    return fromrtf(bytes, count, veldoc::writedocx);
}
