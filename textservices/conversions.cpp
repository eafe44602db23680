// glueone's conversions to plain text: HTML through libxml2's parser, PDF
// through poppler, Word XML (the zipped Office Open XML document) through
// libzip and libxml2, web archives (binary property lists) through libplist. Both take bytes and a count and give an owned string, or
// null when the bytes cannot be read.
#include "textservices/exported.h"
#include "textservices/glue.h"
#include "textservices/speller.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <plist/plist.h>
#include <zip.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

using namespace velspell;

namespace {

bool oneof(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (!strcasecmp(name, n)) return true;
    return false;
}

// The text of an HTML tree as the reader shows it: white space collapsed
// outside pre, one line per block and line break, cells apart by tabs, and
// nothing of the head, scripts or styles.
class htmltext {
public:
    std::string text;

    void walk(xmlNode* node, bool pre) {
        for (xmlNode* n = node; n; n = n->next) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                addtext(reinterpret_cast<const char*>(n->content), pre);
                continue;
            }
            if (n->type != XML_ELEMENT_NODE) continue;
            const char* name = reinterpret_cast<const char*>(n->name);
            if (oneof(name, {"head", "script", "style", "title", "noscript", "template"})) continue;
            if (oneof(name, {"br"})) {
                text += '\n';
                continue;
            }
            bool block = oneof(name, {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "tr", "blockquote",
                                      "pre", "ul", "ol", "table", "dl", "dt", "dd", "address", "section",
                                      "article", "header", "footer", "hr", "center", "form", "fieldset"});
            if (block) endline();
            if (oneof(name, {"td", "th"}) && !text.empty() && text.back() != '\n') text += '\t';
            walk(n->children, pre || oneof(name, {"pre", "textarea"}));
            if (block) endline();
        }
    }

private:
    void endline() {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (!text.empty() && text.back() != '\n') text += '\n';
    }

    void addtext(const char* content, bool pre) {
        if (!content) return;
        if (pre) {
            text += content;
            return;
        }
        for (const char* p = content; *p; ++p) {
            bool space = *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f';
            if (!space) {
                text += *p;
            } else if (!text.empty() && text.back() != ' ' && text.back() != '\n' && text.back() != '\t') {
                text += ' ';
            }
        }
    }
};

void trimend(std::string& t) {
    while (!t.empty() && (t.back() == ' ' || t.back() == '\n')) t.pop_back();
}

// HTML bytes in the encoding named (null: as the document says) to text.
CFStringRef htmltostring(const char* bytes, std::size_t count, const char* encoding) {
    if (count > std::size_t(INT32_MAX)) return nullptr;
    htmlDocPtr doc = htmlReadMemory(bytes, int(count), nullptr, encoding,
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET | HTML_PARSE_COMPACT);
    if (!doc) return nullptr;
    htmltext reader;
    reader.walk(xmlDocGetRootElement(doc), false);
    xmlFreeDoc(doc);
    trimend(reader.text);
    return newstring(fromutf8(reader.text));
}

constexpr const char* wordml = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr zip_uint64_t largestpart = 256u << 20; // a larger document part is refused

// The body of a Word XML document: paragraphs end in a line, tabs and breaks
// are kept, deleted text and field instructions are not text.
void wordtext(xmlNode* node, std::string& out) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        bool ours = n->ns && n->ns->href && !std::strcmp(reinterpret_cast<const char*>(n->ns->href), wordml);
        const char* name = reinterpret_cast<const char*>(n->name);
        if (ours && !std::strcmp(name, "t")) {
            for (xmlNode* c = n->children; c; c = c->next)
                if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
                    out += reinterpret_cast<const char*>(c->content);
            continue;
        }
        if (ours && (!std::strcmp(name, "delText") || !std::strcmp(name, "instrText"))) continue;
        if (ours && !std::strcmp(name, "tab")) {
            out += '\t';
            continue;
        }
        if (ours && (!std::strcmp(name, "br") || !std::strcmp(name, "cr"))) {
            out += '\n';
            continue;
        }
        wordtext(n->children, out);
        if (ours && !std::strcmp(name, "p")) out += '\n';
    }
}

