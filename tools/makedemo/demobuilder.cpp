/*
 * Turns a line-based text description of a project into a stored project file. parse reads the
 * text into a source value and keeps the part options as words it has not examined. build creates
 * and opens the file, adds the cards and backgrounds, then fills the records of the backgrounds,
 * the cards and last the window and project. The options are interpreted during build, so a wrong
 * one passes parse and is reported later by the line number kept in the part. Texts stay UTF-8
 * until build converts them. build relies on parse having succeeded, since it reads the first card
 * without asking whether there is one.
 */
#include "tools/makedemo/demobuilder.h"

#include "files/filelayer.h"
#include "foundation/namekey.h"
#include "platform/memory.h"
#include "platform/textedit.h"
#include "platform/textutils.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "shell/utilities.h"
#include "commands/create.h"
#include "storage/directory.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <sstream>

namespace demo {

namespace {

// --- reading the source ------------------------------------------------------------

std::string trim(const std::string& s) {
    // Carriage returns count as blanks, so a source with CR LF line ends reads like one with plain
    // line feeds. A line of blanks alone gives an empty string; without that test substr would be
    // handed npos and throw.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The words of a line; a quoted text is one word (without its quotes).
std::vector<std::string> words(const std::string& line) {
    // A quote opens a quoted word only at the start of a word. The line card "My Home" background
    // "Sky" gives four words: card, My Home, background, Sky. Two quotes with nothing between them
    // give an empty word, and there is no escape for a quote inside a quoted text.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            // A quote that is never closed takes the rest of the line, and i then moves to the end
            // so that the loop stops.
            out.push_back(line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
            i = end == std::string::npos ? line.size() : end + 1;
        } else {
            const std::size_t end = line.find_first_of(" \t", i);
            out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? line.size() : end;
        }
    }
    return out;
}

bool number(const std::string& word, long* out) {
    // The whole word must be a decimal number: "-12" passes, while "12x", "+12", an empty word and
    // a value too large for a long fail. out may be written even when the answer is false, as with
    // "12x", so callers use it only after true.
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
    return ec == std::errc{} && end == word.data() + word.size();
}

// Texts are UTF-8 in the source and Mac Roman in the project.
bool macroman(const std::string& utf8, std::string* out) { return Utf8ToMacRoman(utf8, *out); }

// --- building records -------------------------------------------------------------------

Handle texthandle(const std::string& s) {
    Handle h;
    // The bytes are copied into a new handle, with no length byte or end mark; the handle's size
    // is the text's length. A failed allocation gives a null handle.
    return PtrToHand(s.data(), &h, Size(s.size())) == noErr ? h : Handle();
}

// A script as stored: its text (lines joined by returns) and the editor's trailer.
Handle scripthandle(const std::string& text) {
    Handle h = newscript(0);
    // With a null search text of length 0, Munger replaces nothing at offset 0, which inserts the
    // text there. What newscript put into the handle is pushed behind the text and stays at the
    // end.
    if (h && !text.empty()) Munger(h, 0, nullptr, 0, text.data(), Size(text.size()));
    return h;
}

// The lookup key of a stored (Mac Roman) name.
UInt32 keyof(const std::string& name) {
    // An empty name has key 0 and getkey is not asked. Longer names are cut to 255 bytes, the most
    // a Pascal string's length byte can hold.
    if (name.empty()) return 0;
    Str255 s;
    s[0] = UInt8(std::min<std::size_t>(name.size(), 255));
    std::memcpy(s + 1, name.data(), s[0]);
    std::uint32_t k = 0;
    getkey(s, &k);
    return k;
}

// The packed field text in one font, size and face.
Handle packed(const std::string& text, SInt16 font, SInt16 size, SInt16 face, SInt16 align) {
    // One style element covers the whole text, and its fields not set here stay zero. The text
    // must already be in Mac Roman, because its bytes are passed on as they are.
    Handle contents = NewHandle(0);
    ScrpSTElement style{};
    style.scrpFont = font;
    style.scrpSize = size;
    style.scrpFace = Style(face);
    packtext(contents, std::span(reinterpret_cast<const UInt8*>(text.data()), text.size()), std::span(&style, 1),
             align, -1);
    return contents;
}

// A polygon's data: its size, bounding box and points.
Handle polygon(const std::vector<Point>& points) {
    // The box starts inside out, so the first point sets all four sides. Points (v 10, h 20) and
    // (v 30, h 5) give top 10, left 5, bottom 30, right 20.
    Rect box{32767, 32767, -32768, -32768};
    for (Point p : points) {
        box.top = std::min(box.top, p.v), box.bottom = std::max(box.bottom, p.v);
        box.left = std::min(box.left, p.h), box.right = std::max(box.right, p.h);
    }
    // The size counts the header and four bytes a point, and is itself the first two bytes of the
    // data; the box follows at offset 2 and the points after the header.
    const SInt16 size = SInt16(polygonHeaderSize + 4 * points.size());
    Handle h = NewHandleClear(size);
    std::memcpy(deref(h), &size, 2);
    std::memcpy(deref(h) + 2, &box, 8);
    for (std::size_t i = 0; i < points.size(); ++i) std::memcpy(deref(h) + polygonHeaderSize + 4 * i, &points[i], 4);
    return h;
}

// What is wrong with giving the part the option, when only some parts can
// show it (null when it fits): a source declares nothing its project cannot
// show.
const char* misfit(const std::string& option, const part& p) {
    // Options that are not tested here also give null, unknown ones included; those are refused at
    // the end of the option chain in make.
    if (option == "shadow" && p.cls == classgraphic) return "a graphic has no shadow";
    if (option == "corner" && !(p.cls == classgraphic && p.style == styleroundrect))
        return "only a rounded rectangle graphic has corners";
    if (option == "arc" && !(p.cls == classgraphic && p.style == stylearc)) return "only an arc graphic has an arc";
    if (option == "line" && !(p.cls == classgraphic && p.style == styleline)) return "only a line graphic has a line";
    if (option == "points" && !(p.cls == classgraphic && p.style == stylepolygon) &&
        !(p.cls == classbutton && p.style == stylepolybutton))
        return "only a polygon graphic or button has points";
    return nullptr;
}

// Makes the stored spot of one part from its parsed form: defaults first, then the options in
// source order, so that a later option overrides an earlier one, and then the steps that need all
// options known.
class partmaker {
public:
    explicit partmaker(std::string* error) : error_(error) {}

