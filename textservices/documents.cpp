// glueone's document conversions between RTF, RTFD packages, HTML, Word XML,
// web archives, Word 97-2003 documents and PDF text. Every function takes
// bytes and a count and gives an owned object (data, or a string: text or a
// package's path), or null when the input cannot be read or the result not
// made. Paths are UTF-8 bytes. Packages are new folders of the player's
// private temporary folder; they belong to the caller.
#include "textservices/document.h"
#include "textservices/exported.h"
#include "textservices/glue.h"
#include "textservices/speller.h"

#include "platform/cfobject.h"

using namespace veldoc;

namespace {

std::string_view view(const uint8_t* bytes, uint32_t count) {
    return {reinterpret_cast<const char*>(bytes), count};
}

CFDataRef newdata(const std::string& bytes) {
    auto* d = new CFDataObject;
    d->bytes.assign(bytes.begin(), bytes.end());
    return d;
}

CFStringRef newpath(const std::filesystem::path& path) {
    return path.empty() ? nullptr : velspell::newstring(velspell::fromutf8(path.string()));
}

// A path given as bytes; nothing for one holding a NUL.
std::optional<std::filesystem::path> pathof(const uint8_t* bytes, uint32_t count) {
    std::string_view v = view(bytes, count);
    if (v.find('\0') != std::string_view::npos) return std::nullopt;
    return std::filesystem::path(std::string(v));
}

// Readers of document bytes into the model.
bool fromword(std::string_view bytes, document& doc) {
    std::optional<std::string> rtf = wordtortf(bytes);
    return rtf && readrtf(*rtf, doc);
}
bool fromwordxml(std::string_view bytes, document& doc) { return readdocx(bytes, doc); }
// An image given by an absolute file URL is read from its file (a file that
// holds no image is none); one given by a relative address has no folder to
// be found in.
std::optional<std::string> absolutefile(const std::string& source) {
    if (source.rfind("file:///", 0) != 0) return std::nullopt;
    const std::string path = percentdecode(std::string_view(source).substr(7));
    if (path.find('\0') != std::string::npos) return std::nullopt;
    std::optional<std::string> bytes = readfile(path);
    if (bytes && sniffmime(*bytes).empty()) return std::nullopt;
    return bytes;
}
bool fromhtml(std::string_view bytes, document& doc) { return readhtml(bytes, nullptr, doc, absolutefile); }
bool fromwebarchive(std::string_view bytes, document& doc) { return readwebarchive(bytes, doc); }
bool fromrtf(std::string_view bytes, document& doc) { return readrtf(bytes, doc); }
bool frompdf(std::string_view bytes, document& doc) {
    std::optional<std::u16string> text = pdftext(bytes);
    if (!text) return false;
    std::string utf8 = velspell::toutf8(*text);
    std::size_t k = 0, nl;
    while ((nl = utf8.find('\n', k)) != std::string::npos) {
        std::size_t end = nl > k && utf8[nl - 1] == '\r' ? nl - 1 : nl;
        doc.addtext(utf8.substr(k, end - k), style());
        doc.endparagraph();
        k = nl + 1;
    }
    doc.addtext(utf8.substr(k), style());
    return true;
}

using reader = bool (*)(std::string_view, document&);

CFDataRef tortf(const uint8_t* bytes, uint32_t count, reader read) {
    if (!bytes || !count) return nullptr;
    document doc;
    return read(view(bytes, count), doc) ? newdata(writertf(doc)) : nullptr;
}

CFStringRef topackage(const uint8_t* bytes, uint32_t count, reader read) {
    if (!bytes || !count) return nullptr;
    document doc;
    return read(view(bytes, count), doc) ? newpath(writepackage(doc)) : nullptr;
}

CFDataRef fromrtfas(const uint8_t* bytes, uint32_t count, std::optional<std::string> (*write)(const document&)) {
    if (!bytes || !count) return nullptr;
    document doc;
    if (!readrtf(view(bytes, count), doc)) return nullptr;
    std::optional<std::string> out = write(doc);
    return out ? newdata(*out) : nullptr;
}

CFDataRef frompackageas(const uint8_t* bytes, uint32_t count, std::optional<std::string> (*write)(const document&)) {
    if (!bytes || !count) return nullptr;
    std::optional<std::filesystem::path> folder = pathof(bytes, count);
    document doc;
    if (!folder || !readpackage(*folder, doc)) return nullptr;
    std::optional<std::string> out = write(doc);
    return out ? newdata(*out) : nullptr;
}

std::optional<std::string> ashtml(const document& doc) { return writehtml(doc); }
// Word 97-2003 by way of Word XML, which carries the pictures along.
std::optional<std::string> asword(const document& doc) {
    std::optional<std::string> docx = writedocx(doc);
    return docx ? wordfrom(*docx, "docx") : std::nullopt;
}

} // namespace

// --- to plain text -------------------------------------------------------------------

VELGLUE_EXPORT CFStringRef CreateRawTextFromWordData(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count) return nullptr;
    document doc;
    return fromword(view(bytes, count), doc) ? velspell::newstring(velspell::fromutf8(doc.plaintext())) : nullptr;
}

VELGLUE_EXPORT CFStringRef CreateRawTextFromRTFData(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count) return nullptr;
    document doc;
    return fromrtf(view(bytes, count), doc) ? velspell::newstring(velspell::fromutf8(doc.plaintext())) : nullptr;
}

// --- to RTF --------------------------------------------------------------------------

