// The document model to and from HTML (libxml2's parser, our writer), Word
// XML (libzip and libxml2), web archives (libplist); PDF text through
// poppler; Word 97-2003 documents through the system's wvRTF.
#include "textservices/document.h"
#include "textservices/speller.h"

#include "platform/userreach.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <plist/plist.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace veldoc {

using velspell::recode;

namespace {

// A decimal number of an attribute, held between the bounds; lo when there is none.
long number(const char* text, long lo, long hi) {
    // Missing text gives lo, while text without leading digits reads as 0 and is then clamped.
    // What follows the digits is ignored, so "120px" gives 120, and "-5" held between 0 and 1000
    // gives 0. strtoll saturates on overflow, so an enormous number ends at a bound.
    if (!text) return lo;
    long long v = std::strtoll(text, nullptr, 10);
    return long(std::clamp<long long>(v, lo, hi));
}

// Compares whole names without regard to case, so "B" matches "b" but "br" does not.
bool oneof(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (!strcasecmp(name, n)) return true;
    return false;
}

// The pointer returned belongs to the parsed tree and is valid until that tree is freed. An
// attribute that is absent and one with an empty value both give null, so callers treat width=""
// as if it were not written.
const char* attr(xmlNode* n, const char* name) {
    for (xmlAttr* a = n->properties; a; a = a->next)
        if (!strcasecmp(reinterpret_cast<const char*>(a->name), name) && a->children && a->children->content)
            return reinterpret_cast<const char*>(a->children->content);
    return nullptr;
}

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which the bytes of UTF-8
    // letters are where char is signed.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips spaces, tabs and line ends at both ends. Text made up of nothing else gives an empty
// string; past that check the search from the end must find a character, so the length cannot
// underflow.
std::string trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// --- base64 --------------------------------------------------------------------------

const char base64digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard padded base64 without line breaks. Three bytes make 24 bits, read as four digits of 6
// bits from the top; one or two bytes left over are padded with "=".
std::string tobase64(const std::string& in) {
    std::string out;
    // This is the exact size of the result: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t k = 0;
    // Written as k + 2 < size rather than k < size - 2, because the unsigned subtraction would
    // wrap for inputs shorter than two bytes.
    for (; k + 2 < in.size(); k += 3) {
        unsigned v = unsigned(static_cast<unsigned char>(in[k])) << 16 |
                     unsigned(static_cast<unsigned char>(in[k + 1])) << 8 | static_cast<unsigned char>(in[k + 2]);
        for (int s = 18; s >= 0; s -= 6) out += base64digits[v >> s & 63];
    }
    // One or two bytes are left. The single byte "M" (0x4D) gives the digits 19 and 16, so "TQ==".
    // With two bytes the third digit is real and one "=" remains.
    if (k < in.size()) {
        unsigned v = unsigned(static_cast<unsigned char>(in[k])) << 16;
        if (k + 1 < in.size()) v |= unsigned(static_cast<unsigned char>(in[k + 1])) << 8;
        out += base64digits[v >> 18 & 63];
        out += base64digits[v >> 12 & 63];
        out += k + 1 < in.size() ? base64digits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// Decodes leniently: characters that are not base64 digits, such as line breaks and the "="
// padding, are skipped, and nothing is reported as an error. Bits that do not fill a last byte are
// dropped.
std::string frombase64(std::string_view in) {
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : in) {
        // strchr also finds the terminating zero of the digit table, so a zero byte in the input
        // has to be turned away first, or it would count as a digit of value 64.
        const char* p = c ? std::strchr(base64digits, c) : nullptr;
        if (!p) continue;
        v = v << 6 | unsigned(p - base64digits);
        bits += 6;
        // For "TQ", T leaves 6 bits waiting and Q makes 12, with v = 19 * 64 + 16 = 1232. One byte
        // comes out, 1232 >> 4 = 77 or "M", and the last 4 bits stay unused. Old bits may overflow
        // off the top of v, as at most 13 low bits are ever needed.
        if (bits >= 8) {
            bits -= 8;
            out += char(v >> bits & 0xFF);
        }
    }
    return out;
}

// The bytes of a data: URL; nothing for another kind of source.
std::optional<std::string> dataurl(const std::string& src, std::string* mime) {
    // The scheme is matched in any case. The caller's mime is written once both the scheme and the
    // comma have been found, so it keeps its value when nothing is returned.
    if (lower(src.substr(0, 5)) != "data:") return std::nullopt;
    std::size_t comma = src.find(',');
    if (comma == std::string::npos) return std::nullopt;
    // For "data:image/png;base64,TQ==" the head is "image/png;base64", which gives the type
    // "image/png" and selects base64. Without that marker the body is percent-encoded text. A head
    // that names no type leaves mime empty, and image() then falls back to the source's name.
    std::string head = lower(src.substr(5, comma - 5));
    *mime = head.substr(0, head.find(';'));
    std::string_view body(src.data() + comma + 1, src.size() - comma - 1);
    return head.find(";base64") != std::string::npos ? frombase64(body) : percentdecode(body);
}

// --- reading HTML --------------------------------------------------------------------

std::int32_t parsecolor(std::string v) {
    // Lowercasing first lets names, hexadecimal digits and "rgb(" be matched in any case below.
    // The result is 0xRRGGBB, or -2 for text that is no colour; callers therefore test for >= -1
    // before they replace a colour.
    v = trimmed(lower(v));
    static const std::pair<const char*, std::int32_t> named[] = {
        {"black", 0}, {"white", 0xFFFFFF}, {"red", 0xFF0000}, {"green", 0x008000}, {"blue", 0x0000FF},
        {"yellow", 0xFFFF00}, {"gray", 0x808080}, {"grey", 0x808080}, {"purple", 0x800080}, {"navy", 0x000080},
        {"maroon", 0x800000}, {"olive", 0x808000}, {"teal", 0x008080}, {"silver", 0xC0C0C0}, {"lime", 0x00FF00},
        {"aqua", 0x00FFFF}, {"fuchsia", 0xFF00FF}, {"orange", 0xFFA500}};
    for (const auto& [name, rgb] : named)
        if (v == name) return rgb;
    if (!v.empty() && v[0] == '#') {
        std::string h = v.substr(1);
        // The short form doubles each digit: "#0f8" becomes "00ff88". The list is built from the
        // old characters before the string is replaced, so reading h on both sides works.
        if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
        // Checking the six digits first keeps std::stol from throwing, and keeps out forms it
        // would accept itself, such as a sign.
        if (h.size() == 6 && std::all_of(h.begin(), h.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return std::int32_t(std::stol(h, nullptr, 16));
    }
    if (v.rfind("rgb(", 0) == 0) {
        // %d skips white space before a number but not before a comma, hence the second pattern
        // for "rgb(1 , 2 , 3)". Components out of range are clamped, so "rgb(300,-5,0)" is
        // 0xFF0000.
        int r = 0, g = 0, b = 0;
        if (std::sscanf(v.c_str(), "rgb(%d,%d,%d)", &r, &g, &b) == 3 || std::sscanf(v.c_str(), "rgb(%d , %d , %d)", &r, &g, &b) == 3)
            return std::clamp(r, 0, 255) << 16 | std::clamp(g, 0, 255) << 8 | std::clamp(b, 0, 255);
    }
    return -2; // not a colour
}

// A CSS length as half points: pt, px (as points), em relative to the size.
int parsesize(const std::string& v, int current) {
    // current is in half points and so is the result. With current 24 (12 points), "1.5em" is 1.5
    // * 24 / 2 = 18 points and returns 36; "150%" is 150 * 24 / 200 = 18 points, also 36. Other
    // units count as points. Text without a number, zero and negative sizes keep the current size.
    char* end = nullptr;
    double n = std::strtod(v.c_str(), &end);
    if (end == v.c_str() || !std::isfinite(n) || n <= 0) return current;
    std::string unit = trimmed(lower(end));
    double points = unit == "em" ? n * current / 2 : unit == "%" ? n * current / 200 : n;
    // Held between 1 and 1600 points.
    return std::clamp(int(std::lround(points * 2)), 2, 3200);
}

// Turns a parsed HTML tree into paragraphs and runs of the document. walk() goes through the tree
// and carries the inherited look, while the open paragraph, the alignment and the white space
// state live in the members; finish() must follow once at the end. The document and the resolver
// are held by reference and must outlive the reader, and the document must already hold at least
// one paragraph, as its last one is used without a check.
class htmlreader {
public:
    htmlreader(document& d, const resolver& r) : doc(d), resolve(r) {}

    // Handles the node and its following siblings, and recurses into children. look is passed by
    // value, so what an element changes in its copy ends with that element: in "<b>a<i>b</i></b>c"
    // the c is plain again without anything being undone. pre tells that white space is to be
    // kept.
    void walk(xmlNode* node, style look, bool pre) {
        for (xmlNode* n = node; n; n = n->next) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                addtext(reinterpret_cast<const char*>(n->content), look, pre);
                continue;
            }
            if (n->type != XML_ELEMENT_NODE) continue;
            const char* name = reinterpret_cast<const char*>(n->name);
            // These are skipped with everything inside them; otherwise scripts, style sheets and
            // the title would appear as text.
            if (oneof(name, {"head", "script", "style", "title", "noscript", "template"})) continue;
            if (oneof(name, {"br"})) {
                // A line break stays inside the paragraph as a line feed in the run's text, which
                // the writers turn back into a break element. Setting atlinestart drops the white
                // space that follows the tag in the source.
                doc.addtext("\n", look);
                atlinestart = true;
                continue;
            }
            if (oneof(name, {"img"})) {
                image(n, look);
                continue;
            }
            bool block = oneof(name, {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "tr", "blockquote",
                                      "pre", "ul", "ol", "table", "dl", "dt", "dd", "address", "section",
                                      "article", "header", "footer", "hr", "center", "form", "fieldset", "body"});
            // Text before a block belongs to a paragraph of its own: "a<p>b</p>" gives two
            // paragraphs. When blocks nest directly, as in "<div><p>", the open paragraph has no
            // runs and endblock() adds none.
            if (block) endblock();
            // Cells of a row are separated by tabs in one paragraph. The first cell gets none,
            // because the row is a block and has just set atlinestart. Setting it again after the
            // tab drops white space at the start of the cell.
            if (oneof(name, {"td", "th"}) && !atlinestart) doc.addtext("\t", look), atlinestart = true;
            style inner = look;
            if (oneof(name, {"b", "strong", "th"})) inner.bold = true;
            if (oneof(name, {"i", "em", "cite", "var", "dfn"})) inner.italic = true;
            if (oneof(name, {"u", "ins"})) inner.underline = true;
            if (oneof(name, {"tt", "code", "kbd", "samp", "pre"})) inner.font = "Courier";
            // In half points, so h1 is 24 points and h6 is 8.
            static const int headings[] = {48, 36, 28, 24, 20, 16};
            // Accepts exactly a letter h and one digit from 1 to 6. Names like "hr" and "header"
            // fail on the second character, which also keeps the index into the table within 0 to
            // 5.
            if (name[0] && (name[0] == 'h' || name[0] == 'H') && name[1] >= '1' && name[1] <= '6' && !name[2]) {
                inner.bold = true;
                inner.halfpoints = headings[name[1] - '1'];
            }
            if (oneof(name, {"a"}))
                if (const char* href = attr(n, "href")) inner.link = href;
            if (oneof(name, {"font"})) {
                // A face may list several fonts; the first one is taken, so "Arial, Helvetica"
                // gives "Arial".
                if (const char* face = attr(n, "face")) inner.font = trimmed(std::string(face).substr(0, std::string(face).find(',')));
                // A value that is no colour yields -2 and leaves the inherited colour in place.
                if (const char* color = attr(n, "color"); color && parsecolor(color) >= -1) inner.color = parsecolor(color);
                if (const char* size = attr(n, "size")) {
                    // The seven HTML font sizes in half points. A signed size is relative to 3:
                    // "+1" becomes 4 and gives 28, or 14 points, and "-1" becomes 2 and gives 20.
                    // Results beyond 1 to 7 are clamped before they index the table.
                    static const int sizes[] = {16, 20, 24, 28, 36, 48, 72};
                    int k = int(number(size, -100, 100));
                    if (size[0] == '+' || size[0] == '-') k += 3;
                    inner.halfpoints = sizes[std::clamp(k, 1, 7) - 1];
                }
            }
            // The alignment is a member rather than part of the look, so a block saves the outer
            // value here and puts it back after its children. align is set for blocks and
            // dereferenced under the same condition.
            alignment* align = nullptr;
            alignment before = current;
            if (block) {
                align = &current;
                if (oneof(name, {"center"})) current = alignment::center;
                if (const char* a = attr(n, "align")) setalign(a);
            }
            // The style attribute is applied last, so it overrides both the tag's own look and the
            // align attribute. Its white-space property may switch the keeping of spaces on or off
            // for the children, which is how the pre-wrap spans from writehtml() keep their
            // repeated spaces when read again.
            bool keepspace = pre || oneof(name, {"pre", "textarea"});
            if (const char* css = attr(n, "style")) applystyle(css, inner, block, &keepspace);
            // Has to come after applystyle(), since text-align may just have changed the current
            // alignment. The paragraph is the one the children will write into.
            if (block) doc.paragraphs.back().align = current;
            walk(n->children, inner, keepspace);
            if (block) {
                // Closes the block's last paragraph while the block's alignment still holds. Text
                // following the block then goes into the paragraph that is open now, which
                // therefore gets the outer alignment back.
                endblock();
                *align = before;
                doc.paragraphs.back().align = current;
            }
        }
    }

    void finish() {
        // No empty paragraph at the end that the document did not write.
        while (doc.paragraphs.size() > 1 && doc.paragraphs.back().runs.empty()) doc.paragraphs.pop_back();
        // Collapsing can leave one space at the end of a paragraph. A run that held nothing else
        // is removed, and the loop then goes on with the run before it; a picture stops it.
        for (paragraph& p : doc.paragraphs) {
            while (!p.runs.empty() && p.runs.back().picture < 0 && !p.runs.back().text.empty() &&
                   p.runs.back().text.back() == ' ') {
                p.runs.back().text.pop_back();
                if (p.runs.back().text.empty()) p.runs.pop_back();
            }
        }
    }

private:
    document& doc;
    const resolver& resolve;
    // True while the current line has no visible text, after a block, a line break or a cell's
    // tab. White space is then dropped instead of being collapsed to one space.
    bool atlinestart = true;
    // The alignment of the innermost open block, inherited by the blocks within it. walk()
    // restores it when a block ends.
    alignment current = alignment::left;

    void setalign(std::string a) {
        a = trimmed(lower(a));
        if (a == "center") current = alignment::center;
        else if (a == "right") current = alignment::right;
        else if (a == "justify") current = alignment::justify;
        else if (a == "left") current = alignment::left;
    }

    // Applies the declarations of a style attribute in their order, so a later one wins over an
    // earlier one. Properties not listed and pieces without a colon are passed over. text-align is
    // honoured for blocks alone, since an inline element must not change the alignment of its
    // paragraph.
    void applystyle(const std::string& css, style& look, bool block, bool* keepspace) {
        std::size_t k = 0;
        while (k < css.size()) {
            std::size_t end = css.find(';', k);
            // The last declaration needs no semicolon. k then becomes size + 1, which still ends
            // the loop.
            if (end == std::string::npos) end = css.size();
            std::string decl = css.substr(k, end - k);
            k = end + 1;
            // The first colon separates key and value, so a value may contain colons itself.
            std::size_t colon = decl.find(':');
            if (colon == std::string::npos) continue;
            std::string key = trimmed(lower(decl.substr(0, colon)));
            std::string value = trimmed(decl.substr(colon + 1));
            std::string lv = lower(value);
            // Numeric weights count as bold from 600 up: "700" is bold and "400" is not. Words
            // such as "normal" read as 0 and so switch off an inherited bold.
            if (key == "font-weight") look.bold = lv == "bold" || lv == "bolder" || number(lv.c_str(), 0, 1000) >= 600;
            else if (key == "font-style") look.italic = lv == "italic" || lv == "oblique";
            else if (key == "text-decoration" || key == "text-decoration-line") look.underline = lv.find("underline") != std::string::npos;
            else if (key == "color" && parsecolor(value) >= -1) look.color = parsecolor(value);
            else if (key == "font-size") look.halfpoints = parsesize(lv, look.halfpoints);
            else if (key == "font-family") {
                std::string first = trimmed(value.substr(0, value.find(',')));
                // Takes one character off both ends of a name that starts with a quote. The length
                // check keeps a lone quote from making the length wrap around.
                if (first.size() >= 2 && (first[0] == '\'' || first[0] == '"')) first = first.substr(1, first.size() - 2);
                look.font = first;
            } else if (key == "text-align" && block) {
                setalign(value);
            } else if (key == "white-space") {
                *keepspace = lv == "pre" || lv == "pre-wrap";
            }
        }
    }

    // Ends the open paragraph if it holds something, after removing its trailing spaces. A
    // paragraph without runs stays open and is used by the next text, so neighbouring and nested
    // block tags do not pile up empty paragraphs.
    void endblock() {
        auto& p = doc.paragraphs.back();
        while (!p.runs.empty() && p.runs.back().picture < 0 && !p.runs.back().text.empty() && p.runs.back().text.back() == ' ') {
            p.runs.back().text.pop_back();
            if (p.runs.back().text.empty()) p.runs.pop_back();
        }
        if (!p.runs.empty()) doc.endparagraph();
        atlinestart = true;
    }

    // Adds a text node under HTML's white space rules, or unchanged when pre is set. The state
    // reaches across nodes: in "a <b> b</b>" the second space is dropped, because the run before
    // it already ends with one.
    void addtext(const char* content, const style& look, bool pre) {
        if (!content) return;
        if (pre) {
            // Preserved text is split at line feeds and each of them ends a paragraph, also where
            // that leaves an empty one. "a\nb" makes a paragraph with "a" and leaves "b" in the
            // open one. Spaces and tabs stay as they are.
            std::string t(content);
            std::size_t k = 0, nl;
            while ((nl = t.find('\n', k)) != std::string::npos) {
                doc.addtext(t.substr(k, nl - k), look);
                doc.endparagraph();
                k = nl + 1;
            }
            doc.addtext(t.substr(k), look);
            atlinestart = t.empty() ? atlinestart : t.back() == '\n';
            return;
        }
        // A run of white space becomes a single space, and none at the start of a line. While out
        // is empty, the character before this node decides; afterwards the last one in out does. "
        // a \n b" at the start of a line becomes "a b".
        std::string out;
        for (const char* p = content; *p; ++p) {
            bool space = *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f';
            if (!space) {
                out += *p;
                atlinestart = false;
            } else if (!atlinestart && (out.empty() ? !lastwasspace() : out.back() != ' ')) {
                out += ' ';
            }
        }
        doc.addtext(out, look);
    }

    // Tells whether the open paragraph ends in white space, so that a space at the start of the
    // next node would be a second one. A paragraph without runs counts as ending in space; a
    // picture does not, so "<img> text" keeps its space.
    bool lastwasspace() const {
        const auto& runs = doc.paragraphs.back().runs;
        if (runs.empty()) return true;
        const run& r = runs.back();
        return r.picture < 0 && !r.text.empty() && (r.text.back() == ' ' || r.text.back() == '\n' || r.text.back() == '\t');
    }

    // Adds the picture of an img element. A data: URL is decoded here, and other sources are asked
    // of the resolver, which may be an empty function. When neither gives bytes the picture is
    // left out and the text around it goes on.
    void image(xmlNode* n, const style& look) {
        const char* src = attr(n, "src");
        if (!src) return;
        picture p;
        std::string mime;
        std::optional<std::string> bytes = dataurl(src, &mime);
        if (!bytes && resolve) bytes = resolve(src);
        if (!bytes || bytes->empty()) return;
        // The type found in the bytes comes first, as a declared one may not fit the content. Next
        // is the type from the data: URL, and last a guess from the source's name.
        p.mime = sniffmime(*bytes);
        if (p.mime.empty()) p.mime = mime.empty() ? mimeofname(src) : mime;
        p.bytes = std::move(*bytes);
        if (const char* w = attr(n, "width")) p.width = int(number(w, 0, 100000));
        if (const char* h = attr(n, "height")) p.height = int(number(h, 0, 100000));
        // The picture is named by the last part of its path, "img/a.png" giving "a.png". A data:
        // URL has no such name, and its base64 text may contain slashes.
        if (std::strncmp(src, "data:", 5) != 0) {
            std::string name = src;
            name = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
            p.name = name;
        }
        doc.addpicture(std::move(p), look);
        atlinestart = false;
    }
};

// --- writing XML text ------------------------------------------------------------------

void escape(std::string& out, std::string_view t, bool attribute = false) {
    // Makes text fit for XML content, or for a double-quoted attribute when attribute is set.
    // Bytes of 0x80 and above pass unchanged, so UTF-8 stays whole; without the unsigned cast
    // below they would be negative where char is signed and be dropped as control characters.
    for (char c : t) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        default:
            // Control characters other than tab, line feed and return are not XML.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
            out += c;
        }
    }
}