    // out is written only on success. The handles made for contents, name and script are then held
    // by the spot, and the caller takes them over with it.
    bool make(const part& p, UInt32 id, spot* out) {
        spot s{};
        s.style = p.style;
        s.cls = p.cls;
        defaultspot(&s);
        s.select = 0;
        s.id = id;
        s.rect = Rect{0, 0, 20, 80};
        // Font, size, face and alignment wait in locals until the loop is over, because a button
        // keeps them in its area words while a field or text graphic has them packed with its
        // text.
        SInt16 font = 21, size = 12, face = 0, align = 0;
        // Buttons show their name unless the source says hidename.
        if (p.cls == classbutton) s.flags |= spotshowname;
        const auto& o = p.options;
        for (std::size_t i = 0; i < o.size(); ++i) {
            // Reads the n numbers after the current option and moves i onto the last of them, so
            // the loop's own step lands on the next option. For rect 10 20 30 100 at index 0, i
            // becomes 4 and the loop goes on at 5. A missing or bad number fails with the option's
            // name, which is why i moves only at the end.
            auto args = [&](std::size_t n, long* values) {
                for (std::size_t k = 0; k < n; ++k)
                    if (i + 1 + k >= o.size() || !number(o[i + 1 + k], &values[k]))
                        return fail(p, "a number is wanted after " + o[i]);
                i += n;
                return true;
            };
            long v[8] = {};
            // The reference stays on the option's word when args moves i, so w can still be
            // compared after the numbers are read.
            const std::string& w = o[i];
            if (const char* why = misfit(w, p)) return fail(p, why);
            if (w == "rect") {
                if (!args(4, v)) return false;
                // The order is top, left, bottom, right: rect 10 20 30 100 is 20 high and 80 wide.
                s.rect = Rect{SInt16(v[0]), SInt16(v[1]), SInt16(v[2]), SInt16(v[3])};
            } else if (w == "fill") {
                if (!args(1, v)) return false;
                s.draw[spotfield::fillback] = UInt8(v[0]);
            } else if (w == "pen") {
                if (!args(1, v)) return false;
                s.draw[spotfield::penfore] = UInt8(v[0]);
            } else if (w == "nofill") {
                s.draw[spotfield::showfill] = 0;
            } else if (w == "noframe") {
                s.draw[spotfield::showpen] = 0;
            } else if (w == "penwidth") {
                if (!args(1, v)) return false;
                s.pen[0] = s.pen[1] = SInt16(v[0]);
            } else if (w == "ink") {
                if (!args(1, v)) return false;
                s.pen[2] = SInt16(v[0]);
            } else if (w == "shadow") {
                if (!args(1, v)) return false;
                s.pen[3] = SInt16(v[0]);
            } else if (w == "corner") {
                if (!args(1, v)) return false;
                setspotarea(s, 0, SInt16(v[0]));
                setspotarea(s, 2, SInt16(v[0]));
            } else if (w == "line") {
                if (!args(4, v)) return false;
                setspotline(s, Point{SInt16(v[1]), SInt16(v[0])}, Point{SInt16(v[3]), SInt16(v[2])});
            } else if (w == "arc") {
                if (!args(2, v)) return false;
                setspotarea(s, 0, SInt16(v[0]));
                setspotarea(s, 2, SInt16(v[1]));
                // The oval is taken from the rectangle as it stands at this moment, so rect must
                // come before arc in the source; a later rect would not change the oval.
                setspotoval(s, s.rect);
            } else if (w == "points") {
                std::vector<Point> points;
                long h = 0, vv = 0;
                // Takes pairs, h then v, until a word is no number or no full pair is left. points
                // 0 0 40 0 20 30 gives three points. An odd number left over is met by the loop as
                // the next option and refused as unknown.
                while (i + 2 < o.size() && number(o[i + 1], &h) && number(o[i + 2], &vv)) {
                    points.push_back(Point{SInt16(vv), SInt16(h)});
                    i += 2;
                }
                if (points.size() < 2) return fail(p, "a polygon needs points");
                // A second points option replaces the first, so the earlier polygon's handle is
                // released.
                if (s.contents) DisposeHandle(s.contents);
                s.contents = polygon(points);
            } else if (w == "font" || w == "size" || w == "face" || w == "align") {
                if (!args(1, v)) return false;
                (w == "font" ? font : w == "size" ? size : w == "face" ? face : align) = SInt16(v[0]);
            } else if (w == "showname") {
                s.flags |= spotshowname;
            } else if (w == "hidename") {
                s.flags &= ~spotshowname;
            } else if (w == "hilite") {
                s.flags |= spothilite;
            } else if (w == "control") {
                // A native control: its value words and packed settings start cleared.
                s.flags |= spotversion4;
                std::memset(s.fillpat, 0, sizeof s.fillpat);
                std::memset(s.penpat, 0, sizeof s.penpat);
            } else if (w == "lines") {
                s.flags |= spotshowlines;
            } else if (w == "disabled") {
                s.flags |= spotdisabled;
            } else if (w == "locked") {
                s.flags |= spotlocktext;
            } else if (w == "wide") {
                s.flags |= spotwidemargins;
            } else {
                return fail(p, "unknown option " + w);
            }
        }
        // Runs after the loop because it overwrites the rectangle with the wedge's bounds, and the
        // oval has to be fixed before that.
        if (p.style == stylearc) {
            // The arc's oval is the rectangle given; the part's rectangle bounds its wedge.
            if (spotoval(s).right == 0) setspotoval(s, s.rect);
            const Rect oval = spotoval(s);
            arcbounds(&oval, spotstartangle(s), spotarcangle(s), &s.rect);
        }
        // Both ends at h 0 count as no line given, and the line then runs from the rectangle's top
        // left to its bottom right. Waiting until the options are read lets rect stand anywhere in
        // the source.
        if (p.style == styleline && spotlinestart(s).h == 0 && spotlineend(s).h == 0)
            setspotline(s, Point{s.rect.top, s.rect.left}, Point{s.rect.bottom, s.rect.right});
        std::string text, name, script;
        if (!macroman(p.text, &text) || !macroman(p.name, &name) || !macroman(p.script, &script))
            return fail(p, "a text has characters Mac Roman lacks");
        if (p.cls == classbutton) {
            setspotarea(s, 0, font);
            setspotarea(s, 2, size);
            setspotarea(s, 4, face);
            setspotarea(s, 6, align);
        }
        if (p.cls == classfield || p.style == styletextgraphic) s.contents = packed(text, font, size, face, align);
        if (!name.empty()) s.name = texthandle(name);
        if (!script.empty()) s.script = scripthandle(script);
        *out = s;
        return true;
    }

private:
    // Puts the part's source line before the message, since build no longer knows where in the
    // text it is. Returns false so that callers can return the call itself.
    bool fail(const part& p, const std::string& message) {
        *error_ = "line " + std::to_string(p.line) + ": " + message;
        return false;
    }
    // Not owned; it must outlive the maker and must not be null, as fail writes through it.
    std::string* error_;
};

// A part list of the parts; IDs from 1 up in layer order.
bool partlist(const std::vector<part>& parts, Handle* out, std::string* error) {
    *out = NewHandle(0);
    partmaker maker(error);
    UInt32 id = 0;
    // The spots are appended as raw bytes, so the handles inside them pass to the list. A layer
    // without parts gives an empty handle, not a null one.
    for (const part& p : parts) {
        spot s;
        if (!maker.make(p, ++id, &s)) return false;
        if (PtrAndHand(&s, *out, Size(sizeof s)) != noErr) {
            *error = "out of memory";
            return false;
        }
    }
    return true;
}

// Replaces the handle slot's contents with a new handle.
template <class Record> void replace(Handle record, hslot Record::*slot, Handle value) {
    // Works on a copy of the record and writes it back whole. The old handle is disposed, so
    // nobody else may still hold it, and the new one belongs to the record from here on.
    Record r = loadrec<Record>(deref(record));
    Handle old = r.*slot;
    if (old) DisposeHandle(old);
    r.*slot = value;
    storerec(deref(record), r);
}

bool fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
}

} // namespace

