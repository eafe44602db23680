// The document model, its RTF reader and writer, and RTFD packages.
#include "textservices/document.h"
#include "textservices/speller.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace veldoc {

using velspell::appendutf8;
using velspell::fromutf8;
using velspell::recode;

// --- the model ------------------------------------------------------------------

void document::addtext(std::string_view utf8, const style& look) {
    // Empty text adds no run, so a paragraph that received nothing keeps an empty run list. The
    // RTF reader relies on this to recognise a last paragraph with no content.
    if (utf8.empty()) return;
    auto& runs = paragraphs.back().runs;
    // Text joins the last run only when that run is text and looks exactly the same: "ab" then
    // "cd" in one style become one run "abcd", while a picture between them keeps them apart.
    if (!runs.empty() && runs.back().picture < 0 && runs.back().look == look)
        runs.back().text += utf8;
    else
        runs.push_back({std::string(utf8), look, -1});
}

void document::addpicture(picture p, const style& look) {
    // The limit keeps later arithmetic in range: the writer multiplies these by 20, so at most
    // 2,000,000 is printed. A negative size becomes 0.
    p.width = std::clamp(p.width, 0, 100000);
    p.height = std::clamp(p.height, 0, 100000);
    pictures.push_back(std::move(p));
    // The run holds no text, only the index of the picture just stored, so the picture must be
    // pushed first. The first picture gets index 0, and text runs carry -1.
    paragraphs.back().runs.push_back({std::string(), look, int(pictures.size()) - 1});
}

// The new paragraph starts with the alignment of the one it follows. The document must already
// hold at least one paragraph, since the last one is read here and by the add methods.
void document::endparagraph() {
    paragraph next;
    next.align = paragraphs.back().align;
    paragraphs.push_back(std::move(next));
}

std::string document::plaintext() const {
    std::string out;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        // The line feed goes between paragraphs, not after the last: three paragraphs give two. A
        // picture's run has empty text and so leaves no trace here.
        if (i) out += '\n';
        for (const run& r : paragraphs[i].runs) out += r.text;
    }
    return out;
}

std::string sniffmime(std::string_view b) {
    // substr clips at the end of the data, so input shorter than a signature compares unequal
    // instead of being read past its end.
    auto starts = [&](std::string_view s) { return b.substr(0, s.size()) == s; };
    if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
    if (starts("\xFF\xD8\xFF")) return "image/jpeg";
    if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
    // Both TIFF byte orders hold a zero byte, so the length is given: a plain literal would stop
    // at that zero and lose the rest of the signature.
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return "image/tiff";
    if (starts("BM")) return "image/bmp";
    return "";
}

std::string extensionof(const std::string& mime) {
    if (mime == "image/png") return "png";
    if (mime == "image/jpeg") return "jpg";
    if (mime == "image/gif") return "gif";
    if (mime == "image/tiff") return "tiff";
    if (mime == "image/bmp") return "bmp";
    return "dat";
}

std::string mimeofname(const std::string& name) {
    // The extension starts after the last dot; a name with no dot gives an empty one and so no
    // type. "Photo.JPG" gives "JPG", lowered to "jpg" before the comparisons.
    std::string ext = name.substr(name.find_last_of('.') == std::string::npos ? name.size() : name.find_last_of('.') + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "tif" || ext == "tiff") return "image/tiff";
    if (ext == "bmp") return "image/bmp";
    return "";
}

// Null means the file could not be opened or read, or is not a plain file. An empty plain file is
// a success and gives an empty string.
std::optional<std::string> readfile(const std::filesystem::path& path) {
    // Opened without waiting and read only when it is a plain file: a named
    // pipe would wait for its other end, a device may never end. No more is
    // read than its size at the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::optional<std::string> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        try {
            // The buffer is taken at the full size up front, and a size too large for memory ends
            // as null through the handler below.
            std::string bytes(std::size_t(st.st_size), '\0');
            std::size_t done = 0;
            bool failed = false;
            while (done < bytes.size()) {
                const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
                if (n < 0 && errno == EINTR) continue;
                failed = n < 0;
                // Zero bytes before the expected size means the file became shorter while being
                // read. That is no failure: what was read so far is kept, and the string is cut to
                // it.
                if (n <= 0) break;
                done += std::size_t(n);
            }
            bytes.resize(done);
            if (!failed) out = std::move(bytes);
        } catch (const std::bad_alloc&) {
            out.reset();
        }
    }
    ::close(fd);
    return out;
}