// Six uppercase digits without the "#", such as "008000" for green. The mask guarantees that the
// digits and the final zero fit into the array.
std::string hexcolor(std::int32_t c) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(c) & 0xFFFFFF);
    return text;
}

// Both CSS and OpenDocument want points: 24 gives "12" and 25 gives "12.5". The half is written by
// hand, which keeps the decimal point independent of the locale.
std::string halfpointstext(int halfpoints) {
    return halfpoints % 2 ? std::to_string(halfpoints / 2) + ".5" : std::to_string(halfpoints / 2);
}

// --- zip -------------------------------------------------------------------------------

constexpr zip_uint64_t largestpart = 256u << 20;

// Reads members of a zip archive held in memory. The bytes are not copied, so they must outlive
// the reader. A damaged archive is no error here: archive stays null and member() finds nothing.
class zipreader {
public:
    explicit zipreader(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        zip_error_fini(&error);
        if (!source) return;
        archive = zip_open_from_source(source, ZIP_RDONLY, nullptr);
        // Once opened, the archive owns the source and frees it when it is discarded. After a
        // failed opening the source is still ours to free.
        if (!archive) zip_source_free(source);
    }
    ~zipreader() {
        if (archive) zip_discard(archive); // frees the source as well
    }
    zipreader(const zipreader&) = delete;
    zipreader& operator=(const zipreader&) = delete;