// One member of a zip archive in memory; nothing when it is missing or too large.
std::optional<std::string> zipmember(const uint8_t* bytes, uint32_t count, const char* name) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes, count, 0, &error);
    zip_error_fini(&error);
    if (!source) return std::nullopt;
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    if (!archive) {
        zip_source_free(source);
        return std::nullopt;
    }
    std::optional<std::string> out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, name, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size <= largestpart) {
        if (zip_file_t* f = zip_fopen(archive, name, 0)) {
            std::string data(std::size_t(st.size), '\0');
            zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), data.size());
            if (got == zip_int64_t(data.size())) out = std::move(data);
            zip_fclose(f);
        }
    }
    zip_discard(archive); // frees the source as well
    return out;
}

// The string of a property-list node, or empty. Read in place: the copying
// reader asserts on a string holding a NUL, which a file may well hold.
std::string pliststring(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    uint64_t length = 0;
    const char* value = plist_get_string_ptr(node, &length);
    return value ? std::string(value, std::size_t(length)) : std::string();
}

} // namespace

VELGLUE_EXPORT CFStringRef CreateRawTextFromHTML(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count) return nullptr;
    return htmltostring(reinterpret_cast<const char*>(bytes), count, nullptr);
}

VELGLUE_EXPORT CFStringRef CreateRawTextFromWordXMLData(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count) return nullptr;
    std::optional<std::string> xml = zipmember(bytes, count, "word/document.xml");
    if (!xml || xml->size() > std::size_t(INT32_MAX)) return nullptr;
    xmlDocPtr doc = xmlReadMemory(xml->data(), int(xml->size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return nullptr;
    std::string text;
    wordtext(xmlDocGetRootElement(doc), text);
    xmlFreeDoc(doc);
    trimend(text);
    return newstring(fromutf8(text));
}

// The text of a web archive's main resource: HTML read in the archive's
// text encoding, plain text as it is; a main resource of another kind (an
// image) has no text: null.
VELGLUE_EXPORT CFStringRef CreateRawTextFromWebArchive(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count) return nullptr;
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes), count, &root);
    if (!root) return nullptr;
    CFStringRef result = nullptr;
    plist_t main = plist_get_node_type(root) == PLIST_DICT ? plist_dict_get_item(root, "WebMainResource") : nullptr;
    plist_t data = main && plist_get_node_type(main) == PLIST_DICT ? plist_dict_get_item(main, "WebResourceData")
                                                                   : nullptr;
    if (data && plist_get_node_type(data) == PLIST_DATA) {
        uint64_t length = 0;
        const char* body = plist_get_data_ptr(data, &length);
        std::string mime = pliststring(plist_dict_get_item(main, "WebResourceMIMEType"));
        std::string encoding = pliststring(plist_dict_get_item(main, "WebResourceTextEncodingName"));
        if (body && mime == "text/plain") {
            std::string plain(body, std::size_t(length));
            auto utf8 = encoding.empty() ? std::optional<std::string>(plain) : recode(plain, encoding.c_str(), "UTF-8");
            if (utf8) result = newstring(fromutf8(*utf8));
        } else if (body && (mime.empty() || mime == "text/html" || mime == "application/xhtml+xml")) {
            result = htmltostring(body, std::size_t(length), encoding.empty() ? nullptr : encoding.c_str());
        }
    }
    plist_free(root);
    return result;
}

// The pages' texts in reading order, one after the other with nothing added.
VELGLUE_EXPORT CFStringRef CreateRawTextFromPDFData(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count || count > uint32_t(INT32_MAX)) return nullptr;
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); // damaged files are no news
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(reinterpret_cast<const char*>(bytes), int(count)));
    if (!doc || doc->is_locked()) return nullptr;
    std::u16string all;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page) continue;
        poppler::ustring t = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout);
        if (!t.empty() && t.back() == u'\f') t.pop_back(); // poppler's page separator
        all.append(t.begin(), t.end());
    }
    return newstring(std::move(all));
}
