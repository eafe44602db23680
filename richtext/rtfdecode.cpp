/*
 * Decodes RTF into one handle of styled text: a 16-bit run count, the style elements, the text,
 * then a fixed tail. RTFInitialize sets up the handle and the state, RTFDecode may then be called
 * for block after block, and RTFDone releases both. RTFDecode is a state machine that gathers text
 * into pending and control words into keyword and number; dispatch looks a word up and RTFProcess
 * carries it out. Pending text has a single style, so putext must store it as a run before any
 * part of the style changes.
 */
#include "richtext/rtfdecode.h"

#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstring>

namespace {

// The byte sizes of one style element and of the tail; putext finds the text from these and the
// run count alone.
constexpr int elementsize = 20, tailsize = 14;
// The font table has an entry for each nonnegative 16-bit font number, so fontin is the whole
// range check.
constexpr int fontcount = 32768, colorcount = 255;
constexpr std::size_t keywordcap = 31, numbercap = 31, fontnamecap = 255;

// A control word and its case in RTFProcess. Words that share a number act alike, as those with
// action 1 do, which skip their group. Two actions are not in the table: 55 for an unknown word
// and 56 for the ";" that ends a table entry.
struct keywordrow {
    const char* word;
    SInt16 action;
};
// clang-format off
const keywordrow RTFkeyword_table[66] = {
    {"'", 0}, {"*", 1}, {"-", 2}, {"ansi", 3}, {"blue", 4}, {"b", 5}, {"bullet", 6}, {"caps", 7}, {"cb", 8},
    {"cf", 9}, {"colortbl", 10}, {"deff", 11}, {"emdash", 12}, {"endash", 13}, {"expnd", 14}, {"expndtw", 15},
    {"f", 16}, {"fbidi", 17}, {"fcharset", 18}, {"fdecor", 19}, {"field", 1}, {"filetbl", 1}, {"fmodern", 20},
    {"fnil", 21}, {"fonttbl", 22}, {"footer", 1}, {"footnote", 1}, {"froman", 23}, {"fs", 24}, {"fswiss", 25},
    {"fscript", 26}, {"ftech", 27}, {"green", 28}, {"header", 1}, {"i", 29}, {"info", 1}, {"ldblquote", 30},
    {"li", 31}, {"lquote", 32}, {"mac", 33}, {"object", 1}, {"outl", 34}, {"par", 35}, {"pard", 36}, {"pc", 37},
    {"pca", 38}, {"pict", 1}, {"plain", 39}, {"pncf", 40}, {"pnf", 41}, {"pnfs", 42}, {"pntext", 1}, {"pnul", 43},
    {"rdblquote", 44}, {"red", 45}, {"revtbl", 1}, {"rquote", 46}, {"rtf", 47}, {"shad", 48}, {"stylesheet", 1},
    {"tab", 49}, {"ul", 50}, {"uld", 51}, {"uldb", 52}, {"ulnone", 53}, {"~", 54},
};
// clang-format on

void pstring(const std::string& s, Str255 out) {
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, s.data(), n);
}

SInt16 lookupaction(const std::string& word) {
    Str255 a;
    pstring(word, a);
    for (const auto& row : RTFkeyword_table) {
        Str255 b;
        pstring(row.word, b);
        // Whole words are compared, with case and accents counting, so "b" does not match "bullet"
        // and the order of the rows does not matter.
        if (EqualString(a, b, true, true)) return row.action;
    }
    // An unknown word falls to the default case and does nothing; the text after it in its group
    // is still decoded.
    return 55;
}

// The family of a name; when missing and not the name of family 0, fallback.
SInt16 familyofname(const std::string& name, SInt16 fallback, bool* found) {
    Str255 p;
    pstring(name, p);
    SInt16 family = 0;
    // GetFNum gives 0 both for an unknown font and for family 0 itself, so a 0 is settled by
    // comparing the name with that of family 0.
    GetFNum(p, &family);
    if (family == 0) {
        Str255 zero;
        GetFontName(0, zero);
        if (!EqualString(p, zero, false, false)) {
            if (found) *found = false;
            return fallback;
        }
    }
    if (found) *found = true;
    return family;
}

