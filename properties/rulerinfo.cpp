// rulerInfo and the single paragraph keys (leftIndent, spaceBefore ...) of
// styled fields: the text parsed into settings, applied to the chunk of the
// reference or the whole text.
#include "properties/rulerinfo.h"

#include "card/cardwindow.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "properties/heldref.h"
#include "properties/properties.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/tokenizer.h"
#include "shell/project.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace props {
namespace {

// Turns key and value pairs into paragraph settings and applies them to the text of a styled
// field. setrulerinfo checks the target, has lowsetrulerinfo collect the pairs from the statement
// itself or from the text of a value, then finds the target again and applies the result.
// spotfldproc handles a statement about a single key by rewriting it as a rulerinfo statement and
// passing that to setrulerinfo. The settings start out empty and gather one mask bit for each key
// read.
struct keyrow {
    UInt16 token;
    UInt32 mask;
};
// Each token is paired with the bit lowsetrulerinfo sets in the mask. A key added here also needs
// a branch there: a numeric key without its own case falls to the default one and is stored as
// spaceAfter.
constexpr keyrow keys[] = {{tktextalign, rulertextalign},         {tktextdirection, rulertextdirection},
                           {tkborderstyle, rulerborderstyle},     {tkleftindent, rulerleftindent},
                           {tkrightindent, rulerrightindent},     {tkfirstlineindent, rulerfirstlineindent},
                           {tklinespacing, rulerlinespacing},     {tkspacebefore, rulerspacebefore},
                           {tkspaceafter, rulerspaceafter}};

struct wordrow {
    const char* word;
    SInt8 value;
};
// The number for "default" differs between the tables: 0 for alignment but 1 for direction, where
// 0 is leftToRight.
constexpr wordrow aligns[] = {{"left", -2}, {"right", -1}, {"default", 0}, {"center", 1}, {"full", 2}};
constexpr wordrow directions[] = {{"rightToLeft", -1}, {"leftToRight", 0}, {"default", 1}};
constexpr wordrow borders[] = {{"none", 0}, {"thin", 1}, {"dotted", 2}, {"thick", 3}};

// The source text of an atom, less the quotes of a string. A string with its closing quote loses
// two characters, one without it loses just the opening quote, and a lone quote mark is kept as it
// is.
std::string atomtext(const atom& a, const UInt8* text) {
    std::string s(reinterpret_cast<const char*>(text + a.offset), a.length);
    if (a.token == tkstring && s.size() >= 2 && s.front() == '"') s = s.substr(1, s.size() - (s.back() == '"' ? 2 : 1));
    return s;
}

bool same(const std::string& a, const char* b) {
    // Lengths are compared first, so a prefix such as cent does not match center. The casts below
    // matter because tolower is undefined for negative values, which bytes above 127 become where
    // char is signed.
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

template <std::size_t N> bool lookup(const std::string& w, const wordrow (&rows)[N], SInt8* value) {
    for (const wordrow& r : rows)
        if (same(w, r.word)) {
            *value = r.value;
            return true;
        }
    return false;
}

// A number written as data: an optional sign and a number, nothing evaluated.
SInt16 literalnumber(const atom* tokens, const UInt8* text, SInt32* i, double* out) {
    bool negative = false;
    // *i may already stand past the minus when an error is returned; lowsetrulerinfo then drops
    // its own index, so its caller's position does not move.
    if (tokens[*i].token == tkminus) {
        negative = true;
        ++*i;
    }
    const atom& a = tokens[*i];
    if (a.token != tknumber) return errnotnumber;
    const std::string s = atomtext(a, text);
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end) return errnotnumber;
    ++*i;
    *out = negative ? -d : d;
    return 0;
}

// A line spacing (less the one line it adds to) in 16.16 fixed point with
// its fraction: never below 0, and at most the largest value the field
// holds, so that a large spacing cannot wrap to a negative one.
Fixed spacingfixed(double d) {
    constexpr double most = double(0x7FFFFFFF) / 65536.0;
    // The caller has already taken off the 1: lineSpacing 2.5 arrives as 1.5 and gives 98304,
    // while a spacing of 1 or less gives 0.
    if (!(d > 0)) return 0; // not a number too
    if (d >= most) return Fixed(0x7FFFFFFF);
    return Fixed(std::lround(d * 65536.0));
}

// A whole number of points in 16.16 fixed point, limited to -32768..32767;
// not a number is 0.
Fixed wholefixed(double d) {
    if (std::isnan(d)) return 0;
    double t = std::trunc(d);
    t = std::clamp(t, -32768.0, 32767.0);
    // The shift is done unsigned so that a negative value keeps its bit pattern: -3.5 is cut to -3
    // and becomes 0xFFFD0000, 12.7 becomes 0x000C0000.
    return Fixed(UInt32(SInt32(t)) << 16);
}

} // namespace

