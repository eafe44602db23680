// gluetwo: grammar (none here), learned words, the available languages, and
// RTF as OpenDocument and Office Open XML text.
#include "textservices/document.h"
#include "textservices/exported.h"
#include "textservices/glue.h"
#include "textservices/speller.h"

#include "platform/cfobject.h"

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
