// The value words of properties.
#include "properties/valuewords.h"

#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/operands.h"

#include <cstring>
#include <string>

namespace {

// Translates between the numeric codes kept for text styles, inks, part styles, list selection and
// tools and the words that scripts use for them. Going to text, a table is scanned for the code or
// bit; going to a code, lookup compares the given characters with the words as names, and the
// first match wins. Tool words take one more step: textotool first finds the class of the leading
// word and then searches the table of that class, because one word can stand for different tools
// in different classes. Nothing is remembered between calls.
struct wordcode {
    const char* word;
    SInt16 code;
};

// Byte 0 of the result is the length, so text beyond 255 characters is cut to fit.
void setstr(StringPtr out, const std::string& s) {
    out[0] = UInt8(std::min<std::size_t>(s.size(), 255));
    std::memcpy(out + 1, s.data(), out[0]);
}

// The word compares as names do with the characters given.
bool sameas(const char* word, const UInt8* s, SInt32 n) {
    // myequalstring takes strings with a length byte, while s is a run of n characters without
    // one, so both sides are built here first.
    Str255 a, b;
    setstr(a, word);
    b[0] = UInt8(std::min<SInt32>(n, 255));
    std::memcpy(b + 1, s, b[0]);
    return myequalstring(a, b) != 0;
}

// The position is the bit number, bold being bit 0 and group bit 7. stylelist indexes by it, so
// the order must not change.
constexpr const char* stylewords[] = {"bold", "italic", "underline", "outline", "shadow", "condense", "extend", "group"};

// Each code occurs once, so a word and its code convert both ways without loss.
constexpr wordcode inks[] = {
    {"ditherCopy", 64}, {"mask", -1},     {"srcCopy", 0},      {"srcOr", 1},         {"srcXor", 2},
    {"srcBic", 3},      {"notSrcCopy", 4}, {"notSrcOr", 5},    {"notSrcXor", 6},     {"notSrcBic", 7},
    {"blend", 32},      {"addPin", 33},   {"addOver", 34},     {"subPin", 35},       {"addMax", 37},
    {"subOver", 38},    {"transparent", 36}, {"addMin", 39},   {"alpha", 256},       {"alphaWhite", 257},
    {"alphaBlack", 258},
};

// Words repeat here (rectangle is 100, 200 and 300) but codes do not, so the table can serve only
// from code to word.
constexpr wordcode partstyles[] = {
    {"rectangle", 100}, {"roundRect", 101}, {"oval", 102}, {"line", 103}, {"polygon", 104}, {"bitmap", 105},
    {"text", 106}, {"arc", 107}, {"group", 108}, {"rectangle", 200}, {"roundRect", 201}, {"polygon", 202},
    {"radioButton", 203}, {"checkBox", 204}, {"bevel", 205}, {"popupMenu", 206}, {"round", 207},
    {"slider", 209}, {"tabs", 210}, {"imageWell", 211}, {"disclosure", 212}, {"scrollBar", 213},
    {"progressBar", 214}, {"indeterminateBar", 215}, {"relevanceBar", 216}, {"littleArrows", 217},
    {"chasingArrows", 218}, {"disclosureTriangle", 219}, {"primaryGroup", 220}, {"secondaryGroup", 221},
    {"popupArrow", 222}, {"placard", 223}, {"windowHeader", 225}, {"listHeader", 226}, {"separator", 228},
    {"dataBrowser", 229}, {"segmented", 230}, {"rectangle", 300}, {"scrolling", 301}, {"list", 302},
    {"scrollingList", 303},
};

// Each code is a single bit, so words combine by or. The order here is the order in which
// liststylenames writes them.
constexpr wordcode listwords[] = {
    {"selOne", 0x80},  {"selExtend", 0x40}, {"selContig", 0x20}, {"selClick", 0x10},
    {"selFlip", 0x04}, {"selFilled", 0x02}, {"selRedraw", 0x100},
};
// Understood when read but not written back. selReset and plain add no bit and clear none:
// "selOne,plain" still gives 0x80.
constexpr wordcode listsynonyms[] = {
    {"onlyOne", 0x80},  {"extendDrag", 0x40}, {"noDisjoint", 0x20}, {"noExtend", 0x10},
    {"useSense", 0x04}, {"noNilHilite", 0x02}, {"draw", 0x100},     {"selReset", 0},
    {"plain", 0},
};

// Tool words by class.
enum toolclass { classnone, classpaint, classdraw, classbutton, classfield, classtext };

// Synonyms share a code. The same word differs between tables: line is 202 here, 304 in
// painttools.
constexpr wordcode drawtools[] = {
    {"text", 200}, {"straight", 201}, {"line", 202}, {"rect", 203}, {"rectangle", 203}, {"roundRect", 204},
    {"oval", 205}, {"poly", 206}, {"polygon", 206}, {"arc", 207}, {"curve", 208},
};
// 310 and 314 have no entry because textotool sets them itself, for the regular polygon and for
// "paint text".
constexpr wordcode painttools[] = {
    {"brush", 300}, {"bucket", 301}, {"eraser", 302}, {"lasso", 303}, {"line", 304}, {"curve", 305},
    {"oval", 306}, {"pencil", 307}, {"poly", 308}, {"polygon", 308}, {"rect", 309}, {"rectangle", 309},
    {"roundRect", 311}, {"select", 312}, {"spray", 313},
};
constexpr wordcode buttontools[] = {
    {"rect", 400}, {"rectangle", 400}, {"poly", 401}, {"polygon", 401}, {"roundRect", 402},
    {"radioButton", 403}, {"checkBox", 404}, {"bevel", 405}, {"popupMenu", 406}, {"popupArrow", 407},
    {"round", 408}, {"slider", 410}, {"tabs", 411}, {"imageWell", 412}, {"disclosure", 413},
    {"scrollBar", 414}, {"progressBar", 415}, {"indeterminateBar", 416}, {"relevanceBar", 417},
    {"littleArrows", 418}, {"chasingArrows", 419}, {"indeterminateRound", 419}, {"disclosureTriangle", 420},
    {"primaryGroup", 421}, {"secondaryGroup", 422}, {"placard", 423}, {"listHeader", 425},
    {"windowHeader", 426}, {"browser", 427}, {"separator", 428}, {"dataBrowser", 429}, {"segmented", 430},
};
constexpr wordcode fieldtools[] = {
    {"rect", 500}, {"rectangle", 500}, {"scroll", 501}, {"list", 502}, {"scrollingList", 503},
};
// Tools named by one word, with no class word before it.
constexpr wordcode lonetools[] = {
    {"browse", 100}, {"universal", 600}, {"pointer", 601}, {"graphic", 604}, {"grc", 604},
};

// Taking the array by reference keeps its length known to the loop. The result points into the
// constant table and is not to be freed; null means no match.
template <std::size_t N>
const wordcode* lookup(const wordcode (&table)[N], const UInt8* s, SInt32 n) {
    for (const wordcode& w : table)
        if (sameas(w.word, s, n)) return &w;
    return nullptr;
}

// Points into the script text without copying it; a null s means that there is no word.
struct atomword {
    const UInt8* s = nullptr;
    SInt32 n = 0;
};

atomword wordat(const atom& a, const UInt8* text) {
    if (atend(a.token) || !text) return {};
    return {text + a.offset, a.length};
}

toolclass classof(const atomword& w) {
    if (!w.s) return classnone;
    if (sameas("paint", w.s, w.n)) return classpaint;
    if (sameas("draw", w.s, w.n)) return classdraw;
    for (const char* c : {"btn", "button", "control", "indicator"})
        if (sameas(c, w.s, w.n)) return classbutton;
    if (sameas("field", w.s, w.n) || sameas("fld", w.s, w.n)) return classfield;
    if (sameas("text", w.s, w.n)) return classtext;
    return classnone;
}

// The word names a tool of any class.
bool anytool(const atomword& w) {
    // s is not tested here as it is in ispoly and isregular, so the caller makes sure that there
    // is a word.
    return lookup(drawtools, w.s, w.n) || lookup(painttools, w.s, w.n) || lookup(buttontools, w.s, w.n) ||
           lookup(fieldtools, w.s, w.n) || lookup(lonetools, w.s, w.n) || sameas("reg", w.s, w.n) ||
           sameas("regular", w.s, w.n);
}

bool ispoly(const atomword& w) { return w.s && (sameas("poly", w.s, w.n) || sameas("polygon", w.s, w.n)); }
bool isregular(const atomword& w) { return w.s && (sameas("reg", w.s, w.n) || sameas("regular", w.s, w.n)); }

} // namespace

