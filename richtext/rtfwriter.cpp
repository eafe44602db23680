/*
 * Writes a range of a styled text target as an RTF document. Write first reads the runs'
 * attributes into a list of distinct sets, makes the font and colour tables from that list, then
 * puts out document properties, page settings and the body. The order matters, since the body
 * names fonts and colours by their index in those tables. In the body each paragraph run is a
 * group stating its attributes, and the runs inside it add what differs. Embedded pictures go
 * inline as hex or, with attachments on and a folder set, into files the text refers to.
 */
#include "richtext/rtfwriter.h"

#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "richtext/rtf.h"
#include "richtext/rtfattachments.h"
#include "richtext/rtfoutput.h"
#include "richtext/rtftarget.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

constexpr FourCharCode F(const char (&s)[5]) {
    return FOUR_CHAR_CODE(s);
}
constexpr SInt16 featurenotabind = 28;

// Makes the key of the colour table, with red in the low byte: pure red gives 0x0000FF. The low
// half of each component is dropped, so colours that differ just there share one entry.
UInt32 RGB48To24(const RGBColor& c) {
    return UInt32(c.red >> 8) | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8) << 16;
}

long twips(Fixed value) {
    return FixedToTwips(value);
}

void keyword(RTFOutputStream& out, const char* word, long value) {
    out.PutKeywordInt(word, value);
}

// The page record is stored big-endian, so it is put together byte by byte and reads the same on a
// host of either byte order.
UInt32 big32(const UInt8* p) {
    return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
}

} // namespace

// Turns a locale text into a Windows language number. The table row, counted from 1, is the low
// part and the place of the region suffix, also from 1, is the part above ten bits: row index 8
// with its first suffix gives 9 + 1 * 1024 = 1033. 0 means no match, and the callers then write no
// "lang".
UInt16 MapMacLocaleStringToWindowsLangID(const char* locale) {
    if (!locale || std::strlen(locale) < 2) return 0;
    char code[4] = {};
    int n = 0;
    while (n < 3 && locale[n] >= 'a' && locale[n] <= 'z') {
        code[n] = locale[n];
        ++n;
    }
    // A text with no language letters names no language (the empty rows of
    // the table are unassigned numbers, not a language).
    if (n == 0) return 0;
    // The region is all that follows the letters, any separator included, so it matches a suffix
    // only when the table spells it the same way.
    const char* region = locale + n;
    for (int row = 0; row < kLanguageTableSize; ++row) {
        const RTFLanguage& l = kLanguageTable[row];
        if (std::strcmp(l.code, code) != 0) continue;
        // A region the row does not list keeps the first sublanguage, so a known language still
        // gets a number.
        int sub = 1;
        for (int k = 0; k < l.suffixcount; ++k)
            if (std::strcmp(l.suffixes[k], region) == 0) {
                sub = k + 1;
                break;
            }
        return UInt16((row + 1) + sub * 1024);
    }
    return 0;
}

// Either end given as -1 is taken from the target's selection. The end is clamped to the text
// first and the start to that end, so a start past the end gives an empty range: 10 to 4 becomes 4
// to 4.
RTFWriter::RTFWriter(long s, long e, RTFTextTarget& target) : record(target) {
    SInt32 selstart = 0, selend = 0;
    record.GetSelection(&selstart, &selend);
    start = s == -1 ? selstart : SInt32(s);
    end = e == -1 ? selend : SInt32(e);
    const SInt32 length = record.TextLength();
    end = std::clamp<SInt32>(end, 0, length);
    start = std::clamp<SInt32>(start, 0, end);
    // One handle serves for reading text throughout the writer's life. StreamText appends to it,
    // so it is set back to size 0 before each read.
    scratch = NewHandle(0);
    if (!scratch) throw RTFException(memFullErr);
}

RTFWriter::~RTFWriter() {
    DisposeHandle(scratch);
}

void RTFWriter::SetBaseDirectory(const FSSpec& folder) {
    basedirectory = std::make_unique<FSSpec>(folder);
}

// The number answered is an index into the family keywords of WriteFontTable, so the two lists
// must stay in step. The name must match exactly, case included; an unlisted font gets 0, "fnil".
int RTFWriter::ClassifyFont(const char* name) {
    static const struct {
        const char* name;
        int family;
    } fontMap[] = {{"New York", 1},        {"Palatino", 1},      {"Times", 1},
                   {"Times New Roman", 1}, {"Arial", 2},         {"Arial Black", 2},
                   {"Geneva", 2},          {"Helvetica", 2},     {"Impact", 2},
                   {"Courier", 3},         {"Courier New", 3},   {"Monaco", 3},
                   {"Apple Chancery", 4},  {"Zapf Chancery", 4}, {"Symbol", 6},
                   {"Wingdings", 6},       {"Zapf Dingbats", 6}};
    for (const auto& f : fontMap)
        if (std::strcmp(f.name, name) == 0) return f.family;
    return 0;
}