namespace {

std::string utf8of(char32_t c) {
    std::string out;
    appendutf8(out, c);
    return out;
}

// The UTF-8 of each byte of a single-byte character set; an unknown set reads
// as Windows Latin 1.
const std::array<std::string, 256>& charset(const std::string& name) {
    // Each table is built once and kept. A map's entries do not move when others are added, so the
    // references handed out stay good.
    static std::map<std::string, std::array<std::string, 256>> tables;
    auto found = tables.find(name);
    if (found != tables.end()) return found->second;
    std::array<std::string, 256> table;
    for (int b = 0; b < 256; ++b) {
        std::optional<std::string> u = recode(std::string(1, char(b)), name.c_str(), "UTF-8");
        // The fallback is taken byte by byte, so it also covers a single byte that a known set
        // cannot convert, not just a set whose name is unknown.
        if (!u) u = recode(std::string(1, char(b)), "CP1252", "UTF-8");
        table[std::size_t(b)] = u ? *u : std::string("?");
    }
    return tables.emplace(name, std::move(table)).first->second;
}

// Accepts only a name that stands for one item directly inside a folder. Names read from RTF and
// names about to be written both pass through here before they are joined to the package path.
bool validname(const std::string& name) {
    return !name.empty() && name.size() < 256 && name.find('/') == std::string::npos && name != "." &&
           name != "..";
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

// --- reading RTF ----------------------------------------------------------------

enum class dest { text, fonttbl, colortbl, fldinst, pict, attachment, skip };

// What a brace group can change. An opening brace copies the state and a closing brace drops the
// copy, so style, destination and alignment return to what they were outside the group.
struct rtfstate {
    style look;
    dest where = dest::text;
    int uc = 1;
    alignment align = alignment::left;
};

// One pass over the characters with a stack of group states. Braces push and pop, control() splits
// off a keyword for keyword(), and other characters go to byte(), which sends them to the current
// destination. Destinations that gather data (link, picture, attachment) act when their group
// closes. Fields outside the stack, such as the code page and the font table, hold for the whole
// text, so a reader serves one read.
class rtfreader {
public:
    rtfreader(document& d, const std::filesystem::path* package) : doc(d), package(package) {}

    // False only when the text does not begin as RTF after leading white space. Text that breaks
    // off or has unbalanced braces still gives what was read up to there.
    bool read(std::string_view rtf) {
        std::size_t start = 0;
        while (start < rtf.size() && std::isspace(static_cast<unsigned char>(rtf[start]))) ++start;
        if (rtf.substr(start, 5) != "{\\rtf") return false;
        s = rtf;
        i = start;
        // A base state below the outermost group, so top() is valid throughout. For "{\rtf1 a}"
        // the depth goes 1, 2, 1; one more closing brace empties the stack and ends the reading.
        stack.push_back({});
        while (i < s.size()) {
            char c = s[i++];
            if (c == '{') {
                stack.push_back(stack.back());
            } else if (c == '}') {
                closegroup();
                if (stack.empty()) break;
            } else if (c == '\\') {
                control();
            } else if (c == '\r' || c == '\n') {
                continue;
            } else {
                byte(static_cast<unsigned char>(c));
            }
        }
        // The mark that ends the last paragraph starts no paragraph of its own.
        if (doc.paragraphs.size() > 1 && doc.paragraphs.back().runs.empty()) doc.paragraphs.pop_back();
        return true;
    }

private:
    document& doc;
    const std::filesystem::path* package;
    std::string_view s;
    std::size_t i = 0;
    std::vector<rtfstate> stack;
    std::string codepage = "CP1252";
    std::map<int, std::string> fonts;
    int fontnumber = 0;
    std::string fontname;
    std::vector<std::int32_t> colors;
    int red = 0, green = 0, blue = 0;
    bool colorset = false;
    std::string instruction, hex, attachname;
    std::string pictmime;
    // The goal sizes are in twentieths of a point. An attachment's \width and \height are kept in
    // the same two fields, so each new picture or attachment resets them.
    int picw = 0, pich = 0, picwgoal = 0, pichgoal = 0;
    int skipbytes = 0;
    // Set when an attachment group closes: the next byte of text is the attachment's placeholder
    // character and is dropped.
    bool skipattachmentchar = false;

    rtfstate& top() { return stack.back(); }

    // Gathered data is used only when the destination ends, that is when the enclosing group has
    // another one. In {\*\fldinst{HYPERLINK "x"}} the inner brace closes within the same
    // destination and does nothing; the outer one sets the link.
    void closegroup() {
        rtfstate closed = stack.back();
        stack.pop_back();
        if (stack.empty()) return;
        const dest outer = top().where;
        if (closed.where == outer) return;
        switch (closed.where) {
        case dest::fldinst: {
            // HYPERLINK "address": the field's result runs carry the address.
            std::size_t at = instruction.find("HYPERLINK");
            if (at != std::string::npos) {
                std::size_t q = instruction.find('"', at);
                std::size_t e = q == std::string::npos ? q : instruction.find('"', q + 1);
                // For HYPERLINK "a b" the quotes are at 10 and 14, so three characters from 11 are
                // taken. The link is set on the enclosing field group: the result group opened
                // next copies it, and it goes when the field closes. Without a closing quote, all
                // that follows the word is taken.
                if (e != std::string::npos) top().look.link = instruction.substr(q + 1, e - q - 1);
                else top().look.link = trim(instruction.substr(at + 9));
            }
            instruction.clear();
            break;
        }
        case dest::pict: {
            std::string bytes;
            // Setting bit 0x20 lowers a letter: 'F' becomes 'f', then 5 + 10 = 15. There is no
            // check here because byte() lets only hexadecimal digits into the string.
            auto nibble = [](char h) { return h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10; };
            bytes.reserve(hex.size() / 2);
            // Two digits make a byte, so "8950" gives 0x89 and 0x50. An odd digit at the end is
            // left out.
            for (std::size_t k = 0; k + 1 < hex.size(); k += 2) bytes += char(nibble(hex[k]) << 4 | nibble(hex[k + 1]));
            hex.clear();
            // A picture whose kind was not named as PNG or JPEG, or which has no data, is left
            // out.
            if (!pictmime.empty() && !bytes.empty()) {
                picture p;
                p.mime = pictmime;
                p.bytes = std::move(bytes);
                // A goal size wins and is turned into points, so 2880 gives 144; without one the
                // plain picture size is used unchanged.
                p.width = picwgoal ? picwgoal / 20 : picw;
                p.height = pichgoal ? pichgoal / 20 : pich;
                doc.addpicture(std::move(p), top().look);
            }
            break;
        }
        case dest::attachment: {
            std::string name = trim(attachname);
            attachname.clear();
            // Set whether or not the file can be loaded, so that a missing attachment does not
            // leave its placeholder character behind as text.
            skipattachmentchar = true;
            struct stat st;
            // A file of the package itself: a symbolic link could lead out of it.
            if (package && validname(name) && ::lstat((*package / name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                if (auto bytes = readfile(*package / name)) {
                    picture p;
                    // The content decides the type; the name's extension is asked only when the
                    // first bytes are not recognised.
                    p.mime = sniffmime(*bytes);
                    if (p.mime.empty()) p.mime = mimeofname(name);
                    p.bytes = std::move(*bytes);
                    p.width = picwgoal / 20;
                    p.height = pichgoal / 20;
                    // The name is kept so that writing the document as a package can use it again.
                    p.name = name;
                    doc.addpicture(std::move(p), top().look);
                }
            }
            break;
        }
        default: break;
        }
    }

    // Reads what follows a backslash: a single symbol, handled here, or a word with an optional
    // number, passed to keyword(). A backslash at the very end of the input is ignored.
    void control() {
        if (i >= s.size()) return;
        char c = s[i];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++i;
            switch (c) {
            case '\'': {
                if (i + 2 > s.size()) return;
                char h[3] = {s[i], s[i + 1], 0};
                i += 2;
                char* end = nullptr;
                long v = std::strtol(h, &end, 16);
                // Both characters must have been used by the conversion: \'e9 gives byte 233,
                // while \'4z gives nothing, though its two characters are consumed all the same.
                if (end == h + 2) byte(static_cast<unsigned char>(v), true);
                return;
            }
            case '*':
                // An ignorable destination we do not know is skipped whole.
                if (i + 1 < s.size() && s[i] == '\\') {
                    std::size_t j = i + 1;
                    while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
                    std::string_view word = s.substr(i + 1, j - i - 1);
                    // Only the group's destination changes here. The word itself is read next and
                    // ignored by keyword(), and inner groups copy the state, so everything up to
                    // the matching brace is dropped.
                    if (word != "fldinst" && word != "NeXTGraphic") top().where = dest::skip;
                }
                return;
            case '\r':
            // A backslash before a line end means the same as \par.
            case '\n': keyword("par", false, 0); return;
            case '~': text(utf8of(0x00A0)); return;
            case '_': text("-"); return;
            // An optional hyphen only marks where a word may be broken, so it adds no text.
            case '-': return;
            // Escaped braces and backslashes arrive here and are taken as ordinary characters.
            default: byte(static_cast<unsigned char>(c)); return;
            }
        }
        std::size_t j = i;
        while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j])) && j - i < 32) ++j;
        std::string word(s.substr(i, j - i));
        bool has = false;
        long value = 0;
        bool negative = j < s.size() && s[j] == '-';
        if (negative) ++j;
        std::size_t digits = j;
        // Digits are limited to ten, which bounds the value; further digits would be read as text.
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])) && j - digits < 10) {
            value = value * 10 + (s[j] - '0');
            ++j;
        }
        has = j > digits;
        if (negative) value = -value;
        // One space after a keyword belongs to it and is swallowed. "\fs24 x" gives the word "fs",
        // the value 24 and then the text "x"; a second space would be text.
        if (j < s.size() && s[j] == ' ') ++j;
        i = j;
        keyword(word, has, value);
    }

    // The destination is looked at first: inside a picture, an attachment or one of the tables
    // only that destination's own words count, and the rest are ignored. The general list is
    // reached only after those have returned.
    void keyword(const std::string& w, bool has, long v) {
        rtfstate& st = top();
        if (st.where == dest::skip) return;
        if (st.where == dest::pict) {
            if (w == "pngblip") pictmime = "image/png";
            else if (w == "jpegblip") pictmime = "image/jpeg";
            else if (w == "picw") picw = int(v);
            else if (w == "pich") pich = int(v);
            else if (w == "picwgoal") picwgoal = int(v);
            else if (w == "pichgoal") pichgoal = int(v);
            return;
        }
        if (st.where == dest::attachment) {
            if (w == "width") picwgoal = int(v);
            else if (w == "height") pichgoal = int(v);
            return;
        }
        if (st.where == dest::fonttbl) {
            // Chooses the number under which the name that follows is stored; byte() stores it at
            // the semicolon.
            if (w == "f") fontnumber = int(v);
            return;
        }
        if (st.where == dest::colortbl) {
            // The flag tells an entry with a colour from an empty one: without it, an empty entry
            // could not be told from black.
            if (w == "red") red = int(v), colorset = true;
            else if (w == "green") green = int(v), colorset = true;
            else if (w == "blue") blue = int(v), colorset = true;
            return;
        }
        // The set named last applies to the bytes that follow, and \ansicpg1251 selects "CP1251".
        // A name the converter does not know is still usable, because charset() falls back.
        if (w == "ansi") codepage = "CP1252";
        else if (w == "mac") codepage = "MACINTOSH";
        else if (w == "pc") codepage = "CP437";
        else if (w == "pca") codepage = "CP850";
        else if (w == "ansicpg" && has && v > 0 && v < 100000) codepage = "CP" + std::to_string(v);
        else if (w == "fonttbl") st.where = dest::fonttbl;
        else if (w == "colortbl") st.where = dest::colortbl;
        else if (w == "fldinst") st.where = dest::fldinst, instruction.clear();
        else if (w == "pict") {
            // Everything gathered for an earlier picture is cleared, or its type or size would
            // carry over to one that does not state its own.
            st.where = dest::pict;
            pictmime.clear();
            hex.clear();
            picw = pich = picwgoal = pichgoal = 0;
        } else if (w == "NeXTGraphic") {
            st.where = dest::attachment;
            attachname.clear();
            picwgoal = pichgoal = 0;
        } else if (w == "info" || w == "stylesheet" || w == "header" || w == "footer" || w == "headerl" ||
                   w == "headerr" || w == "headerf" || w == "footerl" || w == "footerr" || w == "footerf" ||
                   w == "footnote" || w == "listtable" || w == "listoverridetable" || w == "pntext" ||
                   w == "object" || w == "themedata" || w == "colorschememapping" || w == "latentstyles" ||
                   w == "datastore" || w == "xmlnstbl" || w == "rsidtbl" || w == "macprintrecord" ||
                   w == "nonshppict" || w == "filetbl" || w == "revtbl")
            st.where = dest::skip;
        else if (w == "par" || w == "sect" || w == "page") {
            // The alignment is set here as well as in text(), because an empty paragraph never
            // gets a call to text().
            doc.paragraphs.back().align = st.align;
            doc.endparagraph();
        } else if (w == "line") text("\n");
        else if (w == "tab") text("\t");
        else if (w == "cell") text("\t");
        else if (w == "row") {
            // A table is flattened: each cell ends in a tab and each row is a paragraph, so two
            // cells "a" and "b" read as "a", tab, "b", tab.
            doc.paragraphs.back().align = st.align;
            doc.endparagraph();
        } else if (w == "emdash") text(utf8of(0x2014));
        else if (w == "endash") text(utf8of(0x2013));
        else if (w == "bullet") text(utf8of(0x2022));
        else if (w == "lquote") text(utf8of(0x2018));
        else if (w == "rquote") text(utf8of(0x2019));
        else if (w == "ldblquote") text(utf8of(0x201C));
        else if (w == "rdblquote") text(utf8of(0x201D));
        else if (w == "u" && has) {
            // RTF writes the value as a signed 16-bit number, so -10179 stands for 55357 (0xD83D).
            long c = v < 0 ? v + 65536 : v;
            unicode(char32_t(c));
            // Set after the character is added, so the skipping applies to what follows it. The
            // count belongs to the group and can be 0 to 8.
            skipbytes = st.uc;
        } else if (w == "uc" && has) st.uc = int(std::max(0L, std::min(v, 8L)));
        else if (w == "plain") {
            // \plain resets the character style, but the link comes from the surrounding field and
            // must outlast it.
            std::string link = st.look.link;
            st.look = style();
            st.look.link = link;
        } else if (w == "b") st.look.bold = !has || v != 0;
        else if (w == "i") st.look.italic = !has || v != 0;
        else if (w == "ul") st.look.underline = !has || v != 0;
        else if (w == "ulnone") st.look.underline = false;
        else if (w == "fs" && has && v > 0 && v < 3200) st.look.halfpoints = int(v);
        else if (w == "f" && has) {
            // A number not in the font table gives an empty name, which the writer turns into its
            // first font.
            auto f = fonts.find(int(v));
            st.look.font = f == fonts.end() ? std::string() : f->second;
        } else if (w == "cf" && has) st.look.color = v > 0 && std::size_t(v) < colors.size() ? colors[std::size_t(v)] : -1;
        else if (w == "pard") st.align = alignment::left;
        else if (w == "ql") st.align = alignment::left;
        else if (w == "qc") st.align = alignment::center;
        else if (w == "qr") st.align = alignment::right;
        else if (w == "qj") st.align = alignment::justify;
    }

    // A byte of text in the current destination; hex bytes count against the
    // characters a \u skips.
    void byte(unsigned char b, bool escaped = false) {
        rtfstate& st = top();
        if (skipbytes > 0) {
            --skipbytes;
            return;
        }
        switch (st.where) {
        case dest::skip: return;
        case dest::pict:
            // Line breaks and spaces among the digits are passed over, so wrapped picture data
            // reads as one string.
            if (!escaped && std::isxdigit(b)) hex += char(b);
            return;
        case dest::fonttbl:
            if (b == ';') {
                // The semicolon ends a name: "{\f1 Courier;}" stores "Courier" under 1. The name
                // is cleared for the next entry.
                fonts[fontnumber] = trim(fontname);
                fontname.clear();
            } else {
                fontname += charset(codepage)[b];
            }
            return;
        case dest::colortbl:
            if (b == ';') {
                // A colour is packed as 0xRRGGBB: 255, 128, 0 gives 0xFF8000. An entry with no
                // parts is -1, the default colour; it still takes an index, so later numbers stay
                // in step.
                colors.push_back(colorset ? (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF) : -1);
                red = green = blue = 0;
                colorset = false;
            }
            return;
        case dest::fldinst: instruction += charset(codepage)[b]; return;
        case dest::attachment: attachname += charset(codepage)[b]; return;
        case dest::text:
            if (skipattachmentchar) {
                skipattachmentchar = false;
                return;
            }
            text(charset(codepage)[b]);
            return;
        }
    }

    void unicode(char32_t c) {
        std::string u;
        if (c >= 0xD800 && c < 0xDC00) {
            pendinghigh = c;
            return;
        }
        // 0xD83D then 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xDC00 && c < 0xE000 && pendinghigh) c = 0x10000 + ((pendinghigh - 0xD800) << 10) + (c - 0xDC00);
        pendinghigh = 0;
        appendutf8(u, c);
        rtfstate& st = top();
        if (st.where == dest::text) text(u);
        else if (st.where == dest::fonttbl) fontname += u;
        else if (st.where == dest::fldinst) instruction += u;
        else if (st.where == dest::attachment) attachname += u;
    }
    char32_t pendinghigh = 0;

    // The way into the document for all text, from bytes and keywords alike. Outside the text
    // destination it is dropped, so a \tab in a field's instruction adds nothing.
    void text(std::string_view t) {
        rtfstate& st = top();
        if (st.where != dest::text) return;
        // Text has come by way of a keyword, so the flag is cleared; otherwise a later ordinary
        // letter would be lost as the placeholder.
        skipattachmentchar = false;
        // Repeated for every piece of text, so the alignment in force at the paragraph's last text
        // or at its mark is the one that stays.
        doc.paragraphs.back().align = st.align;
        doc.addtext(t, st.look);
    }
};