// Measures the run's font just before it is stored, since font, size and face may each have
// changed since the last run.
void RTFfixStyle(RTFDecodeStyle& s) {
    FontInfo info{};
    (void)FetchFontInfo(s.font, s.size, s.face, &info);  // unknown fonts measure as zero
    s.ascent = info.ascent;
    s.height = SInt16(info.ascent + info.descent + info.leading);
}

// Stores the pending text as one new run. The element goes after the existing ones and the text
// after the existing text, so everything behind the elements moves up by 20 bytes.
void putext(Handle output, RTFDecodeState& st) {
    if (st.pending.empty() || !output) return;
    RTFfixStyle(st.style);
    const Size size = GetHandleSize(output);
    UInt16 stored = 0;
    std::memcpy(&stored, derefread(output), 2);
    const Size count = stored;
    // A run past the last one the count can hold ends the text, as the
    // millionth byte does: none of it fits.
    if (count >= rtfDecodeRunLimit) {
        st.pending.clear();
        st.cut = true;
        return;
    }
    const Size textstart = 2 + count * elementsize;
    // What is left after the count, the elements and the tail is text, so the handle needs no
    // separate length.
    const Size textlength = size - tailsize - textstart;
    if (textlength + Size(st.pending.size()) > rtfDecodeTextLimit) {
        st.pending.resize(std::size_t(std::max<Size>(rtfDecodeTextLimit - textlength, 0)));
        st.cut = true;
        if (st.pending.empty()) return;
    }
    const Size n = Size(st.pending.size());
    // For a first run "Hi" the handle grows from 16 to 38 bytes: the element goes to offset 2, the
    // text to 22 and the tail to 24. When it cannot grow, the pending text is dropped and start
    // stays put, so later runs still match the stored text.
    SetHandleSize(output, size + n + elementsize);
    if (MemError()) {
        st.pending.clear();
        return;
    }
    // The block is dereferenced only after the resize, which may move it. The tail must move
    // before the old text does, because the text shifted by 20 bytes covers the tail's old place.
    UInt8* p = deref(output);
    // tail to the new end, pending text before it, text up by one element
    std::memmove(p + size + n + elementsize - tailsize, p + size - tailsize, tailsize);
    std::memcpy(p + size - tailsize + elementsize, st.pending.data(), std::size_t(n));
    std::memmove(p + textstart + elementsize, p + textstart, std::size_t(textlength));
    // The element's fields lie at fixed offsets: start 0, height 4, ascent 6, font 8, face 10,
    // size 12, color 14. Byte 11 is unused and stays zero.
    UInt8 e[elementsize] = {};
    const RTFDecodeStyle& s = st.style;
    std::memcpy(e, &s.start, 4);
    std::memcpy(e + 4, &s.height, 2);
    std::memcpy(e + 6, &s.ascent, 2);
    std::memcpy(e + 8, &s.font, 2);
    e[10] = s.face;
    std::memcpy(e + 12, &s.size, 2);
    std::memcpy(e + 14, &s.color, 6);
    std::memcpy(p + textstart, e, elementsize);
    stored = UInt16(count + 1);
    std::memcpy(p, &stored, 2);
    // start is the offset in the text where the next run begins, so it advances by exactly the
    // bytes stored.
    st.style.start += SInt32(n);
    st.pending.clear();
}

// A font number inside the table (16-bit fields can still be negative).
bool fontin(long n) {
    return n >= 0 && n < fontcount;
}

bool intext(const RTFDecodeState& st) {
    return st.style.destination == 1;
}