void stylelist(UInt16 bits, StringPtr out) {
    if (!bits) return setstr(out, "plain");
    std::string s;
    // For example 0x05 has bits 0 and 2 set and gives "bold,underline".
    for (int i = 0; i < 8; ++i)
        if (bits & (1 << i)) {
            if (!s.empty()) s += ',';
            s += stylewords[i];
        }
    setstr(out, s);
}

SInt16 modetofred(SInt16 code, int patterned, fred* value) {
    // A patterned code is a position in two runs of words: 0 gives shad1, 9 gives shad10, 10 gives
    // gray1 and 14 gives gray5.
    if (patterned) {
        std::string s;
        if (code >= 0 && code <= 9) s = "shad" + std::to_string(code + 1);
        else if (code >= 10 && code <= 14) s = "gray" + std::to_string(code - 9);
        else return errsyntax;
        return charstonewfred(s.data(), UInt32(s.size()), value);
    }
    for (const wordcode& w : inks)
        if (w.code == code) return textonewfred(w.word, value);
    return textonewfred("unknown", value);
}

SInt16 fredtomode(fred* value, int patterned, SInt16 style, SInt16* code) {
    Str255 s;
    if (SInt16 err = fredtostring(value, s)) return err;
    if (patterned) {
        // Both prefixes have four characters. The test also keeps the length s[0] - 4 below from
        // going under zero.
        if (s[0] < 4) return errsyntax;
        const bool gray = sameas("gray", s + 1, 4), shad = sameas("shad", s + 1, 4);
        if (!gray && !shad) return errsyntax;
        Str255 rest;
        rest[0] = UInt8(s[0] - 4);
        std::memcpy(rest + 1, s + 5, rest[0]);
        SInt32 n = 0;
        if (SInt16 err = stringtolong(rest, &n)) return err;
        // The reverse of modetofred: gray3 gives 3 + 9 = 12 and shad10 gives 9. The range tests
        // keep the two runs from overlapping.
        if (gray && n >= 1 && n <= 5) *code = SInt16(n + 9);
        else if (shad && n >= 1 && n <= 10) *code = SInt16(n - 1);
        else return errsyntax;
        return 0;
    }
    const wordcode* w = lookup(inks, s + 1, s[0]);
    // -1 is the code of mask, which is refused unless the style is 105.
    if (!w || (w->code == -1 && style != 105)) return errsyntax;
    *code = w->code;
    return 0;
}