// Puts text out with what RTF would misread escaped: tab, return, braces, backslash and bytes from
// 0x80 up. For "a{b" the brace at index 1 first sends out "a", then "\{", and the rest from index
// 2 goes out after the loop.
void RTFWriter::WriteText(RTFOutputStream& out, const UInt8* bytes, unsigned long count) {
    // Runs of plain bytes go out in one piece.
    static const auto escaped = [] {
        std::array<bool, 256> t{};
        for (int b = 0x80; b < 256; ++b) t[std::size_t(b)] = true;
        for (UInt8 b : {UInt8(9), UInt8(13), UInt8('{'), UInt8('}'), UInt8('\\')}) t[b] = true;
        return t;
    }();
    unsigned long from = 0;
    for (unsigned long i = 0; i < count; ++i) {
        const UInt8 b = bytes[i];
        if (!escaped[b]) continue;
        // The plain bytes still waiting must go out before the escape, or the text would change
        // order.
        if (i > from) out.Put(bytes + from, i - from);
        from = i + 1;
        if (b == 9)
            out.PutCString("\\tab ");
        else if (b == 13) {
            out.PutKeyword("par");
            out.PutChar(cEOL);
        } else if (b >= 0x80) {
            out.PutCString("\\'");
            out.PutHexChar(b);
        } else {
            out.PutChar('\\');
            out.PutChar(b);
        }
    }
    if (count > from) out.Put(bytes + from, count - from);
}

// Runs the steps in the order they depend on each other. The tab width is settled before the
// format and the body use it, and the run styles are read before the tables, which are made from
// nothing else.
void RTFWriter::Write(RTFOutputStream& out, short endWithPar) {
    out.PutChar('{');
    out.PutKeyword("rtf1");
    out.PutKeyword("mac");
    out.PutChar(cEOL);
    const SInt32 width = record.TabWidth();
    tabpoints = width > 0 ? width : 36;
    ReadRunStyles();
    WriteFontTable(out);
    WriteColorTable(out);
    WriteDocumentInfo(out);
    WriteDocumentFormat(out);
    if (footer) out.PutCString(footer);
    WriteBody(out, endWithPar);
    out.PutChar('}');
}

// Gives each font an index by first use and keeps it in fontmap, where the body looks it up for
// its "f" keywords. The list must not be reordered once this is written.
void RTFWriter::WriteFontTable(RTFOutputStream& out) {
    // Fonts in the order the runs first use them: a set of attributes seen
    // before adds nothing new.
    std::vector<bool> seen(styles.size());
    for (const UInt32 k : styleofrun) {
        if (seen[k]) continue;
        seen[k] = true;
        const SInt16 font = styles[k].font;
        if (!fontmap.count(font)) {
            fontmap[font] = SInt32(fontlist.size());
            fontlist.push_back(font);
        }
    }
    out.PutChar('{');
    out.PutKeyword("fonttbl");
    static const char* const kRTFFontFamilyKeyword[] = {"fnil",    "froman", "fswiss", "fmodern",
                                                        "fscript", "fdecor", "ftech"};
    for (std::size_t i = 0; i < fontlist.size(); ++i) {
        Str255 name{};
        GetFontName(fontlist[i], name);
        char cname[256];
        // GetFontName gives a Pascal string, its length in the first byte. At most 255 characters
        // and the closing zero fit the 256 bytes.
        std::memcpy(cname, name + 1, name[0]);
        cname[name[0]] = 0;
        out.PutChar(cEOL);
        out.PutChar('{');
        keyword(out, "f", long(i));
        out.PutKeyword(kRTFFontFamilyKeyword[ClassifyFont(cname)]);
        out.PutChar(' ');
        WriteText(out, name + 1, name[0]);
        out.PutCString(";}");
    }
    out.PutChar('}');
    out.PutChar(cEOL);
}

// A colour that is not in the table answers 0, the index of the first entry.
SInt32 RTFWriter::colorindex(const RGBColor& c) {
    const auto it = colormap.find(RGB48To24(c));
    return it == colormap.end() ? 0 : it->second;
}

// Collects colours by first use, text colour before background, and writes them in that order. No
// empty first entry is written, so index 0 is a real colour: black text followed by red text gives
// 0 and 1.
void RTFWriter::WriteColorTable(RTFOutputStream& out) {
    const auto add = [&](UInt32 key) {
        if (!colormap.count(key)) {
            colormap[key] = SInt32(colorlist.size());
            colorlist.push_back(key);
        }
    };
    std::vector<bool> seen(styles.size());
    for (const UInt32 k : styleofrun) {
        if (seen[k]) continue;
        seen[k] = true;
        const RunStyle& style = styles[k];
        add(RGB48To24(style.color));
        // The background counts just in transfer mode 0, QuickDraw's srcCopy. WriteParagraphRun
        // writes "highlight" under the same condition, and both must change together for the index
        // to be found.
        if (style.mode == 0) add(RGB48To24(style.back));
    }
    out.PutChar('{');
    out.PutKeyword("colortbl");
    for (const UInt32 key : colorlist) {
        out.PutChar(cEOL);
        keyword(out, "red", long(key & 0xFF));
        keyword(out, "green", long((key >> 8) & 0xFF));
        keyword(out, "blue", long((key >> 16) & 0xFF));
        out.PutChar(';');
    }
    out.PutChar('}');
    out.PutChar(cEOL);
}