// Pending text is stored first so that it keeps the face it was read with.
void setface(Handle output, RTFDecodeState& st, UInt8 bit, bool on) {
    if (!intext(st)) return;
    putext(output, st);
    st.style.face = on ? UInt8(st.style.face | bit) : UInt8(st.style.face & ~bit);
}

// Carries out one action with its parameter n, which is -99 when the word had none. The
// destination decides what applies: 1 is text, 2 the color table, 3 the font table. Style changes
// and appended characters count only in text.
void RTFProcess(SInt16 action, long n, Handle output, RTFDecodeState& st) {
    const auto append = [&](char c) {
        if (intext(st)) st.pending.push_back(c);
    };
    // In the font table a family word gives the current entry a stand-by font, which a known font
    // name replaces at the ";". In text it changes the font directly.
    const auto fontfamily = [&](const char* name) {
        const SInt16 family = familyofname(name, st.defaultfamily, nullptr);
        if (st.style.destination == 3 && fontin(st.fontindex))
            st.fonttable[std::size_t(st.fontindex)] = family;
        if (intext(st)) {
            putext(output, st);
            st.style.font = family;
        }
    };
    switch (action) {
    case 0:
        append(char(n));
        break;
    case 1:
        st.skipdepth = 1;
        st.state = 7;
        break;
    case 2:
    case 12:
    case 13:
        append('-');
        break;
    case 3:
    case 33:
    case 37:
    case 38:
        st.charset = action;
        break;
    case 4:
    case 28:
    case 45:
        if (st.style.destination == 2 && st.colorindex >= 0 && st.colorindex < colorcount) {
            // Widens an 8-bit part to 16 bits by repeating the byte: 255 * 257 = 65535, and 16 *
            // 257 = 4112, or 0x1010.
            const UInt16 v = UInt16(UInt32(n) * 257u);
            RGBColor& c = st.colortable[st.colorindex];
            (action == 45 ? c.red : action == 28 ? c.green : c.blue) = v;
        }
        break;
    case 5:
        setface(output, st, bold, n != 0);
        break;
    case 29:
        setface(output, st, italic, n != 0);
        break;
    case 34:
        setface(output, st, outline, n != 0);
        break;
    case 48:
        setface(output, st, shadow, n != 0);
        break;
    case 43:
    case 50:
        setface(output, st, underline, n != 0);
        break;
    case 52:
        setface(output, st, 0x80, n != 0);
        break;
    case 53:
        setface(output, st, underline, false);
        break;
    case 6:
        // 0xA5 is the bullet in Mac Roman.
        append(char(0xA5));
        break;
    case 8:
    case 9:
    case 40:
        // an index outside the table changes nothing
        if (intext(st) && n >= 0 && n < colorcount) {
            putext(output, st);
            st.style.color = st.colortable[n];
        }
        break;
    case 10:
        // The destination is part of the style, so the brace that closes the table's group brings
        // the old destination back.
        st.style.destination = 2;
        st.colorindex = 0;
        break;
    case 11:
        // Only the number is kept, since the font table usually follows; the family is looked up
        // when it is needed.
        st.defaultfont = SInt16(n);
        break;
    case 14:
    case 15:
        if (intext(st)) {
            putext(output, st);
            // Condense and extend exclude each other, so both are cleared first. A parameter of 0,
            // or none at all, leaves neither set.
            st.style.face = UInt8(st.style.face & ~(condense | extend));
            if (n > 0)
                st.style.face |= extend;
            else if (n < 0 && n != -99)
                st.style.face |= condense;
        }
        break;
    case 16:
    case 41:
        if (n < 0 || n >= fontcount) break; // a font number outside the table changes nothing
        if (st.style.destination == 3) st.fontindex = SInt16(n);
        if (intext(st)) {
            putext(output, st);
            st.style.font = st.fonttable[std::size_t(n)];
        }
        break;
    case 17:
        fontfamily("geneva");
        break;
    case 19:
        fontfamily("chancery");
        break;
    case 20:
        fontfamily("courier");
        break;
    case 23:
        fontfamily("times");
        break;
    case 25:
        fontfamily("helvetica");
        break;
    case 26:
        fontfamily("script");
        break;
    case 27:
        fontfamily("symbol");
        break;
    case 21: {
        const SInt16 family =
            fontin(st.defaultfont) ? st.fonttable[std::size_t(st.defaultfont)] : st.defaultfamily;
        if (st.style.destination == 3 && fontin(st.fontindex))
            st.fonttable[std::size_t(st.fontindex)] = family;
        if (intext(st)) {
            putext(output, st);
            st.style.font = family;
        }
        break;
    }
    case 22:
        st.style.destination = 3;
        st.fontindex = 0;
        break;
    case 24:
    case 42:
        if (intext(st)) {
            putext(output, st);
            // The parameter counts half points: 24 gives size 12, and 25 gives 12 as well.
            st.style.size = SInt16(n / 2);
        }
        break;
    case 30:
    case 44:
        append('"');
        break;
    // An indent becomes spaces, one for each 288 twips begun, and at most 1000: 720 gives (720 +
    // 287) / 288 = 3.
    case 31:
        if (intext(st) && n >= 1)
            for (long k = 0; k < (n + 287) / 288 && k < 1000; ++k) st.pending.push_back(' ');
        break;
    case 32:
    case 46:
        append('\'');
        break;
    case 35:
        append('\r');
        break;
    case 39:
        if (intext(st)) {
            putext(output, st);
            st.style.face = 0;
            st.style.size = 12;
            st.style.font = fontin(st.defaultfont) ? st.fonttable[std::size_t(st.defaultfont)]
                                                   : st.defaultfamily;
        }
        break;
    case 47:
        st.version = SInt16(n);
        st.style.destination = 1;
        break;
    case 49:
        append('\t');
        break;
    case 54:
        append('~');
        break;
    // The ";" ends an entry. In "{\colortbl;\red255;}" the first one leaves entry 0 as it is, so
    // the red goes to entry 1, the one \cf1 selects. The index stops at the last entry.
    case 56:
        if (st.style.destination == 2) {
            if (st.colorindex < colorcount - 1) ++st.colorindex;
        } else if (st.style.destination == 3) {
            bool found = false;
            const SInt16 family = familyofname(st.fontname, 0, &found);
            // A name that is not installed leaves the entry with the family that an earlier word
            // such as \froman gave it.
            if (found && fontin(st.fontindex)) st.fonttable[std::size_t(st.fontindex)] = family;
            st.fontname.clear();
            if (st.fontindex < fontcount - 1) ++st.fontindex;
        }
        break;
    default:
        break; // 7, 18, 36, 51, 55
    }
}