SInt16 spotkindstring(SInt16 cls, StringPtr out) {
    switch (cls) {
    case 0: setstr(out, "graphic"); return 0;
    case 1: setstr(out, "button"); return 0;
    case 2: setstr(out, "field"); return 0;
    default: return errnoproperty;
    }
}

SInt16 spotstylestring(SInt16 code, StringPtr out) {
    // out is written only when a word is found.
    for (const wordcode& w : partstyles)
        if (w.code == code) {
            setstr(out, w.word);
            return 0;
        }
    return errnoproperty;
}

void liststylenames(UInt16 bits, StringPtr out) {
    std::string s;
    // 0x82 gives "selOne,selFilled". Bits without a word in the table are left out.
    for (const wordcode& w : listwords)
        if (bits & w.code) {
            if (!s.empty()) s += ',';
            s += w.word;
        }
    setstr(out, s.empty() ? "selReset" : s);
}

SInt16 getliststyles(Handle text, UInt16* bits) {
    *bits = 0;
    if (!text) return 0;
    const UInt8* p = derefread(text);
    const SInt32 n = SInt32(GetHandleSize(text));
    auto blank = [](UInt8 c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Text that is empty or holds nothing but separators runs through without a word and gives 0.
    for (SInt32 i = 0; i < n;) {
        if (blank(p[i])) {
            ++i;
            continue;
        }
        // e stops one past the word, so e - i is its length. "selOne, draw" adds 0x80 and then
        // 0x100, together 0x180.
        SInt32 e = i;
        while (e < n && !blank(p[e])) ++e;
        const wordcode* w = lookup(listwords, p + i, e - i);
        if (!w) w = lookup(listsynonyms, p + i, e - i);
        if (!w) return errbadliststyle;
        *bits = UInt16(*bits | w->code);
        // A pointer taken from a handle holds only while the block stays where it is, so it is
        // fetched again before the next word.
        p = derefread(text);
        i = e;
    }
    return 0;
}

SInt16 textotool(const atom* atoms, const UInt8* text, SInt32* count, SInt16* tool) {
    const atomword first = wordat(atoms[0], text), second = wordat(atoms[1], text);
    if (!first.s) return errsyntax;
    *count = 1;
    const toolclass cls = classof(first);
    // Serves the classes whose second word is optional. A word of the class gives its tool and
    // uses two atoms. Otherwise the class's own number is taken and the count stays 1, leaving the
    // next word to the caller, unless it names some tool: "button lasso" is an error, "button
    // tool" gives 603.
    auto inclass = [&](const wordcode* w, SInt16 alone) -> SInt16 {
        if (w) {
            *tool = w->code;
            *count = 2;
            return 0;
        }
        if (second.s && anytool(second)) return errsyntax;
        *tool = alone;
        return 0;
    };
    switch (cls) {
    case classpaint:
        // "paint regular polygon" is the form that takes three atoms.
        if (second.s && isregular(second)) {
            if (!ispoly(wordat(atoms[2], text))) return errsyntax;
            *tool = 310;
            *count = 3;
            return 0;
        }
        // text is not in painttools but is in drawtools, so without this case inclass would refuse
        // it as a tool of another class.
        if (second.s && sameas("text", second.s, second.n)) {
            *tool = 314;
            *count = 2;
            return 0;
        }
        return inclass(second.s ? lookup(painttools, second.s, second.n) : nullptr, 606);
    case classdraw: {
        // draw has no number of its own, so one of its tools must follow.
        const wordcode* w = second.s ? lookup(drawtools, second.s, second.n) : nullptr;
        if (!w) return errsyntax;
        *tool = w->code;
        *count = 2;
        return 0;
    }
    case classbutton: return inclass(second.s ? lookup(buttontools, second.s, second.n) : nullptr, 603);
    case classfield: return inclass(second.s ? lookup(fieldtools, second.s, second.n) : nullptr, 602);
    case classtext:
        // "text rect" gives 0 and text alone 605; a different second word is not counted and is
        // left to the caller.
        if (second.s && (sameas("rect", second.s, second.n) || sameas("rectangle", second.s, second.n))) {
            *tool = 0;
            *count = 2;
            return 0;
        }
        *tool = 605;
        return 0;
    case classnone: break;
    }
    if (const wordcode* w = lookup(lonetools, first.s, first.n)) {
        *tool = w->code;
        return 0;
    }
    if (isregular(first)) {
        if (!ispoly(second)) return errsyntax;
        *tool = 310;
        *count = 2;
        return 0;
    }
    // Without a class word the shapes are paint tools: oval alone is 306, and 205 needs "draw
    // oval".
    if (const wordcode* w = lookup(painttools, first.s, first.n)) {
        *tool = w->code;
        return 0;
    }
    return errsyntax;
}