    // Returns the whole member uncompressed, or nothing when it is missing, larger than
    // largestpart, or cannot be read completely. An empty member gives an empty string, which is
    // not the same as nothing.
    std::optional<std::string> member(const std::string& name) {
        if (!archive) return std::nullopt;
        zip_stat_t st;
        zip_stat_init(&st);
        // The size is what the archive claims, and the memory for it is allocated before a byte is
        // unpacked. The limit of 256 MiB keeps a false claim from asking for more.
        if (zip_stat(archive, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > largestpart)
            return std::nullopt;
        zip_file_t* f = zip_fopen(archive, name.c_str(), 0);
        if (!f) return std::nullopt;
        std::string data(std::size_t(st.size), '\0');
        zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), data.size());
        zip_fclose(f);
        // A short read, or -1 for a damaged member, is treated like a missing one, so callers do
        // not get partial data.
        if (got != zip_int64_t(data.size())) return std::nullopt;
        return data;
    }

private:
    zip_source_t* source = nullptr;
    zip_t* archive = nullptr;
};

// Parses without network access and without printing errors. XML that is not well formed gives
// null; otherwise the caller must release the tree with xmlFreeDoc. The size check is there
// because the parser takes the length as an int.
xmlDocPtr parsexml(const std::string& xml) {
    if (xml.size() > std::size_t(INT32_MAX)) return nullptr;
    return xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

constexpr const char* wordml = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* relns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* drawingns = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* wpns = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";

// Matches by namespace address and not by prefix, as a document may bind prefixes of its own
// choice. Null and nodes that are not elements give false, so the loops below can pass any node.
bool is(xmlNode* n, const char* ns, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
           !std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns) &&
           !std::strcmp(reinterpret_cast<const char*>(n->name), name);
}

std::string nsattr(xmlNode* n, const char* ns, const char* name) {
    // xmlGetNsProp returns a copy that must be freed. A missing attribute and an empty one both
    // become an empty string.
    xmlChar* v = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(ns));
    if (!v) return {};
    std::string out(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return out;
}

// Looks among the direct children. A null parent gives null, so calls can be nested without checks
// between them, as in child(child(p, ...), ...).
xmlNode* child(xmlNode* n, const char* ns, const char* name) {
    for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (is(c, ns, name)) return c;
    return nullptr;
}

// Searches depth first and returns the first match in document order. Needed for drawings, where
// the wanted element lies several levels down at a depth that varies.
xmlNode* descendant(xmlNode* n, const char* ns, const char* name) {
    for (xmlNode* c = n ? n->children : nullptr; c; c = c->next) {
        if (is(c, ns, name)) return c;
        if (xmlNode* d = descendant(c, ns, name)) return d;
    }
    return nullptr;
}

// Turns the tree of word/document.xml into the document model. relationships() has to run before
// body(), because links and pictures refer to their targets by ids looked up in that table.
// Paragraphs hand their content to runs(), and runs() hands each run to onerun() for its look,
// text and drawings.
class docxreader {
public:
    docxreader(document& d, zipreader& z) : doc(d), zip(z) {}