// Goes through the text line by line and keeps a current place, made of script and parts, that
// each project, window, background, card or part statement moves. On failure out holds what was
// read up to the bad line.
bool parse(const std::string& text, source* out, std::string* error) {
    *out = source{};
    std::istringstream lines(text);
    std::string line;
    int at = 0;
    std::string* script = &out->projectscript;  // where the next script block goes
    // Null while the current place is the project or the window, neither of which can hold parts.
    std::vector<part>* parts = nullptr;
    part* lastpart = nullptr;
    auto bad = [&](const std::string& message) { return fail(error, "line " + std::to_string(at) + ": " + message); };
    // Reads the raw lines up to the end mark, so indents, blank lines and lines starting with #
    // are kept as text. It advances the same line counter as the main loop, which keeps later
    // messages right. The target is replaced, not added to, and stays as it was when the text ends
    // before the mark.
    auto block = [&](const std::string& end, std::string* into) {
        std::string body;
        while (std::getline(lines, line)) {
            ++at;
            if (trim(line) == end) {
                *into = body;
                return true;
            }
            // The CR of a CR LF line end goes first, or each line would end in two returns.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            body += line + '\r';
        }
        return false;
    };
    while (std::getline(lines, line)) {
        ++at;
        const std::string t = trim(line);
        // Only a whole line can be a comment; a # further along is part of a word. Past this test
        // the line has at least one word, so w[0] exists.
        if (t.empty() || t[0] == '#') continue;
        std::vector<std::string> w = words(t);
        const std::string& what = w[0];
        if (what == "project") {
            script = &out->projectscript;
            parts = nullptr;
        } else if (what == "window") {
            if (w.size() < 2) return bad("a window needs a name");
            out->windowname = w[1];
            for (std::size_t i = 2; i < w.size(); ++i) {
                long v[4];
                // The indexes are tested before the words are read. A rect with too few numbers
                // matches no branch and is reported as an unknown window option.
                if (w[i] == "rect" && i + 4 < w.size() && number(w[i + 1], &v[0]) && number(w[i + 2], &v[1]) &&
                    number(w[i + 3], &v[2]) && number(w[i + 4], &v[3])) {
                    out->windowrect = Rect{SInt16(v[0]), SInt16(v[1]), SInt16(v[2]), SInt16(v[3])};
                    i += 4;
                } else if ((w[i] == "theme" || w[i] == "style" || w[i] == "flags") && i + 1 < w.size() &&
                           number(w[i + 1], &v[0])) {
                    if (w[i] == "theme") out->theme = UInt16(v[0]);
                    else if (w[i] == "style") out->style = UInt16(v[0]);
                    else out->flags = UInt32(v[0]);
                    ++i;
                } else {
                    return bad("unknown window option " + w[i]);
                }
            }
            script = &out->windowscript;
            parts = nullptr;
        } else if (what == "background") {
            if (w.size() != 2) return bad("a background needs a name and nothing more");
            out->backgrounds.push_back(layer{w[1], "", {}});
            // Taken again after each push_back, because a growing vector moves its elements and
            // leaves old pointers behind.
            script = &out->backgrounds.back().script;
            parts = &out->backgrounds.back().parts;
        } else if (what == "card") {
            if (w.size() != 4 || w[2] != "background") return bad("write: card \"name\" background \"name\"");
            card c;
            c.name = w[1];
            c.background = w[3];
            out->cards.push_back(c);
            script = &out->cards.back().script;
            parts = &out->cards.back().parts;
        } else if (what == "graphic" || what == "button" || what == "field") {
            if (!parts) return bad("a part belongs to a card or a background");
            long style = 0;
            if (w.size() < 2 || !number(w[1], &style)) return bad("a part needs its style number");
            part p;
            p.cls = what == "graphic" ? classgraphic : what == "button" ? classbutton : classfield;
            p.style = UInt16(style);
            // Graphics have no name in the source, so their options start at the third word and
            // those of buttons and fields at the fourth.
            const bool hasname = p.cls != classgraphic;
            if (hasname && w.size() < 3) return bad("a button or field needs a name");
            if (hasname) p.name = w[2];
            for (std::size_t i = hasname ? 3 : 2; i < w.size(); ++i) {
                // The text is taken out here and is not an option. A text with nothing after it
                // stays among the options, and make refuses it as unknown.
                if (w[i] == "text" && i + 1 < w.size()) {
                    p.text = w[++i];
                    continue;
                }
                p.options.push_back(w[i]);
            }
            p.line = at;
            parts->push_back(p);
            lastpart = &parts->back();
            // Scripts now go to this part until another statement moves the place, so the script
            // of a card or background must come before its first part.
            script = &parts->back().script;
        } else if (what == "script") {
            if (!block("end script", script)) return bad("a script without its end");
        } else if (what == "text") {
            if (!lastpart) return bad("a text belongs to a field or text graphic");
            std::string body;
            if (!block("end text", &body)) return bad("a text without its end");
            // block ends each line with a return, so the last one is dropped: lines a and b are
            // stored as a, return, b. Scripts keep their last return.
            if (!body.empty()) body.pop_back();
            lastpart->text = body;
        } else {
            return bad("unknown statement " + what);
        }
    }
    // A new project already has one card, which build gives to the first card of the source, so
    // there must be one.
    if (out->cards.empty()) return fail(error, "the project has no card");
    for (const card& c : out->cards) {
        // Tested after the whole text is read, so a card may stand before the background it names.
        // Names must match exactly, case included.
        const bool known = std::any_of(out->backgrounds.begin(), out->backgrounds.end(),
                                       [&](const layer& b) { return b.name == c.background; });
        if (!known) return fail(error, "card \"" + c.name + "\" names an unknown background");
    }
    return true;
}