// Reads the number in the base in force. Characters that are no digit of it are passed over, and a
// minus counts only before the first digit. Values too large wrap at 32 bits.
long parameter(const RTFDecodeState& st) {
    UInt32 value = 0;
    bool digits = false, negative = false;
    for (const char c : st.number) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (st.base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (st.base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c == '-' && !digits)
            negative = true;
        if (d < 0 || d >= st.base) continue;
        value = value * UInt32(st.base) + UInt32(d);
        digits = true;
    }
    // -99 marks a missing parameter. It is not 0, so "\b" turns bold on while "\b0" turns it off,
    // and as an index it lies outside both tables.
    if (!digits) return -99;
    return long(SInt32(negative ? 0u - value : value));
}

// Characters that stand for themselves after a backslash. The apostrophe (0x27) and the asterisk
// (0x2A) are left out, since they begin a hex byte and a skipped group.
bool punctuation(UInt8 c) {
    return (c >= 0x21 && c <= 0x26) || c == 0x28 || c == 0x29 || (c >= 0x2B && c <= 0x2F) ||
           (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

void openbrace(Handle output, RTFDecodeState& st) {
    if (intext(st)) putext(output, st);
    st.stack.push_back(st.style);
}

void closebrace(Handle output, RTFDecodeState& st) {
    // A closing brace with no saved style left is ignored.
    if (st.stack.empty()) return;
    putext(output, st);
    // start counts stored text and must survive the restored style. In "a{\b bc}d" the group is
    // saved with start 1, yet d must begin at 3.
    const SInt32 start = st.style.start;
    st.style = st.stack.back();
    st.style.start = start;
    st.stack.pop_back();
}

void dispatch(Handle output, RTFDecodeState& st) {
    const long n = parameter(st);
    const SInt16 action = lookupaction(st.keyword);
    // The state is reset before the action runs, because action 1 sets state 7 and a later reset
    // would undo the skipping.
    st.state = 0;
    RTFProcess(action, n, output, st);
    st.keyword.clear();
    st.number.clear();
    st.base = 10;
}

} // namespace

OSErr RTFInitialize(Handle* output, RTFDecodeState& st) {
    st = RTFDecodeState();
    st.defaultfamily = mainglobals.textfont;
    try {
        // Each entry starts as the current font, so a font number the document never defines still
        // gives a usable family.
        st.fonttable.assign(fontcount, st.defaultfamily);
        st.pending.reserve(512);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // The cleared block is an empty result: a run count of 0 and the tail, whose first ten bytes
    // are filled below while the last four stay zero.
    Handle h = NewHandleClear(2 + tailsize);
    if (!h) return memFullErr;
    UInt8* p = deref(h);
    const SInt16 tail[5] = {mainglobals.textalign, mainglobals.textheight, mainglobals.textfont,
                            mainglobals.textsize, mainglobals.textstyle};
    std::memcpy(p + 2, tail, sizeof tail);
    *output = h;
    st.style.height = mainglobals.textheight;
    st.style.font = mainglobals.textfont;
    st.style.face = UInt8(mainglobals.textstyle);
    st.style.size = mainglobals.textsize;
    // This base style lies under those the document's groups push.
    st.stack.push_back(st.style);
    return noErr;
}

// Decodes one block, up to length or the first NUL byte. The state, keyword and number live in st,
// so a control word cut by the end of a block goes on in the next.
OSErr RTFDecode(Handle* output, const char* text, unsigned long length, RTFDecodeState& st) {
    // Line breaks: dropped, and a backslash before one becomes a return.
    // Where one was dropped is kept, since a line break still ends a control
    // word (it adds no text, as a space after the word adds none).
    std::string bytes;
    std::vector<bool> brokenbefore;  // [k]: a line break stood before bytes[k]
    bytes.reserve(length);
    for (unsigned long i = 0; i < length && text[i]; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n' || c == '\f') {
            // "\par", a line break and "abc" become "\parabc" with a mark at index 4, which keeps
            // the word from being read as "parabc". The vector reaches only to the last mark,
            // hence the size checks where it is read.
            brokenbefore.resize(bytes.size() + 1);
            brokenbefore[bytes.size()] = true;
            continue;
        }
        if (c == '\\' && i + 1 < length &&
            (text[i + 1] == '\r' || text[i + 1] == '\n' || text[i + 1] == '\f')) {
            // After a backslash, CR LF gives one return: the CR is taken here and the LF is then
            // dropped as an ordinary break.
            bytes.push_back('\r');
            ++i;
            continue;
        }
        bytes.push_back(c);
    }
    Handle out = *output;
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    // State 6 reads no byte, so a complete control word at the end of the block is still carried
    // out.
    while (!st.cut && (i < n || st.state == 6)) {
        const UInt8 c = i < n ? UInt8(bytes[i]) : 0;
        switch (st.state) {
        case 0:
            ++i;
            if (c == '{')
                openbrace(out, st);
            else if (c == '}')
                closebrace(out, st);
            else if (c == '\\')
                st.state = 1;
            else {
                st.state = 5;
                // The byte is given back so that state 5 handles it as text or table content.
                --i;
            }
            break;
        case 1:
            if (c == '\'') {
                st.keyword.assign(1, '\'');
                st.state = 4;
                ++i;
            } else if (punctuation(c)) {
                st.state = 2;
            } else {
                st.state = 3;
            }
            break;
        case 2:
            if (intext(st)) st.pending.push_back(char(c));
            ++i;
            st.state = 0;
            break;
        case 3:
            if (i < brokenbefore.size() && brokenbefore[i] && (st.keyword.size() || st.number.size())) {
                st.state = 6;
            } else if ((c >= 'a' && c <= 'z') || c == '*') {
                // Letters past the cap are consumed but not kept; no word in the table is that
                // long, so the result is an unknown word.
                if (st.keyword.size() < keywordcap) st.keyword.push_back(char(c));
                ++i;
            } else if ((c >= '0' && c <= '9') || c == '-') {
                if (st.number.size() < numbercap) st.number.push_back(char(c));
                ++i;
            } else {
                // One space after a control word belongs to it and adds no text. Any other byte
                // stays and is read again in state 0.
                if (c == ' ') ++i;
                st.state = 6;
            }
            break;
        case 4:
            // Takes exactly two characters, across blocks if need be: "\'e9" gives base 16, the
            // value 233, and that byte as text.
            if (st.number.size() < 2) {
                st.number.push_back(char(c));
                ++i;
            }
            if (st.number.size() == 2) {
                st.base = 16;
                st.state = 6;
            }
            break;
        case 5:
            if (c == '{' || c == '}' || c == '\\') {
                st.state = 0;
                break;
            }
            if (intext(st))
                st.pending.push_back(char(c));
            else if (st.style.destination == 2 || st.style.destination == 3) {
                if (c == ';')
                    RTFProcess(56, 0, out, st);
                else if (st.style.destination == 3 && st.fontname.size() < fontnamecap)
                    st.fontname.push_back(char(c));
            }
            ++i;
            break;
        case 6:
            dispatch(out, st);
            break;
        case 7:
            // Skips a group by counting braces. skipdepth starts at 1 for the group already open,
            // and the brace that brings it to 0 is left for state 0, so closebrace restores the
            // style saved at its start.
            ++i;
            if (c == '{')
                ++st.skipdepth;
            else if (c == '}' && --st.skipdepth <= 0) {
                st.state = 0;
                --i; // state 0 ends the group
            }
            break;
        default:
            st.state = 0;
            break;
        }
        // A part of a control word may stay open at the end of a block;
        // its dispatch waits for the next byte, or a line break ends it.
        if (i >= n && st.state == 3 && n < brokenbefore.size() && brokenbefore[n] &&
            (st.keyword.size() || st.number.size()))
            st.state = 6;
        // With neither letters nor digits gathered there is nothing to carry out, so the state
        // goes back to plain reading.
        if (i >= n && st.state == 6 && !(st.keyword.size() || st.number.size())) st.state = 0;
        if (i >= n && st.state != 6) break;
    }
    // Stores what is pending, so the handle holds all decoded text after each call. Text of one
    // style that spans two blocks therefore becomes two runs.
    if (intext(st)) putext(out, st);
    // The text is decoded either way; short of memory the result keeps its text.
    if (st.cut) (void)stringtohand(resultstr(resultcut), mainglobals.result);
    return noErr;
}

// Disposes of the result along with the state, so the text must be taken out first; with a null
// output only the state is emptied.
OSErr RTFDone(Handle output, RTFDecodeState& st) {
    if (output) DisposeHandle(output);
    st.stack.clear();
    st.pending.clear();
    st.fonttable.clear();
    st.fonttable.shrink_to_fit();
    return noErr;
}