    // Fills the table from ids to targets. Without it reading still works, but links keep only
    // their anchors and pictures are left out, as their ids are not found.
    void relationships(const std::string& xml) {
        xmlDocPtr rels = parsexml(xml);
        if (!rels) return;
        for (xmlNode* n = xmlDocGetRootElement(rels) ? xmlDocGetRootElement(rels)->children : nullptr; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            std::string id = plainattr(n, "Id"), target = plainattr(n, "Target");
            if (!id.empty()) targets[id] = target;
        }
        xmlFreeDoc(rels);
    }

    void body(xmlNode* node, const std::string& link) {
        for (xmlNode* n = node; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (is(n, wordml, "p")) {
                paragraph(n);
                continue;
            }
            if (is(n, wordml, "sectPr")) continue;
            // Anything that is not a paragraph is searched for paragraphs inside it. A table thus
            // becomes the paragraphs of its cells in document order, without its grid.
            body(n->children, link);
        }
    }

private:
    document& doc;
    zipreader& zip;
    std::map<std::string, std::string> targets;
    // The document starts with an open paragraph, which Word's first paragraph uses. Ending the
    // previous one from the second paragraph on keeps an empty paragraph from appearing at the
    // front, while Word's own empty paragraphs are kept.
    bool first = true;

    static std::string plainattr(xmlNode* n, const char* name) {
        xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
        if (!v) return {};
        std::string out(reinterpret_cast<const char*>(v));
        xmlFree(v);
        return out;
    }

    void paragraph(xmlNode* p) {
        if (!first) doc.endparagraph();
        first = false;
        // Set explicitly, so that nothing is carried over from the paragraph before. A missing or
        // unknown value also ends up as left.
        doc.paragraphs.back().align = alignment::left;
        if (xmlNode* jc = child(child(p, wordml, "pPr"), wordml, "jc")) {
            std::string v = nsattr(jc, wordml, "val");
            if (v == "center") doc.paragraphs.back().align = alignment::center;
            else if (v == "right" || v == "end") doc.paragraphs.back().align = alignment::right;
            else if (v == "both" || v == "distribute") doc.paragraphs.back().align = alignment::justify;
        }
        runs(p->children, std::string());
    }

    // Walks the content of a paragraph and passes down the address of the enclosing link. Deleted
    // text of tracked changes is skipped, while inserted text and other wrappers are entered as if
    // they were not there.
    void runs(xmlNode* node, const std::string& link) {
        for (xmlNode* n = node; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (is(n, wordml, "r")) {
                onerun(n, link);
            } else if (is(n, wordml, "hyperlink")) {
                // A link to outside names a relationship; a link within the document has an anchor
                // instead. An anchor "top" becomes "#top", the form that HTML uses.
                std::string id = nsattr(n, relns, "id");
                auto t = targets.find(id);
                std::string address = t != targets.end() ? t->second : std::string();
                if (address.empty()) {
                    std::string anchor = nsattr(n, wordml, "anchor");
                    if (!anchor.empty()) address = "#" + anchor;
                }
                runs(n->children, address);
            } else if (!is(n, wordml, "pPr") && !is(n, wordml, "del")) {
                runs(n->children, link); // smart tags, insertions, fields' simple forms
            }
        }
    }

    void onerun(xmlNode* r, const std::string& link) {
        style look;
        look.link = link;
        if (xmlNode* pr = child(r, wordml, "rPr")) {
            // A toggle counts as on when its element is present without a value. "0" and "false"
            // switch it off, as does "none" for underlining; other values, such as "single" for an
            // underline, mean on.
            auto on = [&](const char* name) {
                xmlNode* e = child(pr, wordml, name);
                if (!e) return false;
                std::string v = nsattr(e, wordml, "val");
                return v.empty() || (v != "0" && v != "false" && v != "none");
            };
            look.bold = on("b");
            look.italic = on("i");
            look.underline = on("u");
            // Word measures this in half points, as the model does, so 24 is 12 points and is
            // taken over unchanged. Values outside 1 to 3199 leave the default size.
            if (xmlNode* sz = child(pr, wordml, "sz")) {
                int v = int(number(nsattr(sz, wordml, "val").c_str(), 0, 100000));
                if (v > 0 && v < 3200) look.halfpoints = v;
            }
            if (xmlNode* c = child(pr, wordml, "color")) {
                std::string v = nsattr(c, wordml, "val");
                // The value comes without "#". Six characters that are not hexadecimal make
                // parsecolor() return -2, which becomes -1 so that the writers, which test for >=
                // 0, write no colour.
                if (v.size() == 6 && v != "auto") look.color = parsecolor("#" + v);
                if (look.color < -1) look.color = -1;
            }
            if (xmlNode* f = child(pr, wordml, "rFonts")) look.font = nsattr(f, wordml, "ascii");
        }
        // Only these elements give content. Others in a run, such as the instruction text of a
        // field, are left out.
        for (xmlNode* n = r->children; n; n = n->next) {
            if (is(n, wordml, "t")) {
                xmlChar* t = xmlNodeGetContent(n);
                if (t) doc.addtext(reinterpret_cast<const char*>(t), look);
                xmlFree(t);
            } else if (is(n, wordml, "tab")) {
                doc.addtext("\t", look);
            } else if (is(n, wordml, "br") || is(n, wordml, "cr")) {
                doc.addtext("\n", look);
            } else if (is(n, wordml, "drawing")) {
                drawing(n, look);
            }
        }
    }

    // Follows the drawing's embedded picture through the relationship table to its archive member.
    // A drawing without a picture, an id that is not in the table or a member that cannot be read
    // adds nothing.
    void drawing(xmlNode* d, const style& look) {
        xmlNode* blip = descendant(d, drawingns, "blip");
        if (!blip) return;
        auto t = targets.find(nsattr(blip, relns, "embed"));
        if (t == targets.end()) return;
        std::string target = t->second;
        // A target with a leading slash counts from the root of the package, others from the
        // folder of the main part: "/word/media/a.png" and "media/a.png" both name the member
        // "word/media/a.png".
        std::string member = target.rfind("/", 0) == 0 ? target.substr(1) : "word/" + target;
        std::optional<std::string> bytes = zip.member(member);
        if (!bytes) return;
        picture p;
        p.mime = sniffmime(*bytes);
        if (p.mime.empty()) p.mime = mimeofname(target);
        p.bytes = std::move(*bytes);
        p.name = target.substr(target.find_last_of('/') == std::string::npos ? 0 : target.find_last_of('/') + 1);
        if (xmlNode* extent = descendant(d, wpns, "extent")) {
            xmlChar* cx = xmlGetProp(extent, reinterpret_cast<const xmlChar*>("cx"));
            xmlChar* cy = xmlGetProp(extent, reinterpret_cast<const xmlChar*>("cy"));
            // Sizes are in English Metric Units, 12700 to a point: 914400 gives 72 points. The
            // upper bound makes 100000 points the largest size, the same as in HTML. xmlFree
            // accepts the null of a missing attribute.
            if (cx) p.width = int(number(reinterpret_cast<const char*>(cx), 0, 1270000000) / 12700);
            if (cy) p.height = int(number(reinterpret_cast<const char*>(cy), 0, 1270000000) / 12700);
            xmlFree(cx);
            xmlFree(cy);
        }
        doc.addpicture(std::move(p), look);
    }
};

// A zip archive in memory of the members in order; the first one stored
// uncompressed when asked (an OpenDocument's "mimetype").
std::optional<std::string> zipof(const std::vector<std::pair<std::string, const std::string*>>& members,
                                 bool storefirst) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!target) return std::nullopt;
    // Closing or discarding the archive releases its hold on the buffer, yet the finished bytes
    // are read from it afterwards. The extra reference keeps it alive until then. If opening
    // fails, both references are ours, hence the two releases below.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, nullptr);
    if (!archive) {
        zip_source_free(target);
        zip_source_free(target);
        return std::nullopt;
    }
    bool ok = true;
    auto add = [&](const std::string& name, const std::string& data) {
        // The data is not copied, so the strings that members points to must live until the
        // archive is closed. The archive takes over the source when it is added; after a failure
        // the source has to be released here.
        zip_source_t* s = zip_source_buffer(archive, data.data(), data.size(), 0);
        if (!s || zip_file_add(archive, name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
            if (s) zip_source_free(s);
            ok = false;
        }
    };
    for (const auto& [name, data] : members) add(name, *data);
    if (ok && storefirst && !members.empty() && zip_set_file_compression(archive, 0, ZIP_CM_STORE, 0) < 0) ok = false;
    // The buffers above are read when the archive is closed.
    if (!ok || zip_close(archive) < 0) {
        // A failed zip_close leaves the archive open, so it needs discarding too. That drops the
        // archive's reference and the next line drops ours.
        zip_discard(archive);
        zip_source_free(target);
        return std::nullopt;
    }
    std::optional<std::string> out;
    zip_stat_t st;
    zip_stat_init(&st);
    // Reads the closed archive back out of the buffer. A failure or a short read leaves the result
    // empty, so no truncated archive is returned.
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
        std::string data(std::size_t(st.size), '\0');
        if (zip_source_read(target, data.data(), data.size()) == zip_int64_t(data.size())) out = std::move(data);
        zip_source_close(target);
    }
    zip_source_free(target);
    return out;
}


