// glueone: set-up, the poof, and the spelling functions every system has.
#include "textservices/exported.h"
#include "textservices/glue.h"
#include "textservices/speller.h"

#include "platform/cfobject.h"

#include <cstring>
#include <dlfcn.h>

using namespace velspell;

namespace {

// Gives up to length UTF-16 units from location, or an empty string with *ok false. The length is
// compared with what is left after location, not added to it: with 5 units, location 4 and length
// 0xFFFFFFFF, a 32-bit sum would wrap to 3 and pass.
std::u16string substring(CFStringRef string, std::uint32_t location, std::uint32_t length, bool* ok) {
    const std::u16string* t = textof(string);
    *ok = t && location <= t->size() && length <= t->size() - location;
    return *ok ? t->substr(location, length) : std::u16string();
}

} // namespace

// Nothing has to be started on this system: the checker is ready at once.
VELGLUE_EXPORT velglue_bool InitializeCocoa(void) {
    return 1;
}

// Hands the poof to the program's own routine, vlshowpoof, when it exports
// one; the centre (counted from the screen's bottom edge) is packed
// horizontal high, vertical low, the size width high, height low.
VELGLUE_EXPORT void ShowAnimationEffect(int32_t effect, int32_t point, int32_t size) {
    using poofproc = void (*)(int32_t, int32_t, int32_t, int32_t, int32_t);
    void* address = dlsym(RTLD_DEFAULT, "vlshowpoof");
    if (!address) return;
    auto proc = reinterpret_cast<poofproc>(address);
    // Each half goes through int16_t so that its sign survives: a point of 0xFFF60014 gives
    // horizontal -10 and vertical 20.
    proc(effect, int16_t(uint32_t(point) >> 16), int16_t(point & 0xFFFF), int16_t(uint32_t(size) >> 16),
         int16_t(size & 0xFFFF));
}

VELGLUE_EXPORT int32_t UniqueSpellDocumentTag(void) {
    return newdocument();
}

VELGLUE_EXPORT void CloseSpellDocumentWithTag(int32_t tag) {
    closedocument(tag);
}

VELGLUE_EXPORT velglue_range CheckSpellingOfString(CFStringRef string, uint32_t start) {
    // Tag 0 is never handed out by newdocument, so no document's ignored words apply here; learned
    // words still do.
    return CheckSpellingOfStringWithOptions(string, start, nullptr, 0, 0, nullptr);
}

VELGLUE_EXPORT velglue_range CheckSpellingOfStringWithOptions(CFStringRef string, uint32_t start,
                                                              CFStringRef language, velglue_bool wrap,
                                                              int32_t tag, int32_t* wordcount) {
    const std::u16string* t = textof(string);
    if (!t) {
        if (wordcount) *wordcount = 0;
        return 0;
    }
    // The start reaches firstmisspelled unchecked: one past the end selects no word unless wrap is
    // set.
    wordspan w = firstmisspelled(*t, start, languagefor(language, *t), wrap != 0, tag, wordcount);
    return packrange(w.start, w.length);
}

VELGLUE_EXPORT int32_t CountWords(CFStringRef string, CFStringRef) {
    const std::u16string* t = textof(string);
    return t ? int32_t(words(*t).size()) : 0;
}

VELGLUE_EXPORT void IgnoreWord(CFStringRef word, int32_t tag) {
    if (const std::u16string* t = textof(word)) ignore(tag, *t);
}

VELGLUE_EXPORT void SetIgnoredWords(CFArrayRef words, int32_t tag) {
    // The new list replaces the old one; a null array therefore empties it.
    setignored(tag, stringsof(words));
}

VELGLUE_EXPORT CFArrayRef CopyIgnoredWordsInSpellDocumentWithTag(int32_t tag) {
    // Null means that the tag is not open, while an open document without ignored words gives an
    // empty array.
    return isdocument(tag) ? newarray(ignored(tag)) : nullptr;
}

VELGLUE_EXPORT CFArrayRef GuessesForWord(CFStringRef word) {
    const std::u16string* t = textof(word);
    return t ? newarray(guesses(currentlanguage(), *t)) : nullptr;
}

VELGLUE_EXPORT CFArrayRef CompletionsForWord(uint32_t location, uint32_t length, CFStringRef string,
                                             CFStringRef language, int32_t) {
    bool ok;
    std::u16string prefix = substring(string, location, length, &ok);
    // A bad range gives null, but a valid prefix without completions gives an empty array.
    return ok ? newarray(completions(languagearg(language), prefix)) : nullptr;
}

VELGLUE_EXPORT CFStringRef GetLanguage(void) {
    return newstring(fromutf8(currentlanguage()));
}

VELGLUE_EXPORT velglue_bool SetLanguage(CFStringRef language) {
    const std::u16string* t = textof(language);
    // On false the language in use stays as it was.
    return t && setlanguage(toutf8(*t));
}

VELGLUE_EXPORT velglue_range NSValueToCFRange(const CFTypeRef* value) {
    if (!value || !*value) return 0;
    const CFObjectBase* b = cfbase(*value);
    if (b->kind != CFObjectBase::data) return 0;
    const auto& bytes = static_cast<const CFDataObject*>(b)->bytes;
    // Only a data object of exactly this size is read as a range, the form that rangevalue builds
    // for the grammar details. Everything else gives 0, the same as an empty range at the start.
    if (bytes.size() != sizeof(velglue_range)) return 0;
    velglue_range r;
    std::memcpy(&r, bytes.data(), sizeof r);
    return r;
}