SInt16 lowsetrulerinfo(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* index,
                       rulersettings* settings, SInt16 form) {
    const UInt16 end = form == 0 ? tkendofline : tkendoftext;
    SInt32 i = *index;
    // Work goes on in a copy, and *index and *settings are written after the last pair, so an
    // error part way leaves them as they were. A key given twice keeps its last value.
    rulersettings r = *settings;
    for (;;) {
        if (form == 1)
            while (tokens[i].token == tkendofline) ++i;
        if (tokens[i].token == end) break;
        const UInt16 key = tokens[i].token;
        const keyrow* row = std::find_if(std::begin(keys), std::end(keys), [&](const keyrow& k) { return k.token == key; });
        if (row == std::end(keys)) return errsyntax;
        ++i;
        if (tokens[i].token == tkequal) ++i;
        if (tokens[i].token == end || tokens[i].token == tkendofline) return errsyntax;
        if (key == tktextalign || key == tktextdirection || key == tkborderstyle) {
            std::string w = atomtext(tokens[i], text);
            SInt32 used = 1;
            SInt8 v = 0;
            auto find = [&](const std::string& s) {
                return key == tktextalign ? lookup(s, aligns, &v)
                       : key == tktextdirection ? lookup(s, directions, &v)
                                                : lookup(s, borders, &v);
            };
            // The bare word is tried before anything is evaluated, so center works unquoted and a
            // variable of that name is not looked up.
            bool found = find(w);
            if (!found && form == 0) {
                // An expression whose text is the word; one that cannot be
                // worked out names no word of the list.
                fred value{};
                if (expression(h, tokens + i, text, vars, &used, &value) != 0) return errsyntax;
                Handle t{};
                const SInt16 err = fredtonewh(&value, &t);
                disposfred(&value);
                if (err) return err;
                w.assign(reinterpret_cast<const char*>(derefread(t)), std::size_t(GetHandleSize(t)));
                DisposeHandle(t);
                found = find(w);
            }
            if (!found) return errsyntax;
            i += used;
            if (key == tktextalign) r.format.alignment = v;
            else if (key == tktextdirection) r.format.direction = v;
            else r.format.border = UInt8(v);
        } else {
            double d = 0;
            if (form == 0) {
                fred value{};
                SInt32 used = 0;
                if (SInt16 err = factor(h, tokens + i, text, vars, &used, &value)) return err;
                const SInt16 err = fredtodouble(&value, &d);
                disposfred(&value);
                if (err) return err;
                i += used;
            } else if (SInt16 err = literalnumber(tokens, text, &i, &d)) {
                return err;
            }
            Fixed f = 0;
            if (key == tklinespacing) f = spacingfixed(d - 1.0);
            else f = wholefixed(d);
            switch (key) {
            case tkleftindent: r.format.leftIndent = f; break;
            case tkrightindent: r.format.rightIndent = f; break;
            case tkfirstlineindent: r.format.firstLineIndent = f; break;
            case tklinespacing: r.format.lineSpacing = f; break;
            case tkspacebefore: r.format.spaceBefore = f; break;
            default: r.format.spaceAfter = f; break;
            }
            if (key != tklinespacing) {
                // The test is on the stored number, not the written one: leftIndent 0.4 is cut to
                // 0 and clears the bit. lineSpacing has no part in nonzero.
                if (f) r.nonzero |= row->mask;
                else r.nonzero &= ~row->mask;
            }
        }
        r.mask |= row->mask;
        // In text form a line holds one pair, so anything after the value is an error; in a
        // statement the next key may follow at once.
        if (form == 1 && tokens[i].token != tkendofline && tokens[i].token != end) return errsyntax;
    }
    *index = i;
    *settings = r;
    return 0;
}