// --- writing RTF ----------------------------------------------------------------

// Mac Roman bytes of the characters that have one.
const std::map<char16_t, unsigned char>& macroman() {
    static const std::map<char16_t, unsigned char> table = [] {
        std::map<char16_t, unsigned char> t;
        const auto& bytes = charset("MACINTOSH");
        // Starts at 0x80 because rtftext() writes printable ASCII directly and never looks it up.
        for (int b = 0x80; b < 256; ++b) {
            std::u16string u = fromutf8(bytes[std::size_t(b)]);
            if (u.size() == 1) t.emplace(u[0], static_cast<unsigned char>(b));
        }
        return t;
    }();
    return table;
}

// Text as RTF of the Mac character set: a character beyond ASCII is its
// Unicode value and, for readers that do not know it, its Mac Roman byte
// ("?" when it has none).
void rtftext(std::string& out, std::string_view utf8) {
    static const char digits[] = "0123456789abcdef";
    std::u16string units = fromutf8(std::string(utf8));
    for (char16_t c : units) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            // A line feed inside a run is a line break, not a paragraph, and reads back as a line
            // feed. The space ends the keyword and is swallowed by the reader.
            out += "\\line ";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (c < 0x20) {
            continue;
        } else {
            out += "\\u" + std::to_string(int(std::int16_t(c)));
            auto found = macroman().find(c);
            if (found == macroman().end()) {
                out += '?';
            } else {
                out += "\\'";
                out += digits[found->second >> 4];
                out += digits[found->second & 15];
            }
        }
    }
}