// --- property lists --------------------------------------------------------------------

std::string pliststring(plist_t node) {
    // A missing node or one of another type gives an empty string, so lookups in a dictionary can
    // be passed in unchecked. The pointer belongs to the node, which is why the text is copied.
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    uint64_t length = 0;
    const char* value = plist_get_string_ptr(node, &length);
    return value ? std::string(value, std::size_t(length)) : std::string();
}

std::optional<std::string> plistdata(plist_t node) {
    // Unlike with pliststring(), an absent or mistyped node can be told from empty data: the first
    // gives nothing, the second an empty string.
    if (!node || plist_get_node_type(node) != PLIST_DATA) return std::nullopt;
    uint64_t length = 0;
    const char* value = plist_get_data_ptr(node, &length);
    return value ? std::string(value, std::size_t(length)) : std::string();
}

// Builds one entry of a web archive. The dictionary takes over the nodes put into it, and the
// caller owns the dictionary until it is put into another node.
plist_t resource(const std::string& data, const std::string& mime, const std::string& url) {
    plist_t r = plist_new_dict();
    plist_dict_set_item(r, "WebResourceData", plist_new_data(data.data(), data.size()));
    plist_dict_set_item(r, "WebResourceMIMEType", plist_new_string(mime.c_str()));
    plist_dict_set_item(r, "WebResourceURL", plist_new_string(url.c_str()));
    return r;
}

} // namespace

// Decodes "%41" to "A" and copies everything else, including "+" and incomplete escapes like "%4"
// at the end. Both digits are checked before std::stoi sees them, so it cannot throw.
std::string percentdecode(std::string_view in) {
    std::string out;
    for (std::size_t k = 0; k < in.size(); ++k) {
        if (in[k] == '%' && k + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[k + 1])) &&
            std::isxdigit(static_cast<unsigned char>(in[k + 2]))) {
            out += char(std::stoi(std::string(in.substr(k + 1, 2)), nullptr, 16));
            k += 2;
        } else {
            out += in[k];
        }
    }
    return out;
}

// Adds to the document given. encoding may be null, which leaves it to the parser to find the
// encoding. Damaged markup is repaired where possible; false means there was no tree at all or the
// input was longer than an int can count.
bool readhtml(std::string_view html, const char* encoding, document& doc, const resolver& resolve) {
    if (html.size() > std::size_t(INT32_MAX)) return false;
    htmlDocPtr parsed = htmlReadMemory(html.data(), int(html.size()), nullptr, encoding,
                                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                           HTML_PARSE_NONET | HTML_PARSE_COMPACT);
    if (!parsed) return false;
    htmlreader reader(doc, resolve);
    reader.walk(xmlDocGetRootElement(parsed), style(), false);
    reader.finish();
    xmlFreeDoc(parsed);
    return true;
}

// Writes HTML that is well-formed XML as well. source, when given, supplies the address of a
// picture by its index, as writewebarchive() does; without it each picture is embedded as a base64
// data: URL.
std::string writehtml(const document& doc, const std::function<std::string(int index)>& source) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
                      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>"
                      "<title></title></head>\n<body>\n";
    // Indexed by the value of the alignment: left, center, right, justify. The tables in the other
    // two writers rely on the same order, so a change to the enumeration must reach all three.
    static const char* const aligns[] = {"", " style=\"text-align:center\"", " style=\"text-align:right\"",
                                         " style=\"text-align:justify\""};
    for (const paragraph& p : doc.paragraphs) {
        out += "<p";
        out += aligns[int(p.align)];
        out += '>';
        std::string link;
        for (const run& r : p.runs) {
            // Neighbouring runs with the same address share one link element, so a link with a
            // bold word inside stays a single link. link holds the address that is open now; it
            // starts empty in each paragraph, and a link still open is closed before the paragraph
            // ends.
            if (r.look.link != link) {
                if (!link.empty()) out += "</a>";
                link = r.look.link;
                if (!link.empty()) {
                    out += "<a href=\"";
                    escape(out, link, true);
                    out += "\">";
                }
            }
            if (r.picture >= 0 && std::size_t(r.picture) < doc.pictures.size()) {
                const picture& pic = doc.pictures[std::size_t(r.picture)];
                out += "<img src=\"";
                escape(out, source ? source(r.picture) : "data:" + pic.mime + ";base64," + tobase64(pic.bytes), true);
                out += "\" alt=\"\"";
                // The size is written when both sides are known, and is left to the picture itself
                // otherwise.
                if (pic.width > 0 && pic.height > 0)
                    out += " width=\"" + std::to_string(pic.width) + "\" height=\"" + std::to_string(pic.height) + "\"";
                out += "/>";
                continue;
            }
            std::string css;
            if (!r.look.font.empty()) {
                std::string family;
                // Quotes and semicolons would end the quoted name or the declaration and let the
                // rest of a font name be read as further CSS, so they are taken out.
                for (char c : r.look.font) if (c != '\'' && c != '"' && c != ';') family += c;
                css += "font-family:'" + family + "';";
            }
            // pre-wrap keeps repeated spaces and tabs, which HTML would otherwise collapse.
            css += "font-size:" + halfpointstext(r.look.halfpoints) + "pt;white-space:pre-wrap;";
            if (r.look.bold) css += "font-weight:bold;";
            if (r.look.italic) css += "font-style:italic;";
            if (r.look.underline) css += "text-decoration:underline;";
            if (r.look.color >= 0) css += "color:#" + hexcolor(r.look.color) + ";";
            out += "<span style=\"";
            // The CSS is escaped as a whole once it is complete, because it sits inside a
            // double-quoted attribute.
            escape(out, css, true);
            out += "\">";
            std::size_t k = 0, nl;
            while ((nl = r.text.find('\n', k)) != std::string::npos) {
                escape(out, std::string_view(r.text).substr(k, nl - k));
                out += "<br/>";
                k = nl + 1;
            }
            escape(out, std::string_view(r.text).substr(k));
            out += "</span>";
        }
        if (!link.empty()) out += "</a>";
        // A paragraph without content would be shown with no height; the break gives it a line.
        if (p.runs.empty()) out += "<br/>";
        out += "</p>\n";
    }
    out += "</body></html>\n";
    return out;
}

bool readdocx(std::string_view bytes, document& doc) {
    // The reader holds references to this archive, and the archive points into bytes, so both have
    // to stay alive until body() is done.
    zipreader zip(bytes);
    std::optional<std::string> xml = zip.member("word/document.xml");
    if (!xml) return false;
    xmlDocPtr parsed = parsexml(*xml);
    if (!parsed) return false;
    docxreader reader(doc, zip);
    // The relationships are optional. They must be loaded before the body is walked, since links
    // and pictures are resolved on the way.
    if (auto rels = zip.member("word/_rels/document.xml.rels")) reader.relationships(*rels);
    reader.body(xmlDocGetRootElement(parsed), std::string());
    xmlFreeDoc(parsed);
    return true;
}