void RTFWriter::WriteDocumentInfo(RTFOutputStream& out) {
    out.PutChar('{');
    out.PutKeyword("info");
    static const struct {
        FourCharCode tag;
        const char* word;
        bool starred;
    } rows[] = {{F("Titl"), "title", false},    {F("Subj"), "subject", false},
                {F("Auth"), "author", false},   {F("Mngr"), "manager", true},
                {F("Cmpy"), "company", true},   {F("Ctgy"), "category", true},
                {F("Keyw"), "keywords", false}, {F("Cmnt"), "doccomm", false},
                {F("Oper"), "operator", false}, {F("Hlnk"), "hlinkbase", true}};
    for (const auto& r : rows) WriteDocumentProperty(out, r.tag, r.word, r.starred);
    out.PutChar('}');
    out.PutChar(cEOL);
}

// Asks for the size, then for the bytes. A property that is missing, fails to read or changes size
// between the two calls is left out without an error. A starred group is one that readers may skip
// when they do not know its word.
void RTFWriter::WriteDocumentProperty(RTFOutputStream& out, OSType tag, const char* word,
                                      bool starred) {
    Size size = 0;
    if (record.GetProperty(F("Info"), tag, 0, &size, nullptr) != noErr || size < 0) return;
    // The extra byte keeps data() from being null for an empty property; a null value would make
    // GetProperty size it again instead of reading it.
    std::vector<UInt8> bytes(std::size_t(size) + 1);
    Size again = 0;
    if (record.GetProperty(F("Info"), tag, size, &again, bytes.data()) != noErr || again != size)
        return;
    out.PutChar('{');
    if (starred) out.PutCString("\\*");
    out.PutKeyword(word);
    out.PutChar(' ');
    WriteText(out, bytes.data(), static_cast<unsigned long>(size));
    out.PutChar('}');
    out.PutChar(cEOL);
}

// Writes page sizes and margins, the print record, the default tab width and the tab binding flag.
// The page record is used when it is exactly 32 bytes long, and otherwise no page keywords are
// written.
void RTFWriter::WriteDocumentFormat(RTFOutputStream& out) {
    Size size = 0;
    if (record.GetProperty(F("Info"), F("Page"), 0, &size, nullptr) == noErr && size == 32) {
        UInt8 page[32];
        Size again = 0;
        if (record.GetProperty(F("Info"), F("Page"), sizeof page, &again, page) == noErr &&
            again == 32) {
            // Fields lie as in PageRecord: width, height, left, top, right, bottom, gutter, first
            // page. That is why the right margin comes from field 4 and the top from field 3.
            const auto field = [&](int i) { return Fixed(big32(page + 4 * i)); };
            keyword(out, "paperw", twips(field(0)));
            keyword(out, "paperh", twips(field(1)));
            keyword(out, "margl", twips(field(2)));
            keyword(out, "margr", twips(field(4)));
            keyword(out, "margt", twips(field(3)));
            keyword(out, "margb", twips(field(5)));
            if (field(6) != 0) keyword(out, "gutter", twips(field(6)));
            // The first page is a plain integer, unlike the fields before it, so it is not
            // converted to twips. It is left out at 1, as the gutter is at 0, those being the
            // usual values.
            if (field(7) != 1) keyword(out, "pgnstart", long(SInt32(field(7))));
        }
    }
    size = 0;
    if (record.GetProperty(F("Info"), F("PRec"), 0, &size, nullptr) == noErr && size >= 0) {
        Handle h = NewHandleClear(size);
        if (!h) throw RTFException(memFullErr);
        // Once its size is known, a print record that cannot be read stops the writing with an
        // exception, where the text properties above are just skipped.
        const OSErr err = record.GetProperty(F("Info"), F("PRec"), size, nullptr, deref(h));
        if (err) {
            DisposeHandle(h);
            throw RTFException(err);
        }
        out.PutChar('{');
        out.PutCString("\\*");
        out.PutKeyword("macprintrecord");
        out.PutChar(' ');
        // Nothing else owns the handle, so it is disposed of here before an error of the stream
        // goes on to the caller.
        try {
            out.PutHandleAsHexScalar(h);
        } catch (...) {
            DisposeHandle(h);
            throw;
        }
        DisposeHandle(h);
        out.PutChar('}');
        out.PutChar(cEOL);
    }
    keyword(out, "deftab", twips(Fixed(UInt32(tabwidth()) << 16)));
    // Action -1 tests the feature without changing it, so writing leaves the target as it was.
    if (record.FeatureFlag(featurenotabind, -1)) out.PutKeyword("notabind");
    out.PutChar(cEOL);
}

// Every paragraph names the same twenty stops: written once, then copied.
void RTFWriter::WriteTabs(RTFOutputStream& out) {
    if (tabstops.empty()) {
        // With a width of 36 the stops stand at 36, 72 and so on up to 720 points. The text is
        // kept after the first call, so the tab width must be final by then.
        for (long k = 1; k <= 20; ++k) {
            tabstops += "\\tx";
            tabstops += std::to_string(twips(Fixed(UInt32(k * tabwidth()) << 16)));
        }
    }
    out.Put(tabstops.data(), tabstops.size());
}