// Returns false with a message when any step fails. The storage calls after opening report through
// check, which lets the code run on to the releasing and closing calls at the end.
bool build(const source& project, const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    // An error here is not looked at; a folder that could not be made is caught by the lookup that
    // follows.
    std::filesystem::create_directories(path.parent_path(), ec);
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if (fsfolderid(path.parent_path().string(), &vref, &dirid)) return fail(error, "no folder " + path.parent_path().string());
    const std::string leaf = path.filename().string();
    Str255 name;
    name[0] = UInt8(std::min<std::size_t>(leaf.size(), 255));
    std::memcpy(name + 1, leaf.data(), name[0]);
    if (createproject(vref, dirid, name, false)) return fail(error, "cannot make " + path.string());

    auto* sf = new starfile{};
    if (openvir(vref, dirid, name, sf)) {
        delete sf;
        return fail(error, "cannot open " + path.string());
    }
    bool ok = true;
    // The first storage failure fails the build.
    auto check = [&](int status) {
        if (status == 0 || !ok) return;
        ok = false;
        if (error->empty()) *error = "storage failure " + std::to_string(status) + " in " + path.string();
    };
    // The records lead to one another: record 1 holds the book entry, the entry gives the window's
    // record, and the window's word entries give the card and background records.
    Handle lib, wind;
    check(getvir(sf, 1, &lib));
    book wb{};
    check(getbook(sf, lib, 1, &wb));
    const SInt32 windrecid = SInt32(wb.record);
    check(getvir(sf, windrecid, &wind));
    // Everything below uses the window's record, so a failure up to here ends the build.
    if (!ok) {
        (void)closevir(sf);
        return false;
    }

    // The cards in order: the first comes with the project; each new
    // background brings its first card, and the others are added after.
    std::map<std::string, std::pair<SInt32, SInt32>> backs;  // name: record id, ID
    {
        // The word entries count from 1. The background that came with the project is given to the
        // one the first card names.
        word first{};
        check(getword(sf, wind, 1, &first));
        backs[project.cards[0].background] = {SInt32(first.back), SInt32(first.backid)};
    }
    for (std::size_t i = 1; i < project.cards.size(); ++i) {
        const std::string& bg = project.cards[i].background;
        // Source indexes count from 0 and stored cards from 1, so i is also the number of the card
        // before. For backgrounds A, B, A the first card exists, the second is made by newback
        // after card 1, and the third finds A in the map and is made by newcard after card 2.
        const SInt32 after = SInt32(i);
        if (auto it = backs.find(bg); it != backs.end()) {
            check(newcard(sf, wind, windrecid, after, it->second.first, it->second.second, NewHandle(0), Handle()));
        } else {
            SInt32 backrecid = 0;
            check(newback(sf, wind, windrecid, after, &backrecid));
            word w{};
            // newback hands back the record but not the background's ID, which is read from the
            // entry of the card made with it.
            check(getword(sf, wind, after + 1, &w));
            backs[bg] = {backrecid, SInt32(w.backid)};
        }
    }

    // Puts a layer's parts, name and script into its record in place of what the new record held.
    // On false, error already has its message.
    auto layerinto = [&](Handle record, const layer& l, bool iscard) {
        Handle list;
        if (!partlist(l.parts, &list, error)) return false;
        std::string name, script;
        if (!macroman(l.name, &name) || !macroman(l.script, &script))
            return fail(error, "\"" + l.name + "\" has characters Mac Roman lacks");
        if (iscard) {
            replace(record, &cardrec::spots, list);
            replace(record, &cardrec::name, texthandle(name));
            replace(record, &cardrec::script, scripthandle(script));
        } else {
            replace(record, &backrec::spots, list);
            replace(record, &backrec::name, texthandle(name));
            replace(record, &backrec::script, scripthandle(script));
            // Loaded after the replace calls, so the copy carries the new handles; an earlier copy
            // would write the disposed ones back. Backgrounds take their size from the window: a
            // rect of 40 40 382 552 gives height 342 and width 512.
            backrec b = loadrec<backrec>(deref(record));
            b.height = UInt16(project.windowrect.bottom - project.windowrect.top);
            b.width = UInt16(project.windowrect.right - project.windowrect.left);
            storerec(deref(record), b);
        }
        return true;
    };
    for (const layer& l : project.backgrounds) {
        auto it = backs.find(l.name);
        if (it == backs.end()) continue;  // a background no card uses
        Handle record;
        check(getvir(sf, it->second.first, &record));
        // Testing ok first keeps layerinto away from a record that getvir failed to load.
        ok = ok && layerinto(record, l, false);
        check(changevir(sf, it->second.first));
        check(putvir(sf, it->second.first));
    }
    for (std::size_t i = 0; ok && i < project.cards.size(); ++i) {
        word w{};
        check(getword(sf, wind, SInt32(i + 1), &w));
        Handle record;
        check(getvir(sf, SInt32(w.card), &record));
        ok = ok && layerinto(record, project.cards[i], true);
        check(changevir(sf, SInt32(w.card)));
        check(putvir(sf, SInt32(w.card)));
        // Keyed as the player keys the stored names: in Mac Roman.
        std::string cardname, backname;
        ok = ok && macroman(project.cards[i].name, &cardname) && macroman(project.cards[i].background, &backname);
        // The entry was read whole above and only its two keys change, so the links to the card
        // and background records are written back as they were.
        w.cardkey = keyof(cardname);
        w.backkey = keyof(backname);
        check(putword(sf, wind, SInt32(i + 1), w));
    }

    // The window: its name, place, look and script.
    std::string windowname, windowscript, projectscript;
    // All three texts are converted before the window is touched, so one that does not convert
    // leaves its record unchanged.
    ok = ok && macroman(project.windowname, &windowname) && macroman(project.windowscript, &windowscript) &&
         macroman(project.projectscript, &projectscript);
    if (ok) {
        windrec r = loadrec<windrec>(deref(wind));
        r.rect = project.windowrect;
        r.themebg = project.theme;
        r.short2 = project.style;
        r.flags = project.flags;
        // Stored before the replace calls, which load the record afresh; storing r after them
        // would bring back the old name and script handles.
        storerec(deref(wind), r);
        replace(wind, &windrec::name, texthandle(windowname));
        replace(wind, &windrec::script, scripthandle(windowscript));
        check(changevir(sf, windrecid));
        // wb is still the entry read at the start, so only its name key differs when it is put
        // back.
        wb.namekey = keyof(windowname);
        check(putbook(sf, lib, 1, wb));
        check(changevir(sf, 1));
        Handle head;
        // Record 0 holds the project's own script.
        if (OSErr err = getvir(sf, 0, &head)) {
            check(err);
        } else {
            replace(head, &headrec::script, scripthandle(projectscript));
            check(changevir(sf, 0));
            check(putvir(sf, 0));
        }
    } else if (error->empty()) {
        *error = "a text has characters Mac Roman lacks";
    }
    // These calls run after a failure too, so that the window and library records fetched at the
    // start are given back and the file is closed. A failure in them also makes the build fail.
    check(putvir(sf, windrecid));
    check(putvir(sf, 1));
    check(flushstar(sf));
    check(closevir(sf));
    return ok;
}

} // namespace demo