// Builds the smallest set of parts Word needs: content types, package relationships, document
// relationships and the document. The body, relationships and picture types are collected side by
// side in one pass over the runs, because the parts around them can only be put together once it
// is known which links and pictures occur.
std::optional<std::string> writedocx(const document& doc) {
    std::string body, rels, types;
    int relation = 0, drawing = 0;
    std::map<std::string, std::string> links; // address to relationship id
    std::vector<std::pair<std::string, const picture*>> media;
    std::vector<std::string> extensions;
    for (const paragraph& p : doc.paragraphs) {
        static const char* const aligns[] = {"left", "center", "right", "both"};
        body += "<w:p><w:pPr><w:jc w:val=\"";
        body += aligns[int(p.align)];
        body += "\"/></w:pPr>";
        std::string link;
        for (const run& r : p.runs) {
            if (r.look.link != link) {
                if (!link.empty()) body += "</w:hyperlink>";
                link = r.look.link;
                if (!link.empty()) {
                    // An address used again shares its first relationship. The counter advances
                    // even when nothing is added, so numbers may be skipped: using one link twice
                    // takes rId1 and passes over rId2. Ids need to be unique, not consecutive, and
                    // pictures draw from the same counter.
                    auto [it, added] = links.try_emplace(link, "rId" + std::to_string(++relation));
                    if (added) {
                        rels += "<Relationship Id=\"" + it->second +
                                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"";
                        escape(rels, link, true);
                        rels += "\" TargetMode=\"External\"/>";
                    }
                    body += "<w:hyperlink r:id=\"" + it->second + "\">";
                }
            }
            // The properties follow the sequence the schema prescribes: fonts, bold, italic,
            // colour, size, underline. Keep that order when adding one.
            body += "<w:r><w:rPr>";
            if (!r.look.font.empty()) {
                body += "<w:rFonts w:ascii=\"";
                escape(body, r.look.font, true);
                body += "\" w:hAnsi=\"";
                escape(body, r.look.font, true);
                body += "\"/>";
            }
            if (r.look.bold) body += "<w:b/>";
            if (r.look.italic) body += "<w:i/>";
            if (r.look.color >= 0) body += "<w:color w:val=\"" + hexcolor(r.look.color) + "\"/>";
            body += "<w:sz w:val=\"" + std::to_string(r.look.halfpoints) + "\"/>";
            if (r.look.underline) body += "<w:u w:val=\"single\"/>";
            body += "</w:rPr>";
            if (r.picture >= 0 && std::size_t(r.picture) < doc.pictures.size()) {
                const picture& pic = doc.pictures[std::size_t(r.picture)];
                std::string ext = extensionof(pic.mime);
                std::string name = "media/image" + std::to_string(++drawing) + "." + ext;
                std::string id = "rId" + std::to_string(++relation);
                rels += "<Relationship Id=\"" + id +
                        "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"" +
                        name + "\"/>";
                // Points into doc, which is not changed here and outlives the archive being
                // written. A picture used by several runs is stored once for each of them.
                media.emplace_back("word/" + name, &pic);
                // An extension may be declared only once in the content types, so a second picture
                // with the same extension adds no entry.
                if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) {
                    extensions.push_back(ext);
                    types += "<Default Extension=\"" + ext + "\" ContentType=\"" +
                             (pic.mime.empty() ? std::string("application/octet-stream") : pic.mime) + "\"/>";
                }
                // Points to English Metric Units: an unknown size counts as 72 points, giving
                // 914400, or one inch. Negative sizes become 1 point. The product is a long long
                // because an int would overflow above 169093 points.
                const long long cx = std::max(1, pic.width ? pic.width : 72) * 12700LL;
                const long long cy = std::max(1, pic.height ? pic.height : 72) * 12700LL;
                const std::string n = std::to_string(drawing), x = std::to_string(cx), y = std::to_string(cy);
                body += "<w:drawing><wp:inline><wp:extent cx=\"" + x + "\" cy=\"" + y + "\"/><wp:docPr id=\"" + n +
                        "\" name=\"Picture " + n +
                        "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                        "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + n + "\" name=\"image" + n + "." + ext +
                        "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + id +
                        "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                        "<a:ext cx=\"" + x + "\" cy=\"" + y +
                        "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
                        "</a:graphicData></a:graphic></wp:inline></w:drawing>";
            } else {
                std::string chunk;
                // Tabs and line breaks are elements of their own in Word, so text gathered so far
                // must be written before one of them to keep the order. xml:space keeps spaces at
                // the ends of a piece.
                auto flush = [&] {
                    if (chunk.empty()) return;
                    body += "<w:t xml:space=\"preserve\">";
                    escape(body, chunk);
                    body += "</w:t>";
                    chunk.clear();
                };
                for (char c : r.text) {
                    if (c == '\t' || c == '\n') {
                        flush();
                        body += c == '\t' ? "<w:tab/>" : "<w:br/>";
                    } else {
                        chunk += c;
                    }
                }
                flush();
            }
            body += "</w:r>";
        }
        if (!link.empty()) body += "</w:hyperlink>";
        body += "</w:p>";
    }
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml",
         head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
             types +
             "<Override PartName=\"/word/document.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
             "</Types>"},
        {"_rels/.rels",
         head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"word/document.xml\"/></Relationships>"},
        {"word/_rels/document.xml.rels",
         head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
             "</Relationships>"},
        {"word/document.xml",
         head + "<w:document xmlns:w=\"" + wordml + "\" xmlns:r=\"" + relns + "\" xmlns:wp=\"" + wpns +
             "\" xmlns:a=\"" + drawingns +
             "\" xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>" + body +
             "<w:sectPr/></w:body></w:document>"},
    };

    // The list points into parts and into the pictures of doc, so parts must not grow or go away
    // before zipof() returns.
    std::vector<std::pair<std::string, const std::string*>> members;
    for (const auto& [name, data] : parts) members.emplace_back(name, &data);
    for (const auto& [name, pic] : media) members.emplace_back(name, &pic->bytes);
    return zipof(members, false);
}

// Writes an OpenDocument text with three fixed members and the pictures. Styles, body and manifest
// entries are gathered in one pass over the runs and joined at the end, since the styles stand
// before the body in the file but are known only after it.
std::optional<std::string> writeodt(const document& doc) {
    // One automatic style per distinct run look and per alignment.
    std::vector<style> looks;
    std::string styles, body;
    static const char* const aligns[] = {"start", "center", "end", "justify"};
    for (int a = 0; a < 4; ++a)
        styles += std::string("<style:style style:name=\"P") + std::to_string(a) +
                  "\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"" + aligns[a] +
                  "\"/></style:style>";
    std::vector<std::pair<std::string, const std::string*>> pictures;
    std::string manifest;
    for (const paragraph& p : doc.paragraphs) {
        body += "<text:p text:style-name=\"P" + std::to_string(int(p.align)) + "\">";
        std::string link;
        for (const run& r : p.runs) {
            if (r.look.link != link) {
                if (!link.empty()) body += "</text:a>";
                link = r.look.link;
                if (!link.empty()) {
                    body += "<text:a xlink:type=\"simple\" xlink:href=\"";
                    escape(body, link, true);
                    body += "\">";
                }
            }
            if (r.picture >= 0 && std::size_t(r.picture) < doc.pictures.size()) {
                const picture& pic = doc.pictures[std::size_t(r.picture)];
                // Numbered from 1 by the pictures already collected, so names stay distinct even
                // when a picture is used twice. Each picture also needs its manifest entry below.
                const std::string name = "Pictures/image" + std::to_string(pictures.size() + 1) + "." + extensionof(pic.mime);
                pictures.emplace_back(name, &pic.bytes);
                manifest += "<manifest:file-entry manifest:full-path=\"" + name + "\" manifest:media-type=\"" + pic.mime + "\"/>";
                body += "<draw:frame text:anchor-type=\"as-char\" svg:width=\"" + std::to_string(pic.width ? pic.width : 72) +
                        "pt\" svg:height=\"" + std::to_string(pic.height ? pic.height : 72) +
                        "pt\"><draw:image xlink:href=\"" + name +
                        "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>";
                continue;
            }
            // A run whose look was seen before reuses that style. The position in looks is the
            // style's number, so the list may only grow at its end.
            auto found = std::find(looks.begin(), looks.end(), r.look);
            if (found == looks.end()) {
                looks.push_back(r.look);
                // push_back may have moved the elements, which makes the old iterator invalid.
                found = looks.end() - 1;
                std::string props = "fo:font-size=\"" + halfpointstext(r.look.halfpoints) + "pt\"";
                if (!r.look.font.empty()) {
                    props += " style:font-name=\"";
                    escape(props, r.look.font, true);
                    props += "\" fo:font-family=\"";
                    escape(props, r.look.font, true);
                    props += "\"";
                }
                if (r.look.bold) props += " fo:font-weight=\"bold\"";
                if (r.look.italic) props += " fo:font-style=\"italic\"";
                if (r.look.underline) props += " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" style:text-underline-color=\"font-color\"";
                if (r.look.color >= 0) props += " fo:color=\"#" + hexcolor(r.look.color) + "\"";
                styles += "<style:style style:name=\"T" + std::to_string(found - looks.begin()) +
                          "\" style:family=\"text\"><style:text-properties " + props + "/></style:style>";
            }
            body += "<text:span text:style-name=\"T" + std::to_string(found - looks.begin()) + "\">";
            std::string chunk;
            auto flush = [&] {
                escape(body, chunk);
                chunk.clear();
            };
            // OpenDocument collapses repeated spaces. The first of a row is written as it is and
            // the others as elements: "a   b" becomes "a", a space, two space elements and "b".
            int spaces = 0;
            for (char c : r.text) {
                // Runs of spaces, tabs and line breaks are elements of their own.
                if (c == ' ' && spaces++ > 0) {
                    flush();
                    body += "<text:s/>";
                    continue;
                }
                if (c != ' ') spaces = 0;
                if (c == '\t' || c == '\n') {
                    flush();
                    body += c == '\t' ? "<text:tab/>" : "<text:line-break/>";
                } else {
                    chunk += c;
                }
            }
            flush();
            body += "</text:span>";
        }
        if (!link.empty()) body += "</text:a>";
        body += "</text:p>";
    }
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string mimetype = "application/vnd.oasis.opendocument.text";
    const std::string content =
        head +
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\"><office:automatic-styles>" +
        styles + "</office:automatic-styles><office:body><office:text>" + body +
        "</office:text></office:body></office:document-content>";
    const std::string manifestxml =
        head + "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
               "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"" +
        mimetype + "\"/><manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>" +
        manifest + "</manifest:manifest>";
    // The mimetype must be the first member and stored uncompressed, so that programs can
    // recognise the file by its first bytes. zipof() does this for the member at index 0, so
    // nothing may be put in front of it.
    std::vector<std::pair<std::string, const std::string*>> members = {
        {"mimetype", &mimetype}, {"content.xml", &content}, {"META-INF/manifest.xml", &manifestxml}};
    members.insert(members.end(), pictures.begin(), pictures.end());
    return zipof(members, true);
}