std::string hexof(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2 + bytes.size() / 64);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        unsigned char b = static_cast<unsigned char>(bytes[k]);
        out += digits[b >> 4];
        out += digits[b & 15];
        // A line break follows every 64 bytes, that is 128 digits; the reader passes over it.
        if (k % 64 == 63) out += '\n';
    }
    return out;
}

bool writeall(const std::filesystem::path& path, const std::string& bytes) {
    // Creation fails when the name already exists, so nothing present is overwritten, and the new
    // file is open to its owner alone.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One call may write only part of the data, so the rest is offered again from where it
        // stopped.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += std::size_t(n);
    }
    // Some file systems report a failed write only at the close, so its result counts too.
    return ::close(fd) == 0;
}

// The private folder this process made for itself, and the process. Plain
// data made on first use: the plug-in runs no code when it is loaded.
std::string& ownfolder() {
    static std::string folder;
    return folder;
}
constinit pid_t ownowner = 0;

// The packages in it belong to the caller and stay; the folder itself goes
// only when the caller has emptied it.
void removeown() {
    // A forked child inherits the exit handlers and the folder's name; the process number keeps it
    // from removing the parent's folder.
    if (ownfolder().empty() || ::getpid() != ownowner) return;
    ::rmdir(ownfolder().c_str());
}

