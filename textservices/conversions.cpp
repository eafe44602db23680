// glueone's conversions to plain text: the document read into the model
// (textservices/document.h) and its text taken. Each takes bytes and a count
// and gives an owned string, or null when the bytes cannot be read.
#include "textservices/document.h"
#include "textservices/exported.h"
#include "textservices/glue.h"
#include "textservices/speller.h"

#include <cstdint>

using namespace veldoc;

namespace {

CFStringRef textof(bool read, const document& doc) {
    return read ? velspell::newstring(velspell::fromutf8(doc.plaintext())) : nullptr;
}

std::string_view view(const uint8_t* bytes, uint32_t count) {
    return {reinterpret_cast<const char*>(bytes), count};
}

} // namespace

VELGLUE_EXPORT CFStringRef CreateRawTextFromHTML(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count) return nullptr;
    document doc;
    return textof(readhtml(view(bytes, count), nullptr, doc), doc);
}

VELGLUE_EXPORT CFStringRef CreateRawTextFromWordXMLData(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count) return nullptr;
    document doc;
    return textof(readdocx(view(bytes, count), doc), doc);
}

// The text of a web archive's main resource: HTML read in the archive's
// text encoding, plain text as it is; a main resource of another kind (an
// image) has no text: null.
VELGLUE_EXPORT CFStringRef CreateRawTextFromWebArchive(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count) return nullptr;
    document doc;
    return textof(readwebarchive(view(bytes, count), doc), doc);
}

// The pages' texts in reading order, one after the other with nothing added.
VELGLUE_EXPORT CFStringRef CreateRawTextFromPDFData(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count) return nullptr;
    std::optional<std::u16string> text = pdftext(view(bytes, count));
    return text ? velspell::newstring(std::move(*text)) : nullptr;
}