// Reads a web archive, a property list with a main resource and optional subresources. HTML goes
// through readhtml() with a resolver that finds its pictures among the subresources, and plain
// text becomes one paragraph per line. Other types give false.
bool readwebarchive(std::string_view bytes, document& doc, const std::string& baseurl) {
    // libplist takes the length as 32 bits, so a longer input would be cut by the conversion.
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return false;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
    if (!root) return false;
    bool ok = false;
    plist_t main = plist_get_node_type(root) == PLIST_DICT ? plist_dict_get_item(root, "WebMainResource") : nullptr;
    plist_t data = main && plist_get_node_type(main) == PLIST_DICT ? plist_dict_get_item(main, "WebResourceData") : nullptr;
    // The nodes looked up belong to root, so root is freed at the very end, after the resolver has
    // had its last use.
    std::optional<std::string> body = plistdata(data);
    if (body) {
        std::string mime = pliststring(plist_dict_get_item(main, "WebResourceMIMEType"));
        std::string encoding = pliststring(plist_dict_get_item(main, "WebResourceTextEncodingName"));
        std::string mainurl = pliststring(plist_dict_get_item(main, "WebResourceURL"));
        if (mainurl.empty()) mainurl = baseurl;
        plist_t subs = plist_dict_get_item(root, "WebSubresources");
        // A source matches a subresource by its whole URL, or by the URL made
        // from the main resource's folder and the source.
        resolver resolve = [&](const std::string& src) -> std::optional<std::string> {
            if (!subs || plist_get_node_type(subs) != PLIST_ARRAY) return std::nullopt;
            // For a main resource "site/page.html" the folder is "site/", so the source "a.png"
            // also matches "site/a.png". Without a slash find_last_of gives npos, npos + 1 wraps
            // to 0, and the folder is empty.
            std::string folder = mainurl.substr(0, mainurl.find_last_of('/') + 1);
            for (uint32_t k = 0; k < plist_array_get_size(subs); ++k) {
                plist_t r = plist_array_get_item(subs, k);
                if (!r || plist_get_node_type(r) != PLIST_DICT) continue;
                std::string url = pliststring(plist_dict_get_item(r, "WebResourceURL"));
                if (url == src || (!folder.empty() && url == folder + src))
                    return plistdata(plist_dict_get_item(r, "WebResourceData"));
            }
            return std::nullopt;
        };
        if (mime == "text/plain") {
            // Text without a named encoding is taken over as it is; otherwise it is converted to
            // UTF-8. When the conversion fails, nothing is added and the result is false.
            auto utf8 = encoding.empty() ? std::optional<std::string>(*body) : recode(*body, encoding.c_str(), "UTF-8");
            if (utf8) {
                std::size_t k = 0, nl;
                while ((nl = utf8->find('\n', k)) != std::string::npos) {
                    doc.addtext(utf8->substr(k, nl - k), style());
                    doc.endparagraph();
                    k = nl + 1;
                }
                doc.addtext(utf8->substr(k), style());
                ok = true;
            }
        } else if (mime.empty() || mime == "text/html" || mime == "application/xhtml+xml") {
            ok = readhtml(*body, encoding.empty() ? nullptr : encoding.c_str(), doc, resolve);
        }
    }
    plist_free(root);
    return ok;
}

// Pictures become subresources under short names such as "picture1.png", and the HTML refers to
// them by the same names. As the main address has no folder, readwebarchive() finds them again by
// comparing the whole name.
std::optional<std::string> writewebarchive(const document& doc) {
    std::vector<std::string> urls(doc.pictures.size());
    for (std::size_t k = 0; k < doc.pictures.size(); ++k)
        urls[k] = "picture" + std::to_string(k + 1) + "." + extensionof(doc.pictures[k].mime);
    std::string html = writehtml(doc, [&](int index) { return urls[std::size_t(index)]; });
    plist_t root = plist_new_dict();
    plist_t main = resource(html, "text/html", "about:blank");
    plist_dict_set_item(main, "WebResourceTextEncodingName", plist_new_string("UTF-8"));
    plist_dict_set_item(main, "WebResourceFrameName", plist_new_string(""));
    // From here main belongs to root, and subs does likewise further down, so freeing root
    // releases the whole tree.
    plist_dict_set_item(root, "WebMainResource", main);
    if (!doc.pictures.empty()) {
        plist_t subs = plist_new_array();
        for (std::size_t k = 0; k < doc.pictures.size(); ++k)
            plist_array_append_item(subs, resource(doc.pictures[k].bytes, doc.pictures[k].mime, urls[k]));
        plist_dict_set_item(root, "WebSubresources", subs);
    }
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &out, &length);
    plist_free(root);
    if (!out) return std::nullopt;
    // The buffer was allocated by libplist and has to go back through its own function, hence the
    // copy.
    std::string bytes(out, length);
    plist_to_bin_free(out);
    return bytes;
}

std::optional<std::u16string> pdftext(std::string_view bytes) {
    // The length is passed on as an int.
    if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) return std::nullopt;
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); // damaged files are no news
    // Poppler reads from the caller's bytes without copying them, so they must stay in place while
    // pdf exists. A document that needs a password gives nothing.
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_raw_data(bytes.data(), int(bytes.size())));
    if (!pdf || pdf->is_locked()) return std::nullopt;
    std::u16string all;
    for (int k = 0; k < pdf->pages(); ++k) {
        std::unique_ptr<poppler::page> page(pdf->create_page(k));
        if (!page) continue;
        // An empty rectangle stands for the whole page.
        poppler::ustring t = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout);
        // The reader ends a page with line ends and a form feed of its own;
        // the pages' texts follow each other with nothing between them.
        std::size_t end = t.size();
        while (end > 0 && (t[end - 1] == u'\f' || t[end - 1] == u'\n' || t[end - 1] == u'\r')) --end;
        all.append(t.begin(), t.begin() + std::ptrdiff_t(end));
    }
    return all;
}