// The player's private temporary folder when the program exports it, else a
// private folder of this process's own (mode 0700, made once).
std::filesystem::path temporaryfolder() {
    using folderproc = const char* (*)();
    if (void* address = dlsym(RTLD_DEFAULT, "vltemporaryfolder")) {
        const char* folder = reinterpret_cast<folderproc>(address)();
        // Only an absolute path is accepted; otherwise the process makes its own folder below.
        if (folder && *folder == '/') return folder;
    }
    // Runs once, and its result stays for the life of the process. A failure stays too: the path
    // is then empty, which callers take as having no folder.
    static std::string own = [] {
        std::string base = "/tmp";
        if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') base = tmp;
        std::string templ = base + "/velmora-glue-XXXXXX";
        if (!::mkdtemp(templ.data())) return std::string();
        // An empty folder is tidied away when the process that made it ends
        // (the plug-in stays loaded until then).
        ownfolder() = templ;
        ownowner = ::getpid();
        std::atexit(removeown);
        // Registered for both ways of ending, because quick_exit does not run the atexit handlers.
        std::at_quick_exit(removeown);
        return templ;
    }();
    return own;
}

// A package name: the next number of the C library's generator (which the
// program seeds once with the time) in decimal, at least eight characters
// wide, padded on the left with spaces, then ".rtfd".
std::string randomname() {
    char name[32];
    // 42 gives six spaces and "42.rtfd"; a longer number is not cut. Even 20 digits with the
    // suffix and the final zero take 26 of the 32 bytes.
    std::snprintf(name, sizeof name, "%8lu.rtfd", static_cast<unsigned long>(::random()));
    return name;
}