// Writes one group for each paragraph run that the range touches. "pard" and "plain" clear what
// came before, so each group has to state all it needs. The loop runs at least once, and an empty
// range still gives one group with its settings.
void RTFWriter::WriteBody(RTFOutputStream& out, short endWithPar) {
    SInt32 offset = start;
    for (SInt32 para = record.OffsetToParaRun(start);; ++para) {
        out.PutChar('{');
        out.PutKeyword("pard");
        out.PutKeyword("plain");
        SInt32 ps = 0, pe = 0;
        record.GetParaRunRange(para, &ps, &pe);
        // The range may end inside a paragraph run, and what lies past it is not written.
        const SInt32 paraend = std::min(pe, end);

        // The starting values matter: a target leaves the value of a tag it does not know as it
        // was, so these are what gets written then.
        char language[32] = {};
        SInt16 font = 0;
        Fixed size = 12 << 16;
        RGBColor color{0, 0, 0};
        FourCharCode alignment = F("left"), direction = F("deft"), border = F("NONE");
        Fixed before = 0, after = 0, left = 0, right = 0, first = 0, spacing = 0;
        UInt8 keep = 0, keepn = 0, pagebb = 0, widow = 0, widowgiven = 0, noline = 0, nohyphen = 0;
        UInt8 tabs[164] = {};
        const FourCharCode tags[21] = {
            F("lang"), F("font"), F("ptsz"), F("colr"), F("pjst"), F("LDIR"), F("spbe"),
            F("spaf"), F("lein"), F("riin"), F("fidt"), F("ledg"), F("keep"), F("kepn"),
            F("pbrb"), F("wido"), F("wdov"), F("!ln#"), F("!hyp"), F("tabs"), F("BBRD")};
        void* values[21] = {language,  &font,  &size,   &color, &alignment,  &direction,
                            &before,   &after, &left,   &right, &first,      &spacing,
                            &keep,     &keepn, &pagebb, &widow, &widowgiven, &noline,
                            &nohyphen, tabs,   &border};
        const SInt32 sizes[21] = {32, 2, 4, 6, 4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 164, 4};
        RTFException::ThrowIfError(record.GetAttributes(offset, 21, tags, values, sizes));
        language[31] = 0;
        // Kept as the baseline for WriteParagraphRun, which writes language, font, size and colour
        // again only for a run that differs from these.
        std::memcpy(paralanguage, language, sizeof paralanguage);
        parafont = font;
        parasize = size;
        paracolor = color;

        if (language[0]) {
            const UInt16 id = MapMacLocaleStringToWindowsLangID(language);
            if (id) keyword(out, "lang", id);
        }
        keyword(out, "f", fontmap.count(font) ? fontmap[font] : 0);
        // "fs" counts half points, and shifting a 16.16 value by 15 gives just that: 12 points, 12
        // << 16, becomes 24.
        keyword(out, "fs", long(size >> 15));
        keyword(out, "cf", colorindex(color));
        if (alignment == F("left"))
            out.PutKeyword("ql");
        else if (alignment == F("cent"))
            out.PutKeyword("qc");
        else if (alignment == F("rght"))
            out.PutKeyword("qr");
        else if (alignment == F("full"))
            out.PutKeyword("qj");
        else if (alignment == F("deft")) {
            // "ql" goes first so that a reader that does not know "qnatural" and skips it still
            // aligns left.
            out.PutKeyword("ql");
            out.PutKeyword("qnatural");
        }
        if (direction == F("L->R"))
            out.PutKeyword("ltrpar");
        else if (direction == F("R->L"))
            out.PutKeyword("rtlpar");
        const struct {
            const char* word;
            Fixed value;
        } spaces[] = {{"sb", before}, {"sa", after}, {"li", left}, {"ri", right}, {"fi", first}};
        for (const auto& s : spaces)
            if (s.value != 0) keyword(out, s.word, twips(s.value));
        // The attribute holds the spacing beyond a single line, while "sl" with "slmult1" takes 12
        // points as one line. An extra 0.5 gives 1.5 * 12 = 18 points, one and a half lines. The
        // product needs 64 bits before the shift.
        if (spacing > 0) {
            const Fixed lines = Fixed(SInt32((SInt64(spacing) + 0x10000) * (12 << 16) >> 16));
            keyword(out, "sl", twips(lines));
            keyword(out, "slmult", 1);
        }
        if (keep) out.PutKeyword("keep");
        if (keepn) out.PutKeyword("keepn");
        if (pagebb) out.PutKeyword("pagebb");
        // The value is written only when the paragraph has one of its own, and then in either
        // sense; otherwise the reader's default stands.
        if (widowgiven) out.PutKeyword(widow ? "widctlpar" : "nowidctlpar");
        if (noline) out.PutKeyword("noline");
        if (nohyphen) out.PutKeyword("hyphpar0");
        if (border == F("SLDL"))
            out.PutCString("\\brdrb\\brdrs");
        else if (border == F("THKL"))
            out.PutCString("\\brdrb\\brdrth");
        else if (border == F("DTDL"))
            out.PutCString("\\brdrb\\brdrdot");
        WriteTabs(out);
        out.PutChar(' ');
        WriteParagraphRun(out, offset, paraend);
        if (endWithPar && paraend == end) {
            // A range that ends in a return already got its "par" from WriteText, so one is added
            // just when the last byte is something else. For an empty text the 0 stays and "par"
            // is written.
            UInt8 last = 0;
            if (end > 0) {
                SetHandleSize(scratch, 0);
                RTFException::ThrowIfError(record.StreamText(end - 1, end, scratch));
                if (GetHandleSize(scratch) >= 1) last = derefread(scratch)[0];
            }
            if (last != 13) out.PutKeyword("par");
        }
        out.PutChar('}');
        offset = paraend;
        // An empty paragraph run also ends the loop, since the offset would not move on from it.
        if (offset >= end || pe <= ps) break;
    }
}