namespace {

// Runs a converter with the argument vector (no shell): the system's program
// of the first argument's name (userreach.h; as when it is not installed
// when there is none), its standard output into the file named (else
// nowhere), its input and errors nowhere, as the leader of a process group
// of its own. It may take the seconds given; then
// it and everything it started are killed. True when it ended by itself with
// status 0. Nothing of the group outlives the call.
// How a converter's run ended.
enum class ran { ok, failed, crashed };

ran runconverter(std::vector<std::string> arguments, const std::string& output, int seconds) {
    // The system's converter, never one a script could have written.
    const std::string program = systemprogram(arguments.front());
    if (program.empty()) return ran::failed;
    int out = -1;
    if (!output.empty()) {
        // O_EXCL makes the call fail if the file exists already, so wordtortf() removes the output
        // before each attempt. Access is for the owner alone. The descriptor is closed on exec,
        // and the converter sees it just as its standard output through the dup2 below.
        out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) return ran::failed;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose number is the child's process id, which is what lets
    // kill(-child) below reach its descendants too.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    // posix_spawn wants writable char pointers. They point into arguments, which was taken by
    // value and stays unchanged until the call returns.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    ran how = ran::failed;
    systemenvironment environment;
    if (posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environment.get()) == 0) {
        // The leader ending is seen without reaping it, so that its group
        // cannot go to another process before what it left is killed.
        bool ended = false;
        // Looks a hundred times a second, so 20 seconds are 2000 rounds.
        for (long tick = 0; tick < seconds * 100L; ++tick) {
            // Zeroed each time, because waitid also returns 0 when the child is still running; a
            // process id of 0 then tells the two apart.
            siginfo_t info{};
            const int r = ::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT);
            if ((r == 0 && info.si_pid == child) || (r < 0 && errno != EINTR)) {
                // An error other than an interruption ends the waiting too, but leaves ended
                // false, so the run counts as failed.
                ended = r == 0;
                break;
            }
            struct timespec pause = {0, 10'000'000};
            ::nanosleep(&pause, nullptr);
        }
        ::kill(-child, SIGKILL);  // what it left running, or all of it when it took too long
        // Reaps the child after the kill. Until then its process id stays taken, which keeps the
        // group number from being reused.
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A run stopped for taking too long was also ended by a signal. As ended is false for it,
        // it counts as failed rather than crashed, so wordtortf() does not try it again.
        if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) how = ran::ok;
        else if (ended && WIFSIGNALED(status)) how = ran::crashed;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (out >= 0) ::close(out);
    return how;
}

bool writefile(const std::string& path, std::string_view bytes) {
    FILE* f = std::fopen(path.c_str(), "wbe");
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may be written only on closing, so a full disk can show up first here.
    if (f && std::fclose(f) != 0) written = false;
    return written;
}

// wvRTF writes RTF only around the text. Each paragraph is "\pard" and its
// runs as groups, ended by a raw line feed where RTF has "\par", and Word's
// own marks stay raw bytes inside the runs: 0x0B a line break, 0x07 the end
// of a table cell or row (a paragraph end follows it, so each cell and each
// row's end is a paragraph; wvRTF writes nothing else of the table), 0x0C a
// page or section break, 0x1E a non-breaking hyphen, 0x1F an optional one.
// An RTF reader must take a raw line feed for a line of the file, not of the
// text (writers wrap their lines anywhere), so the marks are made RTF here,
// where it is known that the text came from wvRTF. The lines of its header
// end with line feeds too, all before the first "\pard"; a line feed after
// a paragraph's end (a section's settings follow one) ends nothing.
std::string wvrtfmarks(std::string_view in) {
    // Written out instead of using isalpha and isdigit, whose results depend on the locale and
    // which are undefined for negative characters.
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string out;
    out.reserve(in.size() + in.size() / 8);
    bool paragraph = false; // a "\pard" since the last paragraph's end
    bool pagebreak = false; // a page break inside a paragraph, written before the text after it
    const auto text = [&] {
        if (pagebreak) out += "\\line ";
        pagebreak = false;
    };
    for (std::size_t i = 0; i < in.size();) {
        const char c = in[i];
        if (c == '\\' && i + 1 < in.size() && letter(in[i + 1])) {
            // A control word is copied with its number and the one space that ends it. The whole
            // run of letters is compared, so "\par" or a longer word does not count as "\pard". A
            // pending page break stays pending, since formatting is not text.
            std::size_t j = i + 1;
            while (j < in.size() && letter(in[j])) ++j;
            const bool pard = in.substr(i + 1, j - i - 1) == "pard";
            if (j < in.size() && in[j] == '-') ++j;
            while (j < in.size() && digit(in[j])) ++j;
            if (j < in.size() && in[j] == ' ') ++j;
            out.append(in.substr(i, j - i));
            paragraph = paragraph || pard;
            i = j;
            continue;
        }
        if (c == '\\') {
            // A symbol, or a hexadecimal escape; a backslash before a line
            // feed is one of the text (wvRTF writes its backslashes bare).
            text();
            const char next = i + 1 < in.size() ? in[i + 1] : '\0';
            if (next == '\n' || next == '\r' || next == '\0') {
                out += "\\\\";
                // Steps over the backslash alone. The line feed after it is then handled in the
                // next round and still ends the paragraph.
                ++i;
                continue;
            }
            // Four characters for a hexadecimal escape such as "\'e9", two for symbols such as an
            // escaped brace, and fewer at the end of the input. Copying the pair together keeps
            // the second character from being read as a mark of its own.
            const std::size_t n = std::min(in.size() - i, std::size_t(next == '\'' ? 4 : 2));
            out.append(in.substr(i, n));
            i += n;
            continue;
        }
        ++i;
        switch (c) {
        case '\n':
        case '\r':
            // Outside a paragraph the line end is copied as it is. In a pair of return and line
            // feed the first one ends the paragraph and the second adds nothing, as paragraph is
            // false by then.
            if (paragraph) out += "\\par";
            out += c;
            paragraph = pagebreak = false;
            break;
        case '{':
        case '}': out += c; break;
        case '\x07': break;                        // the paragraph's end follows
        // Becomes a line break once text follows: "\pard{a", 0x0C, "b}" and a line feed give
        // "\pard{a\line b}\par". Without the "b" the paragraph's end clears the flag and no break
        // is written.
        case '\x0C': pagebreak = paragraph; break; // nothing when the paragraph's end follows
        case '\x1F': out += "\\-"; break;
        case '\x0B':
            text();
            out += "\\line ";
            break;
        case '\x1E':
            text();
            out += "\\_";
            break;
        default:
            text();
            out += c;
            break;
        }
    }
    return out;
}

} // namespace

std::optional<std::string> wordtortf(std::string_view bytes) {
    std::filesystem::path folder = newworkfolder(); // a private folder for the input and output
    if (folder.empty()) return std::nullopt;
    std::optional<std::string> result;
    std::error_code ec;
    const std::string input = (folder / "in.doc").string(), output = (folder / "out.rtf").string();
    // wvRTF reads a value it never set while it looks up the fonts' names,
    // and crashes on about one run in four, as the system happens to place
    // its stack (on every document the office converter writes). A crashed
    // run is tried again: with three tries one reading in sixty failed, with
    // twelve one in millions does (a crash takes milliseconds).
    ran how = writefile(input, bytes) ? ran::crashed : ran::failed;
    for (int attempt = 0; attempt < 12 && how == ran::crashed; ++attempt) {
        std::filesystem::remove(output, ec);
        how = runconverter({"wvRTF", input}, output, 20);
    }
    if (how == ran::ok) {
        const std::optional<std::string> rtf = readfile(output);
        // Output without an RTF header is rejected even when the converter reported success. The
        // marks are converted here because only this caller knows the text came from wvRTF.
        if (rtf && rtf->find("{\\rtf") != std::string::npos) result = wvrtfmarks(*rtf);
    }
    std::filesystem::remove_all(folder, ec);
    return result;
}

// Converts another format to a Word 97-2003 document through the office program. The extension
// names the input file, "docx" giving "in.docx", which helps the program recognise the format.
std::optional<std::string> wordfrom(std::string_view bytes, const char* extension) {
    std::filesystem::path folder = newworkfolder();
    if (folder.empty()) return std::nullopt;
    std::optional<std::string> result;
    const std::string input = (folder / (std::string("in.") + extension)).string();
    const std::string profile = "file://" + (folder / "profile").string();
    // A folder apart from the input: the result is named after the input, "in.doc", and would fall
    // on the input itself if that were a doc file in the same folder.
    const std::string output = (folder / "out").string();
    // The office keeps its settings in a profile of its own inside the
    // private folder, so that it never meets a user's running office.
    if (writefile(input, bytes) &&
        runconverter({"soffice", "-env:UserInstallation=" + profile, "--headless", "--invisible", "--norestore",
                      "--nologo", "--nolockcheck", "--nodefault", "--convert-to", "doc:MS Word 97", "--outdir",
                      output, input},
                     {}, 120) == ran::ok) {
        result = readfile(folder / "out" / "in.doc");
        // A Word 97-2003 document is a compound file.
        static const char magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        // Compares the first 8 bytes; a shorter file differs too. Anything else the office may
        // have written is thrown away and the call gives nothing.
        if (result && result->compare(0, 8, magic, 8) != 0) result.reset();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}

} // namespace veldoc