// A new folder of its own (mode 0700) in the folder, named from the prefix;
// empty on failure.
std::filesystem::path newfolderin(const std::filesystem::path& base, const char* prefix) {
    // An empty base would make the path relative and put the folder in the current directory.
    if (base.empty()) return {};
    std::string templ = (base / prefix).string() + "XXXXXX";
    if (!::mkdtemp(templ.data())) return {};
    return templ;
}

// Moves the folder to the path in one step, replacing whatever item is there
// (the replaced item is then removed); false when it cannot be moved.
bool moveintoplace(const std::filesystem::path& folder, const std::filesystem::path& path) {
    // A missing item or an empty folder is replaced by the rename itself.
    if (::rename(folder.c_str(), path.c_str()) == 0) return true;
    // These errors mean that something is in the way: a folder with content, or an item that is
    // not a folder. Any other error would also stop the exchange, so it ends here.
    if (errno != EEXIST && errno != ENOTEMPTY && errno != ENOTDIR && errno != EISDIR) return false;
    // Any other item is exchanged with the folder, and then removed.
    if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) return false;
    std::error_code ec;
    // After the exchange the folder's old path holds the replaced item. Failing to remove it does
    // not undo the move, so the error is ignored.
    std::filesystem::remove_all(folder, ec);
    return true;
}

} // namespace