// Reads the character attributes at an offset in one call. The three arrays run in parallel, so a
// tag added or moved must be matched in values and sizes. The places in flags are also what
// WriteParagraphRun unpacks: 13 is condensed and 14 expanded, for instance.
RTFWriter::RunStyle RTFWriter::ReadRunStyle(SInt32 offset) {
    RunStyle s;
    UInt8* f = s.flags;
    const FourCharCode tags[23] = {
        F("font"), F("ptsz"), F("colr"), F("pbcl"), F("pptm"), F("bold"), F("ital"), F("undl"),
        F("unds"), F("strk"), F("outl"), F("shad"), F("grup"), F("dstr"), F("smcp"), F("alcp"),
        F("hidn"), F("embo"), F("engr"), F("xshf"), F("cond"), F("pexp"), F("lang")};
    void* values[23] = {&s.font, &s.size,  &s.color, &s.back,  &s.mode,  &f[0],   &f[1],      &f[2],
                        &s.underlinestyle,  &f[3],    &f[4],    &f[5],    &f[6],    &f[7],      &f[8],
                        &f[9],   &f[10],   &f[11],   &f[12],   &s.shift, &f[13],  &f[14],     s.language};
    const SInt32 sizes[23] = {2, 4, 6, 6, 2, 1, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 32};
    RTFException::ThrowIfError(record.GetAttributes(offset, 23, tags, values, sizes));
    s.language[31] = 0;
    return s;
}

// Reads the attributes of every run of the range, once each, in the order
// the tables and the body visit them.
void RTFWriter::ReadRunStyles() {
    // Sets are hashed and compared as raw bytes. Padding in the struct would hold stray values and
    // make equal sets look different, so the build stops if there is any.
    static_assert(std::has_unique_object_representations_v<RunStyle>);
    // Distinct sets found by a hash of their bytes (open addressing).
    std::vector<UInt32> slots(64, UInt32(-1));
    const auto hashof = [](const RunStyle& s) {
        static_assert(sizeof s % 4 == 0);
        UInt32 words[sizeof s / 4];
        std::memcpy(words, &s, sizeof s);
        UInt32 h = 0;
        for (const UInt32 w : words) h = (h ^ w) * 0x9E3779B1u;
        return h ^ (h >> 15);
    };
    // Answers the slot that holds an equal set, or the empty slot where it belongs. The number of
    // slots must be a power of two for the mask to work, and some must stay empty for the search
    // to end.
    const auto place = [&](const RunStyle& s) -> UInt32& {
        std::size_t at = hashof(s) & (slots.size() - 1);
        while (slots[at] != UInt32(-1) && std::memcmp(&styles[slots[at]], &s, sizeof s) != 0)
            at = (at + 1) & (slots.size() - 1);
        return slots[at];
    };
    std::unordered_map<SInt32, UInt32> bykey; // the target's style keys met
    SInt32 offset = start;
    firstrun = record.OffsetToRun(start);
    for (SInt32 run = firstrun;; ++run) {
        SInt32 rs = 0, re = 0;
        record.GetRunRange(run, &rs, &re);
        // A run of a style met before has its set without reading it.
        const SInt32 key = record.StyleKey(offset);
        // A negative key means the target cannot tell its styles apart, and the run is then read
        // and compared by its bytes.
        if (key >= 0) {
            const auto known = bykey.find(key);
            if (known != bykey.end()) {
                styleofrun.push_back(known->second);
                offset = re;
                if (re >= end || re <= rs) break;
                continue;
            }
        }
        const RunStyle s = ReadRunStyle(offset);
        UInt32& slot = place(s);
        const UInt32 k = slot != UInt32(-1) ? slot : UInt32(styles.size());
        if (k == styles.size()) {
            slot = k;
            styles.push_back(s);
            // The slots stay at least half empty: the 33rd distinct set makes 66 > 64, so they
            // double to 128 and the sets are placed anew. The swap ends the life of what slot
            // refers to, so k is used from here on.
            if (styles.size() * 2 > slots.size()) {
                std::vector<UInt32>(slots.size() * 2, UInt32(-1)).swap(slots);
                for (UInt32 j = 0; j < styles.size(); ++j) place(styles[j]) = j;
            }
        }
        styleofrun.push_back(k);
        if (key >= 0) bykey.emplace(key, k);
        offset = re;
        if (re >= end || re <= rs) break;
    }
}

// The run's set as read before, or read now for a run outside the range.
const RTFWriter::RunStyle& RTFWriter::StyleOfRun(SInt32 run, SInt32 offset, RunStyle* scratchstyle) {
    // styleofrun has one entry for each run visited, counted from firstrun, so the difference is
    // its index. The answer may refer to the caller's scratchstyle, which must outlive its use.
    const SInt64 k = SInt64(run) - firstrun;
    if (k >= 0 && k < SInt64(styleofrun.size())) return styles[styleofrun[std::size_t(k)]];
    *scratchstyle = ReadRunStyle(offset);
    return *scratchstyle;
}