SInt16 setrulerinfo(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    SInt32 at = 0;
    {
        // This scope ends before the value is evaluated, so the reference used for the checks is
        // not kept meanwhile, and a wrong target is reported before the value is worked out.
        heldref held;
        if (SInt16 err = dofront(h, tokens, text, vars, &at, &held.ref, 1)) return err;
        held.held = true;
        spot s{};
        const objread& ref = held.ref;
        if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist))
            return errnopart;
        s = loadentry<spot>(ref.partlist, ref.partindex);
        if (s.cls != classfield || (s.style != 300 && s.style != 301)) return errwrongfieldstyle;
        if (!allowsobjects(&s)) return errnotapplicable;
    }
    rulersettings settings{};
    {
        heldvalue value;
        SInt32 used = 0;
        if (SInt16 err = anyfact(h, tokens + at, text, vars, &used, &value.value)) return err;
        // Words left over after one value mean that the pairs stand in the statement itself, and
        // parsing starts again at the first of them. Otherwise the value's text is the list, one
        // pair to a line.
        if (tokens[at + used].token != tkendofline) {
            SInt32 i = at;
            if (SInt16 err = lowsetrulerinfo(h, tokens, text, vars, &i, &settings, 0)) return err;
        } else {
            Handle atoms{};
            if (SInt16 err = tokenizefred(&value.value, &atoms)) return err;
            HandleGuard ag(atoms);
            Handle t{};
            if (SInt16 err = fredtonewh(&value.value, &t)) return err;
            HandleGuard tg(t);
            SInt32 i = 0;
            if (SInt16 err = lowsetrulerinfo(h, derefas<atom>(atoms), derefread(t), vars, &i, &settings, 1)) return err;
        }
    }
    heldref held;
    if (SInt16 err = dofront(h, tokens, text, vars, &at, &held.ref, 1)) return err;
    held.held = true;
    objread& ref = held.ref;
    if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist))
        return errnopart;
    // The rectangle is taken before the settings are applied, so that the redraw below covers the
    // old place as well as the new.
    Rect before{};
    calcspot(ref.partlist, ref.partindex, &before);
    if (SInt16 err = ApplyRulerInfoToRead(&ref, &settings)) return err;
    if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
    const spot s = loadentry<spot>(ref.partlist, ref.partindex);
    if (showsref(ref) && spotshown(s)) {
        Rect after{}, both{};
        calcspot(ref.partlist, ref.partindex, &after);
        UnionRect(&before, &after, &both);
        invalspot(ref.partlist, ref.partindex);
        drawedit(&ref.location, &both);
    }
    return 0;
}

// For example, "the leftIndent of word 1 to 3 of field 2 to 10" is rebuilt as "the rulerinfo of
// word 1 to 3 of field 2 to leftIndent=10" and tokenized afresh.
SInt16 spotfldproc(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word) {
    SInt32 i = tokens[0].token == tkthe ? 1 : 0;
    const atom& property = tokens[i];
    ++i;
    if (tokens[i].token != tkof) return errnoof;
    std::string statement = "the rulerinfo ";
    bool chunk = false;
    for (;; ++i) {
        const atom& a = tokens[i];
        if (atend(a.token)) return errnoto;
        statement.append(reinterpret_cast<const char*>(text + a.offset), a.length);
        statement += ' ';
        // After a chunk word the next "of" or "to" belongs to the chunk, so the first "to" in
        // "word 1 to 3" does not end the target. In "word 1 of field 2" the "of" uses up the flag,
        // and the next "to" is the statement's own.
        if (a.token >= tkfirstchunk && a.token <= tklastchunk) {
            chunk = true;
        } else if (a.token == tkof || a.token == tkto) {
            if (chunk) chunk = false;
            else if (a.token == tkto) break;
        }
    }
    ++i;
    statement.append(reinterpret_cast<const char*>(text + property.offset), property.length);
    statement += "=";
    for (; !atend(tokens[i].token); ++i) {
        statement.append(reinterpret_cast<const char*>(text + tokens[i].offset), tokens[i].length);
        statement += ' ';
    }
    Handle t{};
    if (PtrToHand(statement.data(), &t, Size(statement.size())) != noErr) return errnomemory;
    HandleGuard tg(t);
    Handle atoms{};
    if (SInt16 err = tokenize(t, &atoms)) return err;
    HandleGuard ag(atoms);
    (void)word;
    // Atom offsets count from the start of the text they were read from, so the new atoms must go
    // with the text in t, not with the text passed in.
    return setrulerinfo(h, derefas<atom>(atoms), derefread(t), vars, tkrulerinfo);
}

} // namespace props