// Content is added to the document as given, so pass a fresh one. Without a package folder,
// attachments are dropped.
bool readrtf(std::string_view rtf, document& doc, const std::filesystem::path* package) {
    rtfreader reader(doc, package);
    return reader.read(rtf);
}

namespace {

// Takes one attachment of the RTF being written (its file name and bytes);
// false when it cannot be kept, and the picture is then left out.
using attachmentsink = std::function<bool(const std::string& name, const std::string& bytes)>;

// The RTF of the document. With a sink, every picture is an attachment it
// keeps, named in the text by \NeXTGraphic; without one, PNG and JPEG
// pictures go inline and others are left out.
std::string rtfof(const document& doc, const attachmentsink& attach) {
    // Font 0 serves the runs that name no font.
    std::vector<std::string> fonts{"Helvetica"};
    std::vector<std::int32_t> colors;
    // Fonts and colours are gathered in a first pass, because the tables stand before the text
    // that refers to them by number.
    for (const paragraph& p : doc.paragraphs)
        for (const run& r : p.runs) {
            if (!r.look.font.empty() && std::find(fonts.begin(), fonts.end(), r.look.font) == fonts.end())
                fonts.push_back(r.look.font);
            if (r.look.color >= 0 && std::find(colors.begin(), colors.end(), r.look.color) == colors.end())
                colors.push_back(r.look.color);
        }
    std::string out = "{\\rtf1\\mac\\deff0\\uc1\n{\\fonttbl";
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        out += "{\\f" + std::to_string(f) + " ";
        rtftext(out, fonts[f]);
        out += ";}";
    }
    // The first semicolon is an empty entry 0, the default colour, so the colours themselves are
    // numbered from 1.
    out += "}\n{\\colortbl;";
    for (std::int32_t c : colors)
        out += "\\red" + std::to_string(c >> 16 & 0xFF) + "\\green" + std::to_string(c >> 8 & 0xFF) + "\\blue" +
               std::to_string(c & 0xFF) + ";";
    out += "}\n";
    int attachment = 0;
    std::vector<std::string> used;
    for (std::size_t pi = 0; pi < doc.paragraphs.size(); ++pi) {
        const paragraph& p = doc.paragraphs[pi];
        // Indexed by the alignment's value, so the order here must follow that of the enumeration.
        static const char* const aligns[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
        out += "\\pard";
        out += aligns[int(p.align)];
        out += ' ';
        std::string link;
        for (const run& r : p.runs) {
            // Neighbouring runs with the same link share one field. When it changes, two braces
            // close the field's result and the field before another is opened.
            if (r.look.link != link) {
                if (!link.empty()) out += "}}";
                link = r.look.link;
                if (!link.empty()) {
                    out += "{\\field{\\*\\fldinst{HYPERLINK \"";
                    std::string address;
                    // A quotation mark would end the address early on reading, so it is written in
                    // its percent form.
                    for (char c : link) address += c == '"' ? std::string("%22") : std::string(1, c);
                    rtftext(out, address);
                    out += "\"}}{\\fldrslt ";
                }
            }
            // The search cannot fail: the first pass put the font of every run in the list.
            const auto f = r.look.font.empty() ? fonts.begin() : std::find(fonts.begin(), fonts.end(), r.look.font);
            // Each run is a group of its own, so its formatting ends with it and needs no
            // switching off.
            out += "{\\f" + std::to_string(f - fonts.begin()) + "\\fs" + std::to_string(r.look.halfpoints);
            if (r.look.bold) out += "\\b";
            if (r.look.italic) out += "\\i";
            if (r.look.underline) out += "\\ul";
            if (r.look.color >= 0)
                out += "\\cf" + std::to_string(std::find(colors.begin(), colors.end(), r.look.color) - colors.begin() + 1);
            out += ' ';
            if (r.picture >= 0 && std::size_t(r.picture) < doc.pictures.size()) {
                const picture& pic = doc.pictures[std::size_t(r.picture)];
                if (attach) {
                    std::string name = validname(pic.name) ? pic.name : std::string();
                    // Two pictures may carry the same name, but a package holds one file for each;
                    // the second gets a generated name such as "picture1.png", and the loop passes
                    // over numbers already used.
                    if (!name.empty() && std::find(used.begin(), used.end(), name) != used.end()) name.clear();
                    while (name.empty() || std::find(used.begin(), used.end(), name) != used.end())
                        name = "picture" + std::to_string(++attachment) + "." + extensionof(pic.mime);
                    used.push_back(name);
                    // The text mentions the picture only once its bytes have been kept, so it
                    // never points to an attachment that failed.
                    if (attach(name, pic.bytes)) {
                        // The attachment's group is followed by the placeholder \'ac, which the
                        // reader drops when it closes the group.
                        out += "{{\\NeXTGraphic ";
                        rtftext(out, name);
                        out += " \\width" + std::to_string(pic.width * 20) + " \\height" +
                               std::to_string(pic.height * 20) + "}\\'ac}";
                    }
                } else if (pic.mime == "image/png" || pic.mime == "image/jpeg") {
                    out += pic.mime == "image/png" ? "{\\pict\\pngblip" : "{\\pict\\jpegblip";
                    if (pic.width > 0 && pic.height > 0)
                        out += "\\picwgoal" + std::to_string(pic.width * 20) + "\\pichgoal" +
                               std::to_string(pic.height * 20);
                    // The line break is needed: without it, digits at the start of the data would
                    // be read as the number of the keyword before them.
                    out += "\n" + hexof(pic.bytes) + "}";
                }
            } else {
                rtftext(out, r.text);
            }
            out += '}';
        }
        // A field is closed at the end of its paragraph; a link that goes on in the next one opens
        // a new field there.
        if (!link.empty()) out += "}}";
        out += "\\par\n"; // every paragraph ends with its mark
    }
    out += "}\n";
    return out;
}

// Lowest byte first, whatever the machine's own order: 0x0102 is written as 02 01 00 00.
void putle32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char(v >> (8 * i) & 0xFF);
}

} // namespace

