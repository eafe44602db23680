// glueone's conversions to plain text: HTML through libxml2's parser, PDF
// through poppler. Both take bytes and a count and give an owned string, or
// null when the bytes cannot be read.
#include "textservices/exported.h"
#include "textservices/glue.h"
#include "textservices/speller.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <cstring>
#include <memory>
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

} // namespace

VELGLUE_EXPORT CFStringRef CreateRawTextFromHTML(const uint8_t* bytes, uint32_t count) {
    if (!bytes || !count || count > uint32_t(INT32_MAX)) return nullptr;
    htmlDocPtr doc = htmlReadMemory(reinterpret_cast<const char*>(bytes), int(count), nullptr, nullptr,
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET | HTML_PARSE_COMPACT);
    if (!doc) return nullptr;
    htmltext reader;
    reader.walk(xmlDocGetRootElement(doc), false);
    xmlFreeDoc(doc);
    std::string& t = reader.text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\n')) t.pop_back();
    return newstring(fromutf8(t));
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