// Writes the runs between two offsets of one paragraph. A run opens a group of its own when it has
// something to state beyond the paragraph's settings, so plain runs go out as bare text and no
// attribute reaches the next run.
void RTFWriter::WriteParagraphRun(RTFOutputStream& out, long from, long to) {
    SInt32 offset = SInt32(from);
    for (SInt32 run = record.OffsetToRun(offset);; ++run) {
        SInt32 rs = 0, re = 0;
        record.GetRunRange(run, &rs, &re);
        const SInt32 runend = std::min<SInt32>(re, SInt32(to));

        RunStyle scratchstyle;
        const RunStyle& style = StyleOfRun(run, offset, &scratchstyle);
        const SInt16 font = style.font, mode = style.mode;
        const Fixed size = style.size, shift = style.shift;
        const RGBColor color = style.color, back = style.back;
        const UInt8* f = style.flags;
        const UInt8 b = f[0], i = f[1], u = f[2], strike = f[3], outl = f[4], shad = f[5], group = f[6],
                    dstr = f[7], smcp = f[8], alcp = f[9], hidden = f[10], embo = f[11], engr = f[12],
                    cond = f[13], pexp = f[14];
        const FourCharCode unds = style.underlinestyle;
        const char* language = style.language;

        // A link's field group encloses the run's own group.
        RTFObject object;
        // An object takes up one character and is looked for only in a run of exactly that length.
        const bool hasobject = runend - offset == 1 && record.GetObjectAt(offset, &object);
        if (hasobject && (object.kind == F("Iota") || object.kind == F("iota")) &&
            (object.linkkind == F("TLnk") || object.linkkind == F("ILnk")))
            WriteLinkPrefix(out, object);

        // The brace is put out by the first attribute that needs it. Each keyword below must
        // therefore call opengroup first, or it would act on the rest of the paragraph.
        bool open = false;
        const auto opengroup = [&] {
            if (!open) out.PutChar('{');
            open = true;
        };
        if (language[0] && std::memcmp(language, paralanguage, sizeof paralanguage) != 0) {
            const UInt16 id = MapMacLocaleStringToWindowsLangID(language);
            if (id) {
                opengroup();
                keyword(out, "lang", id);
            }
        }
        if (font != parafont) {
            opengroup();
            keyword(out, "f", fontmap.count(font) ? fontmap[font] : 0);
        }
        if (size != parasize) {
            opengroup();
            keyword(out, "fs", long(size >> 15));
        }
        if (RGB48To24(color) != RGB48To24(paracolor)) {
            opengroup();
            keyword(out, "cf", colorindex(color));
        }
        if (mode == 0) {
            opengroup();
            keyword(out, "highlight", colorindex(back));
        }
        // These attributes need no comparison with the paragraph: "plain" has turned them off, so
        // just the ones that are on are written.
        const auto flag = [&](UInt8 on, const char* word) {
            if (!on) return;
            opengroup();
            out.PutKeyword(word);
        };
        flag(b, "b");
        flag(i, "i");
        if (u) {
            static const struct {
                FourCharCode code;
                const char* word;
            } styles[] = {{F("-   "), "uldash"}, {F(".-  "), "uldashd"}, {F("..- "), "uldashdd"},
                          {F(".   "), "uld"},    {F("thck"), "ulth"},    {F("dubl"), "uldb"},
                          {F("wave"), "ulwave"}, {F("word"), "ulw"}};
            // An underline style not in the list is written as a plain underline.
            const char* word = "ul";
            for (const auto& s : styles)
                if (s.code == unds) word = s.word;
            flag(1, word);
        }
        flag(strike, "strike");
        flag(outl, "outl");
        flag(shad, "shad");
        flag(group, "hcgroup");
        flag(dstr, "striked1");
        flag(smcp, "scaps");
        flag(alcp, "caps");
        flag(hidden, "v");
        flag(embo, "embo");
        flag(engr, "impr");
        if (shift > 0) {
            opengroup();
            keyword(out, "up", long(shift >> 15));
        } else if (shift < 0) {
            opengroup();
            // "dn" takes a positive number of half points, so a shift of -3 points gives 6.
            // Negating as unsigned keeps the lowest Fixed value from overflowing.
            keyword(out, "dn", long(SInt32(0u - UInt32(shift)) >> 15));
        }
        // "expnd" counts quarter points. Dividing by 3.0 in Fixed gives a twelfth of the size: for
        // 12 points 4 quarters, that is one point, negative when condensed. Condensed wins if both
        // flags are set.
        if (cond) {
            opengroup();
            keyword(out, "expnd", -long(size / 0x30000));
        } else if (pexp) {
            opengroup();
            keyword(out, "expnd", long(size / 0x30000));
        }
        // The space ends the last keyword and is not part of the text. Without it, text starting
        // with a letter or digit would be read as part of that keyword.
        if (open) out.PutChar(' ');
        if (hasobject) {
            WriteEmbeddedObject(out, object, offset);
        } else if (runend > offset) {
            SetHandleSize(scratch, 0);
            RTFException::ThrowIfError(record.StreamText(offset, runend, scratch));
            // The streams write to their own handle or file and never
            // resize the scratch handle, so its bytes stay where they are.
            Size n = 0;
            const UInt8* p = derefreadsize(scratch, &n);
            WriteText(out, p, static_cast<unsigned long>(n));
        }
        if (open) out.PutChar('}');
        offset = runend;
        if (offset >= to || re <= rs) break;
    }
}