std::string writertf(const document& doc, const std::filesystem::path* package) {
    if (!package) return rtfof(doc, {});
    // Attachments are written to the folder while the text is being made, but the text itself is
    // only returned; the caller stores it as TXT.rtf.
    return rtfof(doc, [&](const std::string& name, const std::string& bytes) { return writeall(*package / name, bytes); });
}

std::string writeflatrtfd(const document& doc) {
    std::vector<std::pair<std::string, std::string>> files{{"TXT.rtf", {}}};
    // The text's entry is made beforehand so that it stays first. The right side is evaluated
    // before files[0] is looked up, so the list may grow, and move, while the attachments are
    // added.
    files[0].second = rtfof(doc, [&](const std::string& name, const std::string& bytes) {
        files.emplace_back(name, bytes);
        return true;
    });
    // After the tag come a zero, the number of files and then, for each file, name length, name,
    // data length and data. A lone TXT.rtf of 10 bytes makes 4 + 4 + 4 + 4 + 7 + 4 + 10 = 37
    // bytes.
    std::string out = "rtfd";
    putle32(out, 0);
    putle32(out, std::uint32_t(files.size()));
    for (const auto& [name, bytes] : files) {
        putle32(out, std::uint32_t(name.size()));
        out += name;
        putle32(out, std::uint32_t(bytes.size()));
        out += bytes;
    }
    return out;
}

// --- packages -------------------------------------------------------------------

bool readpackage(const std::filesystem::path& folder, document& doc) {
    // A folder without a readable TXT.rtf is not a package. The folder is passed on so that the
    // reader can find the attachments named in the text.
    std::optional<std::string> rtf = readfile(folder / "TXT.rtf");
    return rtf && readrtf(*rtf, doc, &folder);
}

std::filesystem::path newworkfolder() {
    return newfolderin(temporaryfolder(), "work-");
}

std::filesystem::path freepackagepath() {
    std::filesystem::path base = temporaryfolder();
    if (base.empty()) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path path = base / randomname();
        struct stat st;
        // Only "no such item" counts as free. lstat does not follow links, so a link to nowhere
        // still counts as taken. The path is returned without anything being created there.
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return path;
    }
    return {};
}

std::filesystem::path writepackage(const document& doc) {
    // The package is written whole under a name of its own in the same
    // folder and then moved to its drawn name in one step, so that name
    // never shows a package in part.
    const std::filesystem::path base = temporaryfolder();
    // Made in the same folder as the final name, since a rename works only within one file system.
    const std::filesystem::path staged = newfolderin(base, ".package-");
    if (staged.empty()) return {};
    const std::filesystem::path path = base / randomname();
    std::error_code ec;
    // The order matters: writertf() puts the attachments in the folder, then TXT.rtf is written,
    // and only a complete folder is moved. If either step fails, the staged folder is removed and
    // the result is an empty path.
    if (!writeall(staged / "TXT.rtf", writertf(doc, &staged)) || !moveintoplace(staged, path)) {
        std::filesystem::remove_all(staged, ec);
        return {};
    }
    return path;
}

} // namespace veldoc