VELGLUE_EXPORT CFDataRef CreateRTFDataFromWordData(const uint8_t* bytes, uint32_t count) {
    return tortf(bytes, count, fromword);
}
VELGLUE_EXPORT CFDataRef CreateRTFDataFromWordXMLData(const uint8_t* bytes, uint32_t count) {
    return tortf(bytes, count, fromwordxml);
}
// Flattened RTFD: the RTF and its pictures as attachments.
VELGLUE_EXPORT CFDataRef CreateRTFDataFromHTML(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count) return nullptr;
    document doc;
    return fromhtml(view(bytes, count), doc) ? newdata(writeflatrtfd(doc)) : nullptr;
}
VELGLUE_EXPORT CFDataRef CreateRTFDataFromPDFData(const uint8_t* bytes, uint32_t count) {
    return tortf(bytes, count, frompdf);
}

// --- from RTF ------------------------------------------------------------------------

// RTF that reads goes to the converter as it is, with everything it says.
VELGLUE_EXPORT CFDataRef CreateWordDataFromRTFData(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count) return nullptr;
    document doc;
    if (!readrtf(view(bytes, count), doc)) return nullptr;
    std::optional<std::string> word = wordfrom(view(bytes, count), "rtf");
    return word ? newdata(*word) : nullptr;
}
VELGLUE_EXPORT CFDataRef CreateWordXMLFromRTFData(const uint8_t* bytes, uint32_t count) {
    return fromrtfas(bytes, count, writedocx);
}
VELGLUE_EXPORT CFDataRef CreateHTMLFromRTFData(const uint8_t* bytes, uint32_t count) {
    return fromrtfas(bytes, count, ashtml);
}
VELGLUE_EXPORT CFDataRef CreateWebArchiveFromRTFData(const uint8_t* bytes, uint32_t count) {
    return fromrtfas(bytes, count, writewebarchive);
}

// --- from an RTFD package ------------------------------------------------------------

VELGLUE_EXPORT CFDataRef CreateWordDataFromRTFDPackage(const uint8_t* path, uint32_t count) {
    return frompackageas(path, count, asword);
}
VELGLUE_EXPORT CFDataRef CreateWordXMLFromRTFDPackage(const uint8_t* path, uint32_t count) {
    return frompackageas(path, count, writedocx);
}
VELGLUE_EXPORT CFDataRef CreateHTMLFromRTFDPackage(const uint8_t* path, uint32_t count) {
    return frompackageas(path, count, ashtml);
}
VELGLUE_EXPORT CFDataRef CreateWebArchiveFromRTFDPackage(const uint8_t* path, uint32_t count) {
    return frompackageas(path, count, writewebarchive);
}

// --- to a new RTFD package -----------------------------------------------------------

VELGLUE_EXPORT CFStringRef CreateRTFDPackageFromWordData(const uint8_t* bytes, uint32_t count) {
    return topackage(bytes, count, fromword);
}
VELGLUE_EXPORT CFStringRef CreateRTFDPackageFromWordXML(const uint8_t* bytes, uint32_t count) {
    return topackage(bytes, count, fromwordxml);
}
VELGLUE_EXPORT CFStringRef CreateRTFDPackageFromHTML(const uint8_t* bytes, uint32_t count) {
    return topackage(bytes, count, fromhtml);
}
VELGLUE_EXPORT CFStringRef CreateRTFDPackageFromWebArcData(const uint8_t* bytes, uint32_t count) {
    return topackage(bytes, count, fromwebarchive);
}

// Relative image sources are files under the base folder (never above it);
// absolute file URLs are read as they are.
VELGLUE_EXPORT CFStringRef CreateRTFDPackageFromHTMLAndBase(const uint8_t* bytes, uint32_t count,
                                                            const uint8_t* base, uint32_t basecount) {
    if (!bytes || !count) return nullptr;
    std::optional<std::filesystem::path> folder =
        base && basecount ? pathof(base, basecount) : std::optional<std::filesystem::path>();
    resolver resolve = [&](const std::string& source) -> std::optional<std::string> {
        if (std::optional<std::string> file = absolutefile(source)) return file;
        if (!folder) return std::nullopt;
        std::string relative = source.rfind("file://", 0) == 0 ? source.substr(7) : source;
        if (relative.find("://") != std::string::npos || relative.find('\0') != std::string::npos)
            return std::nullopt;
        std::filesystem::path top = folder->lexically_normal();
        std::filesystem::path file = (top / percentdecode(relative)).lexically_normal();
        std::filesystem::path inside = file.lexically_relative(top);
        if (inside.empty() || *inside.begin() == "..") return std::nullopt;
        return readfile(file);
    };
    document doc;
    if (!readhtml(view(bytes, count), nullptr, doc, resolve)) return nullptr;
    return newpath(writepackage(doc));
}

// A malformed archive still gives a package (of what could be read); a file
// that cannot be read gives null.
VELGLUE_EXPORT CFStringRef CreateRTFDPackageFromWebArchive(const uint8_t* path, uint32_t count) {
    if (!path || !count) return nullptr;
    std::optional<std::filesystem::path> file = pathof(path, count);
    std::optional<std::string> bytes = file ? readfile(*file) : std::nullopt;
    if (!bytes) return nullptr;
    document doc;
    (void)readwebarchive(*bytes, doc, "file://" + file->string());
    return newpath(writepackage(doc));
}

VELGLUE_EXPORT CFStringRef CreateRTFDPackageFromPDF(const uint8_t* path, uint32_t count) {
    if (!path || !count) return nullptr;
    std::optional<std::filesystem::path> file = pathof(path, count);
    std::optional<std::string> bytes = file ? readfile(*file) : std::nullopt;
    document doc;
    if (!bytes || !frompdf(*bytes, doc)) return nullptr;
    return newpath(writepackage(doc));
}

VELGLUE_EXPORT CFStringRef TempRTFDPathName(void) {
    return newpath(freepackagepath());
}