// --- embedded objects -----------------------------------------------------------------

namespace {

// The frame of a picture: width and height.
void framesize(Handle picture, long* width, long* height) {
    Rect frame;
    QDGetPictureBounds(PicHandle(picture), &frame);
    *width = long(frame.right) - frame.left;
    *height = long(frame.bottom) - frame.top;
}

// A display size as a percentage of the frame; 100 for an empty frame.
long scale(long display, long frame) {
    // Adding 0.5 before the cut to an integer rounds to the nearest percent: 2 shown of 3 gives
    // 67.
    if (frame == 0) return 100;
    return long(double(display) * 100.0 / double(frame) + 0.5);
}

// Copies the bytes out, so the result does not depend on the handle staying in place. A null
// handle gives an empty vector.
std::vector<UInt8> bytesof(Handle h) {
    Size n = 0;
    const UInt8* p = h ? derefreadsize(h, &n) : nullptr;
    return p ? std::vector<UInt8>(p, p + n) : std::vector<UInt8>();
}

} // namespace

// The count goes up before it is used, so the names start at picture1.tiff and do not repeat
// within one writer.
std::string RTFWriter::NextAttachmentName() {
    char name[32];
    std::snprintf(name, sizeof name, "picture%lu.tiff", ++attachmentcount);
    return name;
}

// Chooses the form by link kind; other objects put out nothing. For the two link kinds
// WriteParagraphRun has already called WriteLinkPrefix, and the functions called here end the
// field through CloseLink.
void RTFWriter::WriteEmbeddedObject(RTFOutputStream& out, const RTFObject& object, SInt32 offset) {
    if (object.kind != F("Iota") && object.kind != F("iota")) return;
    if (object.linkkind == F("PICT")) {
        if (!object.data) return;
        if (attachments && basedirectory)
            WriteNeXTGraphics(out, object.data, offset);
        else
            WriteEmbeddedPicture(out, object.data, object.size);
    } else if (object.linkkind == F("TLnk")) {
        WriteTextLink(out, object);
    } else if (object.linkkind == F("ILnk")) {
        WriteImageLink(out, object);
    }
}

// Writes the picture inline, with its own frame as the size and the display size as a percentage
// of it: a frame 200 wide shown at 100 gives "picscalex50".
void RTFWriter::WriteEmbeddedPicture(RTFOutputStream& out, Handle picture, Point size) {
    if (!picture) return;
    long width = 0, height = 0;
    framesize(picture, &width, &height);
    out.PutChar('{');
    out.PutKeyword("pict");
    out.PutKeyword("macpict");
    keyword(out, "picw", width);
    keyword(out, "pich", height);
    keyword(out, "picscalex", scale(size.h, width));
    keyword(out, "picscaley", scale(size.v, height));
    out.PutChar(' ');
    out.PutHandleAsHexScalar(picture);
    out.PutChar('}');
}

// Stores the picture as a TIFF file in the base directory and writes a reference to it by name.
// The file work comes before the first brace, so giving up on an error leaves the stream
// untouched.
void RTFWriter::WriteNeXTGraphics(RTFOutputStream& out, Handle picture, SInt32 offset) {
    long width = 0, height = 0;
    framesize(picture, &width, &height);
    // A remembered name is kept when it is a TIFF file's name of the package.
    std::string name;
    char remembered[256];
    Size size = sizeof remembered;
    // More than five bytes are asked for so that something stands before ".tiff"; this also keeps
    // size() - 5 below from wrapping around.
    if (record.GetObjectProperty(offset, F("ZIZI"), F("pnam"), &size, remembered) == noErr &&
        size > 5 && size < 256) {
        std::string candidate(remembered, std::size_t(size));
        if (candidate.compare(candidate.size() - 5, 5, ".tiff") == 0 &&
            rtfattach::validname(candidate))
            name = candidate;
    }
    if (name.empty()) name = NextAttachmentName();
    std::string path;
    const OSErr found = rtfattach::locate(*basedirectory, name, &path);
    // locate has to fill in the path even when it answers that there is no such file, since the
    // new file is made from it. A file that exists is converted into as it stands.
    if (found == fnfErr) {
        if (rtfattach::createfile(path, F("TIFF")) != noErr) return;
    } else if (found != noErr) {
        return; // no file that can be written: the picture is left out
    }
    FSSpec spec;
    if (rtfattach::specof(path, &spec) != noErr) return;
    ConvertPICTToGraphics(picture, spec, F("TIFF"));
    out.PutChar('{');
    out.PutChar('{');
    out.PutCString("\\*");
    out.PutKeyword("NeXTGraphic");
    out.PutChar(' ');
    WriteText(out, reinterpret_cast<const UInt8*>(name.data()), name.size());
    out.PutChar(' ');
    // The frame's pixels are taken as points, at 20 twips each: 100 wide gives 2000.
    keyword(out, "width", width * 20);
    keyword(out, "height", height * 20);
    out.PutChar('}');
    // PutChar sends this byte out raw, where WriteText would turn it into a hex escape.
    out.PutChar(0xAC);
    out.PutChar('}');
}

// Opens a hyperlink field, writes the address as its instruction and leaves two groups open, the
// field and its result. The visible part follows, and CloseLink ends both. Without an address
// nothing is opened.
void RTFWriter::WriteLinkPrefix(RTFOutputStream& out, const RTFObject& object) {
    if (!object.address) return;
    out.PutChar('{');
    out.PutKeyword("field");
    out.PutChar('{');
    out.PutCString("\\*");
    out.PutKeyword("fldinst");
    out.PutChar('{');
    out.PutCString("HYPERLINK \"");
    // Escaped as body text, so that braces and backslashes cannot end groups;
    // a double quote would end the address.
    std::vector<UInt8> address = bytesof(object.address);
    std::vector<UInt8> escaped;
    // A quote becomes its URL escape, so a"b is written as a%22b.
    for (UInt8 b : address) {
        if (b == '"')
            escaped.insert(escaped.end(), {'%', '2', '2'});
        else
            escaped.push_back(b);
    }
    WriteText(out, escaped.data(), escaped.size());
    out.PutChar('"');
    out.PutChar('}');
    out.PutChar('}');
    out.PutChar('{');
    out.PutKeyword("fldrslt");
    out.PutChar(' ');
}

// Puts out the two braces that WriteLinkPrefix left open. Both test the address in the same way,
// and a change to one test must be made in the other to keep the groups balanced.
void RTFWriter::CloseLink(RTFOutputStream& out, const RTFObject& object) {
    // Only a link that opened its field group closes it.
    if (!object.address) return;
    out.PutChar('}');
    out.PutChar('}');
}

// The visible text comes from the object's data, since the document itself holds one character in
// its place.
void RTFWriter::WriteTextLink(RTFOutputStream& out, const RTFObject& object) {
    const std::vector<UInt8> text = bytesof(object.data);
    WriteText(out, text.data(), text.size());
    CloseLink(out, object);
}

void RTFWriter::WriteImageLink(RTFOutputStream& out, const RTFObject& object) {
    if (!object.data) return;
    if (attachments && basedirectory) {
        std::string name;
        if (object.name) {
            std::vector<UInt8> bytes = bytesof(object.name);
            // A remembered name is cut to 255 bytes and loses its closing zeros before it is
            // checked. One that fails the check is dropped, and a numbered name takes its place.
            if (bytes.size() > 255) bytes.resize(255);
            while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
            name.assign(bytes.begin(), bytes.end());
            if (!rtfattach::validname(name)) name.clear();
        }
        if (name.empty()) name = NextAttachmentName();
        std::string path;
        const OSErr found = rtfattach::locate(*basedirectory, name, &path);
        // The image bytes are stored unconverted, and just when the folder has no file of that
        // name; one already there is referred to as it is.
        if (found == fnfErr) {
            const std::vector<UInt8> data = bytesof(object.data);
            if (rtfattach::createfile(path, 0) != noErr ||
                rtfattach::writefile(path, data.data(), Size(data.size())) != noErr)
                return;
        } else if (found != noErr) {
            return;
        }
        out.PutChar('{');
        out.PutChar('{');
        out.PutKeyword("NeXTGraphic");
        out.PutChar(' ');
        WriteText(out, reinterpret_cast<const UInt8*>(name.data()), name.size());
        out.PutChar(' ');
        // The size here is the object's display size, where WriteNeXTGraphics writes the picture's
        // frame.
        keyword(out, "width", long(object.size.h) * 20);
        out.PutChar(' ');
        keyword(out, "height", long(object.size.v) * 20);
        out.PutChar(' ');
        out.PutKeyword("noorient");
        out.PutChar('}');
        out.PutChar(0xAC);
        out.PutChar('}');
        CloseLink(out, object);
        return;
    }
    // An object that names no image type holds a picture already and needs no conversion.
    const OSType type = object.imagetype ? object.imagetype : F("PICT");
    Handle picture = object.data;
    if (type != F("PICT")) {
        try {
            picture = ConvertGraphicsToPICT(object.data, type);
        } catch (const RTFException&) {
            return; // an image that cannot be converted is left out
        }
    }
    long width = 0, height = 0;
    framesize(picture, &width, &height);
    // A converted picture is a new handle that belongs to this function, while object.data stays
    // the object's. Comparing the two tells whether to dispose of it, both when the stream throws
    // and at the normal end.
    try {
        out.PutChar('{');
        out.PutKeyword("pict");
        out.PutKeyword("macpict");
        keyword(out, "picw", width);
        keyword(out, "pich", height);
        out.PutChar(' ');
        out.PutHandleAsHexScalar(picture);
        out.PutChar('}');
        CloseLink(out, object);
    } catch (...) {
        if (picture != object.data) DisposeHandle(picture);
        throw;
    }
    if (picture != object.data) DisposeHandle(picture);
}
