// The expression evaluator. An expression is read in one flat pass: every
// operand is evaluated, left to right, onto the expression stack with the
// operator before it; then the operators are applied by binding level.
#include "script/eval.h"

#include "commands/sysfun.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/numformat.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "properties/properties.h"
#include "script/chunks.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/path.h"
#include "script/prefvalues.h"
#include "script/send.h"
#include "script/textsearch.h"
#include "script/tokenizer.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "state/mainglobals.h"
#include "storage/recfields.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int maxdepth = exprstackentries - 1;  // the last entry index
constexpr int maxoperators = exprstackentries / 2;
constexpr double equaltolerance = 1e-13;
constexpr int editortrailer = 24;

inline bool isoperator(UInt16 t) { return t >= tkminus && t <= tkends; }
inline bool isproperty(UInt16 t) { return t >= tkfirstproperty && t <= tklastproperty; }
inline bool isfunction(UInt16 t) { return t >= tkfirstfunction && t <= tklastfunction; }
inline bool isnameform(UInt16 t) { return t >= tkfirstnameform && t <= tklastnameform; }
// A token that begins an operand of its own and can end none: a literal, a
// variable, "the", a chunk word or the first word of an object.
inline bool beginsoperand(UInt16 t) {
    switch (t) {
    case tkstring:
    case tknumber:
    case tkvariable:
    case tkthe:
    case tkwindow:
    case tkcard:
    case tkbackground:
    case tkbutton:
    case tkfield:
    case tkpart:
    case tkgraphic:
    case tkmenu:
    case tkproject:
    case tkme:
    case tkthis:
    case tkobject: return true;
    default: return ischunkword(t);
    }
}
inline bool isfieldword(const atom* a) {
    return a[0].token == tkfield || ((a[0].token == tkcard || a[0].token == tkbackground) && a[1].token == tkfield);
}

exprentry* stackentry(int index) { return reinterpret_cast<exprentry*>(interp().stacks.exprstack) + index; }

// Binding level of an operator: higher binds tighter.
int bindinglevel(UInt16 op) {
    switch (op) {
    case tkpower: return 8;
    case tkmult:
    case tkdivide:
    case tkdiv:
    case tkmod: return 7;
    case tkplus:
    case tkminus: return 6;
    case tkconcat:
    case tkcatspace: return 5;
    case tklessthan:
    case tkgreaterthan:
    case tklessequal:
    case tkgreaterequal:
    case tkcontains:
    case tkisnotin:
    case tkisin:
    case tkstarts:
    case tkends: return 4;
    case tkequal:
    case tknotequal: return 3;
    case tkiswithin:
    case tknotwithin: return 2;
    case tkand: return 1;
    default: return 0;
    }
}

// Makes a value an owned temporary. Only a text in a handle needs a copy;
// any other format drops the handle it may carry as a spare buffer.
SInt16 ownvalue(fred* f) {
    if (f->kind == fredowned) return 0;
    if (f->format != fredhand) {
        f->text = Handle();
        f->link = Handle();
        f->kind = fredowned;
        return 0;
    }
    return copyfred(f);
}

// The text of a value in text form: its address and length.
struct textview {
    const UInt8* chars;
    SInt32 length;
};
textview textof(fred* f) {
    if (f->format == fredstring) return {f->str + 1, f->str[0]};
    Size size = 0;
    const UInt8* t = derefsize(f->text, &size);
    return {t, SInt32(size)};
}

// Turns a value into text in place under the number format.
textview astext(fred* f) {
    if (f->format != fredhand && f->format != fredstring) formatfred(f, fredstring);
    return textof(f);
}

bool emptytext(const fred* f) {
    if (f->format == fredstring) return f->str[0] == 0;
    if (f->format == fredhand) {
        Size size = 0;
        derefreadsize(f->text, &size);
        return size == 0;
    }
    return false;
}

// The number an integer or double value holds; false for any other format.
inline bool heldnumber(const fred* f, double* out) {
    if (f->format == freddouble) {
        *out = f->dbl;
        return true;
    }
    if (f->format == fredlong) {
        *out = f->integer;
        return true;
    }
    return false;
}

// Reads a value as a double without changing it; false when it is no number.
bool asdouble(const fred* f, double* out) {
    fred probe = *f;
    return fredtodouble(&probe, out) == 0;
}

// roundresult for a result with a fractional part.
[[gnu::noinline]] double roundfraction(double x) {
    char buffer[400];
    auto printed = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 15);
    if (printed.ec != std::errc()) return x;
    double back = x;
    std::from_chars(buffer, printed.ptr, back);
    return back;
}

// Rounds a result with a fractional part to 15 decimal places, as printing
// it with 15 decimals and reading it back does.
inline double roundresult(double x) {
    // Every double of magnitude 2^52 or more is an integer; so are the
    // smaller ones that survive a trip through a 64-bit integer. Infinities
    // and NaNs fail the first test and come back as they are.
    if (!(std::fabs(x) < 4503599627370496.0) || double(static_cast<std::int64_t>(x)) == x) return x;
    return roundfraction(x);
}

// L & R, or L && R, R given as its text: the result replaces L. A join
// makes a text handle; a short one is kept inline, marked as that handle.
SInt16 jointext(fred* left, textview r, bool space) {
    textview l = astext(left);
    SInt32 total = l.length + r.length + (space ? 1 : 0);
    if (left->format == fredstring && total <= fredinlinemax) {
        UInt8* s = left->str;
        if (space) s[++s[0]] = ' ';
        std::memcpy(s + 1 + s[0], r.chars, std::size_t(r.length));
        s[0] = UInt8(total);
        left->integer = fredinlinehand;
        return 0;
    }
    if (left->format == fredstring) formatfred(left, fredhand);
    if (!left->text) return errnomemory;
    SInt32 old = SInt32(GetHandleSize(left->text));
    // The right text lies in another handle, which never moves here.
    if (!resizecheckedhandle(left->text, total)) return errnomemory;
    UInt8* out = deref(left->text) + old;
    if (space) *out++ = ' ';
    if (r.length) std::memcpy(out, r.chars, std::size_t(r.length));
    return 0;
}

// L & R, or L && R: the result replaces L.
SInt16 concatenate(fred* left, fred* right, bool space) {
    if (right->format == fredlong || right->format == freddouble) {
        // A number's text goes straight after a short left text.
        astext(left);
        UInt8* s = left->str;
        const int at = left->format == fredstring ? s[0] + (space ? 1 : 0) : fredinlinemax + 1;
        if (at <= fredinlinemax) {
            const int length = numbertochars(right, s + 1 + at, fredinlinemax - at);
            if (length >= 0) {
                if (space) s[at] = ' ';
                s[0] = UInt8(at + length);
                left->integer = fredinlinehand;
                return 0;
            }
        }
    }
    return jointext(left, astext(right), space);
}

// "<", ">", "<=", ">=": numeric when both sides are numbers, else textual.
SInt16 compare(fred* left, UInt16 op, fred* right) {
    int order;
    double a, b;
    if (!emptytext(left) && !emptytext(right) && asdouble(left, &a) && asdouble(right, &b)) {
        order = a < b ? -1 : a > b ? 1 : 0;
    } else {
        Str255 l, r;
        fredtostring(left, l);
        fredtostring(right, r);
        order = mainglobals.intlcompare ? CompareString(l, r) : RelString(l, r, false, true);
    }
    bool result = false;
    switch (op) {
    case tklessthan: result = order < 0; break;
    case tkgreaterthan: result = order > 0; break;
    case tklessequal: result = order <= 0; break;
    default: result = order >= 0; break;
    }
    booltofred(result, left);
    return 0;
}

bool contains(fred* text, fred* pattern) {
    textview p = astext(pattern);
    textview t = astext(text);
    return stringoff(t.chars, t.length, p.chars, p.length) > 0;
}

bool startsorends(fred* left, fred* right, bool ends) {
    textview r = astext(right);
    textview l = astext(left);
    if (r.length == 0) return l.length == 0;
    if (r.length > l.length) return false;
    const UInt8* at = ends ? l.chars + (l.length - r.length) : l.chars;
    return equalchars(at, r.chars, r.length) != 0;
}

// Reads count integers from a value's text, commas read as spaces.
bool readintegers(fred* f, SInt16* out, int count) {
    Str255 s;
    fredtostring(f, s);
    char text[256];
    for (int i = 0; i < s[0]; ++i) text[i] = s[i + 1] == ',' ? ' ' : char(s[i + 1]);
    text[s[0]] = 0;
    SInt32 v[4] = {};
    int read = count == 2 ? Sscanf(text, "%ld %ld", &v[0], &v[1]) : Sscanf(text, "%ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3]);
    if (read != count) return false;
    for (int i = 0; i < count; ++i) out[i] = SInt16(v[i]);
    return true;
}

SInt16 within(fred* left, fred* right, bool negate) {
    SInt16 point[2], rect[4];
    if (!readintegers(left, point, 2) || !readintegers(right, rect, 4)) return errnotpoint;
    SInt16 h = point[0], v = point[1];
    bool inside = rect[0] <= h && h < rect[2] && rect[1] <= v && v < rect[3];
    booltofred(inside != negate, left);
    return 0;
}

// The value of a number literal: its cached double, else its text converted
// once and cached in the atom (a literal that does not convert stays text).
SInt16 numberliteral(atom* a, const UInt8* text, fred* value) {
    if (a->link == 0) return doubletonewfred(a->number, value);
    if (SInt16 err = atomtonewfred(a, text, value)) return err;
    double x;
    fred probe = *value;
    if (fredtodouble(&probe, &x) == 0) {
        disposfred(value);
        a->number = x;
        a->link = 0;
        return doubletonewfred(x, value);
    }
    return 0;
}

// Tokenizes a reference text (a level's name, the target) and evaluates it
// as a field's text.
SInt16 referencetext(hier* h, Handle reference, Handle vars, fred* value) {
    Handle copy;
    if (SInt16 err = handtonewh(reference, &copy)) return err;
    Handle atoms;
    SInt16 err = tokenize(copy, &atoms);
    if (!err) {
        SInt32 used = 0;
        err = sourceobject(h, derefas<atom>(atoms), deref(copy), vars, &used, value);
    }
    if (atoms) DisposeHandle(atoms);
    DisposeHandle(copy);
    return err;
}

// The message box's text as a new owned value.
SInt16 messagebox(fred* value) { return handtonewfred(mainglobals.msgtext, value); }

// The selected text of the open field; empty while no field is open.
SInt16 selection(fred* value) {
    if (mainglobals.fieldidx < 0 || !mainglobals.fieldwe)
        return stringtonewfred(reinterpret_cast<const unsigned char*>("\0"), value);
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, mainglobals.fieldwe);
    Size size = 0;
    const UInt8* text = derefsize(WEGetText(mainglobals.fieldwe), &size);
    start = std::clamp<SInt32>(start, 0, SInt32(size));
    end = std::clamp<SInt32>(end, start, SInt32(size));
    return charstonewfred(text ? text + start : nullptr, UInt32(end - start), value);
}

// The shared project's script less its editor trailer.
SInt16 sharedscript(fred* value) {
    if (!mainglobals.shareproj) return errsyntax;
    Handle script = recordscript(mainglobals.sharehead);
    const UInt8* t = deref(script);
    SInt32 size = t ? SInt32(GetHandleSize(script)) - editortrailer : 0;
    return charstonewfred(t, UInt32(size > 0 ? size : 0), value);
}

// A function call sent "via" an object; the call's tokens end at via.
[[gnu::noinline]] SInt16 callvia(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(h, tokens + *count + 1, text, vars, &used, &ref)) return err;
    *count += 1 + used;
    UInt32 windstamp = ref.location.windstamp, cardstamp = ref.location.cardstamp;
    SInt32 cardpos = ref.location.cardpos;
    SInt16 err = loweval(tokens, text, vars, value, &ref);
    safewriteobj(&ref, windstamp, cardstamp, cardpos);
    return err;
}

// The number of atoms of a call's name and its parenthesised arguments, or
// 0 when the parenthesis is not closed on the line. The opening parenthesis
// keeps the count in its link once found: the tokenizer leaves it -1, nothing
// else sets it, and the atoms of a script never change.
SInt32 callextent(atom* tokens) {
    atom& open = tokens[1];
    if (open.link > 0) return open.link;
    int nesting = 0;
    for (SInt32 i = 1;; ++i) {
        UInt16 t = tokens[i].token;
        if (atend(t)) return 0;
        if (t == tkleftparen) ++nesting;
        if (t == tkrightparen && --nesting == 0) {
            open.link = i + 1;
            return i + 1;
        }
    }
}

// A function call written with parentheses, optionally sent "via" an object.
SInt16 functioncall(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const SInt32 extent = callextent(tokens);
    if (extent == 0) return errbadparen;
    *count = extent;
    if (tokens[*count].token != tkvia) return sendmes(h, tokens, text, vars, value, sendvia);
    return callvia(h, tokens, text, vars, count, value);
}

// The forms that begin with "the".
bool thefactor(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value, SInt16* err) {
    const atom* t = tokens;
    UInt16 t1 = t[1].token, t2 = t[2].token;
    if (t1 == tkmessage) {
        *count = (t2 == tkbox || t2 == tkwindow) ? 3 : 2;
        *err = messagebox(value);
        return true;
    }
    if (t1 == tkselection) {
        *count = 2;
        *err = selection(value);
        return true;
    }
    if ((t1 == tkunknown || t1 == tkvariable) && t2 == tkof) {
        *err = userprop(h, tokens, text, vars, count, value);
        return true;
    }
    if (isproperty(t1)) {
        *err = property(h, tokens, text, vars, count, value);
        return true;
    }
    if (isfunction(t1) || t1 == tkcontrolkey) {
        *err = sysfun(h, tokens, text, vars, count, value);
        return true;
    }
    if (isnameform(t1)) {
        if (t2 == tkdate || t2 == tktime) {
            *err = sysfun(h, tokens, text, vars, count, value);
            return true;
        }
        if (t2 == tkname || t2 == tkid) {
            *err = property(h, tokens, text, vars, count, value);
            return true;
        }
    }
    if (t1 == tksharedscript) {
        *count = 2;
        *err = sharedscript(value);
        return true;
    }
    if (isordinal(t1) && (ischunkword(t2) || isfieldword(tokens + 2))) {
        SInt32 used = 0;
        *err = ischunkword(t2) ? sourcechunk(h, tokens + 1, text, vars, &used, value)
                           : sourceobject(h, tokens + 1, text, vars, &used, value);
        *count = used + 1;
        return true;
    }
    return false;
}

// Releases the values of entries [from, to] and restores the depth.
void unwind(int from, int to, int depth) {
    for (int i = from; i <= to; ++i) disposfred(&stackentry(i)->value);
    interp().stacks.exprdepth = SInt16(depth);
}

} // namespace

bool isfieldcont(const atom* tokens) { return isfieldword(tokens); }

namespace {
OSErr otherfactor(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
}

OSErr factor(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // The commonest operands first, each told by its first token alone.
    *count = 1;
    const UInt16 t0 = tokens[0].token;
    if (t0 == tkvariable) return fastfindvars(tokens, text, vars, value);
    if (t0 >= tkfirstconstant && t0 <= tklastconstant) return constant(tokens, count, value);
    if (t0 == tkstring) return quotetonewfred(tokens, text, value);
    if (t0 == tknumber) return numberliteral(tokens, text, value);
    // A call of a handler written with parentheses: a word no branch of
    // otherfactor takes before the call.
    if (t0 == tkunknown && tokens[1].token == tkleftparen) return functioncall(h, tokens, text, vars, count, value);
    if (ischunkword(t0)) {
        SInt16 err = 0;
        if (variablechunk(tokens, text, vars, count, value, &err)) return err;
    }
    return otherfactor(h, tokens, text, vars, count, value);
}

namespace {

// The operands that take more than their first token to tell.
[[gnu::noinline]] OSErr otherfactor(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count,
                                    fred* value) {
    const UInt16 t0 = tokens[0].token;
    const UInt16 t1 = tokens[1].token;
    // A call of a handler written with parentheses: a word no branch below
    // takes before the call.
    if (t0 == tkunknown && t1 == tkleftparen) return functioncall(h, tokens, text, vars, count, value);
    if (t0 == tkminus || t0 == tknot) {
        // A chain of signs recurses once per sign.
        if (nostack(exprstackneeded)) return errstack;
        fred operand{};
        SInt32 used = 0;
        if (SInt16 err = factor(h, tokens + 1, text, vars, &used, &operand)) return err;
        *count = 1 + used;
        SInt16 err;
        if (t0 == tkminus) {
            double x = 0;
            err = fredtodouble(&operand, &x);
            if (!err) {
                disposfred(&operand);
                return doubletonewfred(-x, value);
            }
        } else {
            UInt16 b = 0;
            err = fredtobool(&operand, &b);
            if (!err) {
                disposfred(&operand);
                return booltonewfred(!b, value);
            }
        }
        disposfred(&operand);
        return err;
    }
    if (t0 == tkthere && t1 == tkequal) {
        SInt32 at = 2;
        bool negate = tokens[at].token == tknot;
        if (negate) ++at;
        if (tokens[at].token == tka) ++at;
        objread ref{};
        SInt32 used = 0;
        const SInt16 err = readobj(h, tokens + at, text, vars, &used, &ref);
        // A record that cannot be read is no answer: the object may be there.
        if (recordunreadable(err)) return err;
        const bool exists = err == 0;
        if (exists) writeobj(&ref);
        *count = at + used;
        return booltonewfred(exists != negate, value);
    }
    if (t0 == tkleftparen) {
        SInt32 used = 0;
        if (SInt16 err = expression(h, tokens + 1, text, vars, &used, value)) return err;
        if (tokens[1 + used].token != tkrightparen) {
            disposfred(value);
            return errnoclose;
        }
        *count = used + 2;
        return 0;
    }
    if (ischunkword(t0) || (isordinal(t0) && ischunkword(t1))) return sourcechunk(h, tokens, text, vars, count, value);
    if (isfieldword(tokens) || (isordinal(t0) && isfieldword(tokens + 1)))
        return sourceobject(h, tokens, text, vars, count, value);
    if (t0 == tkmessage) {
        if (t1 == tkbox || t1 == tkwindow) *count = 2;
        return messagebox(value);
    }
    if (t0 == tkselection) return selection(value);
    if (t0 == tkthe) {
        SInt16 err = 0;
        if (thefactor(h, tokens, text, vars, count, value, &err)) return err;
    }
    if (t1 == tkof && isproperty(t0)) return property(h, tokens, text, vars, count, value);
    if (t1 == tkof && isfunction(t0)) return sysfun(h, tokens, text, vars, count, value);
    if (isnameform(t0) && (t1 == tkname || t1 == tkid)) return property(h, tokens, text, vars, count, value);
    if (t1 == tkleftparen) return functioncall(h, tokens, text, vars, count, value);
    // A global, window, part or text word written alone goes to its getter,
    // which wants "the" or "of"; the other property words alone stay words
    // (the values of setters: left, rectangle, default).
    if (isproperty(t0) && needsobjectorthe(t0)) return property(h, tokens, text, vars, count, value);
    if (t0 == tkme && h && h->kind == hierpart) return referencetext(h, h->name, vars, value);
    if (t0 == tktarget) {
        if (referencetext(h, interp().messages.mehand, vars, value) == 0) return 0;
        return handtonewfred(interp().messages.mehand, value);
    }
    // A function word followed at once by another operand, or by a word
    // that only its own arguments begin with, is a call that lacks its "of"
    // or "(": the function refuses the form. Alone, or before an operator, it
    // stays a word (the options of describe).
    if (isfunction(t0) && (beginsoperand(t1) || beginsarguments(t0, t1)))
        return sysfun(h, tokens, text, vars, count, value);
    if (!vars) return 0;
    varentry e;
    if (SInt16 err = findvars(tokens, text, vars, &e)) return err;
    *value = *derefas<fred>(e.value);
    return 0;
}

} // namespace

OSErr anyfact(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // A property word alone is a word here too: a key or a value word.
    const UInt16 next = tokens[1].token;
    const bool alone = isproperty(tokens[0].token) && next != tkof && next != tkleftparen;
    SInt16 err = alone ? SInt16(errnovariable) : factor(h, tokens, text, vars, count, value);
    if (err != errnovariable) return err;
    *count = 1;
    return atomtonewfred(tokens, text, value);
}

OSErr keywordexpression(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const UInt16 next = tokens[1].token;
    if (isproperty(tokens[0].token) && (atend(next) || next == tkcomma || next == tkrightparen)) {
        *count = 1;
        return atomtonewfred(tokens, text, value);
    }
    return expression(h, tokens, text, vars, count, value);
}

namespace {
OSErr operatorchain(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value,
                    const fred& first, SInt32 at);
}

namespace {

// The number a one-token operand holds, read without a copy: a number
// literal already converted, or a variable holding a number. False for any
// other operand, which the caller then reads the general way.
[[gnu::always_inline]] inline bool heldoperand(const atom* a, const UInt8* text, Handle vars, double* out) {
    if (a->token == tknumber && a->link == 0) {
        *out = a->number;
        return true;
    }
    if (a->token != tkvariable) return false;
    const fred* f = heldfred(findvalue(a, text, vars));
    return f && heldnumber(f, out);
}

// "a + b", "a - b", "a * b" or "a / b" as the whole expression, where the
// operator chain could not meet the nesting limit reading it.
bool twooperands(const atom* tokens) {
    const UInt16 op = tokens[1].token;
    return (op == tkplus || op == tkminus || op == tkmult || op == tkdivide) && atend(tokens[3].token) &&
           interp().stacks.exprdepth + 4 <= maxdepth;
}

// a op b for the operators of twooperands, rounded as the operator chain
// rounds its results.
[[gnu::always_inline]] inline double applytwo(UInt16 op, double a, double b) {
    double r;
    switch (op) {
    case tkplus: r = a + b; break;
    case tkminus: r = a - b; break;
    case tkmult: r = a * b; break;
    default: r = a / b; break;
    }
    return roundresult(r);
}

// An expression of twooperands, its first operand read into left and both
// operands holding numbers: applied as the operator chain would apply it
// (the result into left), without its expression stack. False, left as it
// was, for any other.
bool twonumbers(const atom* tokens, const UInt8* text, Handle vars, fred* left) {
    double a, b;
    if (!twooperands(tokens) || !heldnumber(left, &a) || !heldoperand(&tokens[2], text, vars, &b)) return false;
    doubletofred(applytwo(tokens[1].token, a, b), left);
    return true;
}

// The same when the first operand is a variable: the value twonumbers makes
// of the copy factor reads, made from the variable's own fred where it lies.
// False, value untouched, when the expression is any other.
[[gnu::always_inline]] inline bool variabletwonumbers(const atom* tokens, const UInt8* text, Handle vars, fred* value) {
    if (!twooperands(tokens)) return false;
    const fred* own = heldfred(findvalue(tokens, text, vars));
    double a, b;
    if (!own || !heldnumber(own, &a) || !heldoperand(&tokens[2], text, vars, &b)) return false;
    *value = *own;
    value->text = Handle();
    value->link = Handle();
    value->kind = fredowned;
    doubletofred(applytwo(tokens[1].token, a, b), value);
    return true;
}

UInt16 readoperator(const atom* tokens, SInt32* width);

inline bool isjoin(UInt16 t) { return t == tkconcat || t == tkcatspace; }

// True when the rest of an expression, from at on, is "& x" and "&& x"
// only, every x one token that factor reads alone (a variable, a literal or
// a constant), and the operator chain could not meet the nesting limit
// reading them.
bool joinsonly(const atom* tokens, SInt32 at) {
    int pairs = 0;
    for (; isjoin(tokens[at].token); at += 2, ++pairs) {
        const UInt16 t = tokens[at + 1].token;
        if (t != tkvariable && t != tkstring && t != tknumber && !(t >= tkfirstconstant && t <= tklastconstant))
            return false;
    }
    return pairs > 0 && !isoperator(tokens[at].token) && interp().stacks.exprdepth + 2 * pairs + 4 <= maxdepth;
}

// Applies the joins that joinsonly found to left, the first operand, as the
// operator chain applies them, the operands read as it reads them; but an
// operand's text is read where it lies (operandtext) instead of being made
// a value first. An error of joining waits until every operand is read, as
// it does in the chain. On an error left is released.
SInt16 joins(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* at, fred* left) {
    SInt16 failed = 0;
    UInt8 room[operandroom];
    for (; isjoin(tokens[*at].token); *at += 2) {
        const bool space = tokens[*at].token == tkcatspace;
        atom* a = tokens + *at + 1;
        operandchars chars;
        if (operandtext(a, text, vars, room, &chars)) {
            if (!failed) failed = jointext(left, {chars.chars, chars.length}, space);
            continue;
        }
        // The operands operandtext leaves: read as the chain reads them,
        // which gives their errors.
        fred right{};
        SInt32 used = 0;
        SInt16 err = factor(h, a, text, vars, &used, &right);
        if (!err) err = ownvalue(&right);
        if (err) {
            disposfred(&right);
            disposfred(left);
            return err;
        }
        if (!failed) failed = concatenate(left, &right, space);
        disposfred(&right);
    }
    if (failed) disposfred(left);
    return failed;
}

// "s is empty", "s <> t": an equality test of one operand against another,
// the whole expression, whose first operand is a variable's text in a handle.
// The test reads that text where it is instead of copying it (as operands of
// operator chains are), so that "repeat until s is empty" costs nothing per
// byte of s. Answers false, having done nothing, for any other shape.
bool comparestext(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 used, fred* first, SInt32* count,
                  fred* value, SInt16* err);

} // namespace

bool operandtext(const atom* a, const UInt8* text, Handle vars, UInt8* room, operandchars* out) {
    out->holder = Handle();
    const UInt16 t = a->token;
    if (t == tkstring) {
        const UInt8* chars = nullptr;
        const SInt32 length = atomchars(a, text, &chars);
        if (length < 2 || chars[length - 1] != '"') return false;
        *out = {chars + 1, length - 2, Handle()};
        return true;
    }
    if (t >= tkfirstconstant && t <= tklastconstant) {
        static const char* const states[] = {"true", "false", "up", "down"};
        if (const unsigned char* p = constanttext(SInt16(t))) {
            *out = {p + 1, p[0], Handle()};
        } else {
            const char* word = states[t - tktrue];
            *out = {reinterpret_cast<const UInt8*>(word), SInt32(std::strlen(word)), Handle()};
        }
        return true;
    }
    if (t == tknumber) {
        if (a->link != 0) return false;
        fred number{};
        number.format = freddouble;
        number.dbl = a->number;
        out->chars = room;
        out->length = numbertochars(&number, room, operandroom);
        return out->length >= 0;
    }
    if (t != tkvariable) return false;
    out->holder = findvalue(a, text, vars);
    const fred* f = heldfred(out->holder);
    if (!f) return false;
    switch (f->format) {
    case fredhand: {
        Size size = 0;
        const UInt8* chars = derefreadsize(f->text, &size);
        out->chars = chars ? chars : reinterpret_cast<const UInt8*>("");
        out->length = SInt32(size);
        return true;
    }
    case fredstring:
        out->chars = f->str + 1;
        out->length = f->str[0];
        return true;
    case fredbool:
        out->chars = reinterpret_cast<const UInt8*>(f->integer ? "true" : "false");
        out->length = f->integer ? 4 : 5;
        return true;
    case fredfool:
        out->chars = reinterpret_cast<const UInt8*>(f->integer ? "down" : "up");
        out->length = f->integer ? 4 : 2;
        return true;
    case fredlong:
    case freddouble:
        out->chars = room;
        out->length = numbertochars(f, room, operandroom);
        return out->length >= 0;
    default:
        return false;
    }
}

namespace {

// The value of an expression whose first word turned out to name no
// variable: the word's own text.
OSErr wordtext(atom* tokens, const UInt8* text, SInt32* count, fred* value) {
    *count = 1;
    ++mainglobals.upropserial;
    return atomtonewfred(tokens, text, value);
}

// An expression of any other shape than variabletwonumbers takes: its first
// operand read by factor, then what follows it.
[[gnu::noinline]] OSErr readexpression(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    fred first{};
    SInt32 used = 0;
    SInt16 err = factor(h, tokens, text, vars, &used, &first);
    if (err == errnovariable) return wordtext(tokens, text, count, value);
    if (err) return err;
    if (first.kind != fredowned && first.format == fredhand && isoperator(tokens[used].token) &&
        comparestext(h, tokens, text, vars, used, &first, count, value, &err))
        return err;
    if ((err = ownvalue(&first))) {
        disposfred(&first);
        return err;
    }
    if (!isoperator(tokens[used].token)) {
        *count = used;
        *value = first;
        return 0;
    }
    if (used == 1 && twonumbers(tokens, text, vars, &first)) {
        *count = 3;
        *value = first;
        return 0;
    }
    if (joinsonly(tokens, used)) {
        if ((err = joins(h, tokens, text, vars, &used, &first))) return err;
        *count = used;
        *value = first;
        return 0;
    }
    return operatorchain(h, tokens, text, vars, count, value, first, used);
}

} // namespace

namespace {

// An expression that is one call written with parentheses and nothing more
// (the atoms callextent counted, no "via" and no operator after them): the
// handler's value as readexpression reads it through factor, without the
// operand dispatch.
[[gnu::noinline]] OSErr wholecall(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const SInt32 extent = callextent(tokens);
    fred first{};
    SInt16 err = sendmes(h, tokens, text, vars, &first, sendvia);
    if (err == errnovariable) return wordtext(tokens, text, count, value);
    if (err) return err;
    if ((err = ownvalue(&first))) {
        disposfred(&first);
        return err;
    }
    *count = extent;
    *value = first;
    return 0;
}

} // namespace

bool variablearithmetic(const atom* tokens, const UInt8* text, Handle vars, fred* value) {
    // The stack check is the one expression makes first: where it fails,
    // expression answers its error.
    return tokens[0].token == tkvariable && !nostack(exprstackneeded) && variabletwonumbers(tokens, text, vars, value);
}

OSErr expressionbody(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const UInt16 t0 = tokens[0].token;
    if (t0 == tkvariable && variabletwonumbers(tokens, text, vars, value)) {
        *count = 3;
        return 0;
    }
    if (t0 == tkunknown && tokens[1].token == tkleftparen) {
        const SInt32 extent = callextent(tokens);
        if (extent > 0 && tokens[extent].token != tkvia && !isoperator(tokens[extent].token))
            return wholecall(h, tokens, text, vars, count, value);
    }
    return readexpression(h, tokens, text, vars, count, value);
}

namespace {

// Reads the operator at the tokens: "is not", "is in", "is not in", "is
// within", "is not within", "starts with" and "ends with" take more than one
// token. Answers the operator's token and sets width to the tokens it took.
UInt16 readoperator(const atom* tokens, SInt32* width) {
    UInt16 op = tokens[0].token;
    const UInt16 next = tokens[1].token;
    *width = 1;
    if (op == tkequal) {
        if (next == tknot) {
            op = tknotequal;
            *width = 2;
            if (tokens[2].token == tkof) op = tkisnotin, *width = 3;
            else if (tokens[2].token == tkwithin) op = tknotwithin, *width = 3;
        } else if (next == tkof) {
            op = tkisin, *width = 2;
        } else if (next == tkwithin) {
            op = tkiswithin, *width = 2;
        }
    } else if ((op == tkstarts || op == tkends) && next == tkwith) {
        *width = 2;
    }
    return op;
}

bool comparestext(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 used, fred* first, SInt32* count,
                  fred* value, SInt16* err) {
    SInt32 width = 0;
    const UInt16 op = readoperator(tokens + used, &width);
    if (op != tkequal && op != tknotequal) return false;
    // The other operand is one token that only evaluates (a variable, a
    // literal or a constant such as empty) and ends the expression.
    const atom* other = tokens + used + width;
    const int t = other->token;
    if (t != tkvariable && t != tknumber && t != tkstring && !(t >= tkfirstconstant && t <= tklastconstant))
        return false;
    if (isoperator(other[1].token)) return false;
    const int depth = interp().stacks.exprdepth;
    if (depth + 3 > maxdepth) return false;
    // The depth rises as if both operands stood on the expression stack.
    interp().stacks.exprdepth = SInt16(depth + 2);
    fred right{};
    SInt32 rightused = 0;
    *err = factor(h, tokens + used + width, text, vars, &rightused, &right);
    interp().stacks.exprdepth = SInt16(depth);
    if (*err) {
        // The general way reads the token again and answers as it does.
        disposfred(&right);
        *err = 0;
        return false;
    }
    const SInt32 at = used + width + rightused;
    const bool equal = fredisfred(first, &right);
    disposfred(&right);
    disposfred(first);
    booltonewfred(op == tkequal ? equal : !equal, value);
    *count = at;
    return true;
}

// An operand after an operator, as an owned value; nothing is left to
// release on an error.
[[gnu::always_inline]] inline SInt16 readoperand(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* used, fred* operand) {
    *operand = fred{};
    SInt16 err = factor(h, tokens, text, vars, used, operand);
    if (!err) err = ownvalue(operand);
    if (err) disposfred(operand);
    return err;
}

// The rest of an expression whose first operand is read: every operand onto
// the expression stack, then the operators applied by binding level. Kept
// apart so that an expression of one operand needs none of its room.
[[gnu::noinline]] OSErr operatorchain(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count,
                                       fred* value, const fred& first, SInt32 at) {
    SInt16 err = 0;
    SInt32 used = 0;
    const int depth = interp().stacks.exprdepth;
    const int base = depth + 1;
    int top = base;
    interp().stacks.exprdepth = SInt16(top);

    // The first operator and its operand. An expression of one operator, the
    // commonest, is applied here with its two operands kept in this frame;
    // the depth of the expression stack rises and falls as if they stood on
    // it, so that evaluations nested in the right operand see the same depth.
    //
    // While each operator binds no tighter than the one before it, the
    // reduction below would apply the one before as the next is read: it is
    // applied here at that moment, so that "a & b & c" or "a + b - c" never
    // needs the stack. The depth still rises by two per operand. An
    // operator's error waits until every operand is read, as it would if all
    // operands were read first; later operators are then not applied.
    fred left = first;
    fred right{};
    SInt32 width = 0;
    UInt16 pending = readoperator(tokens + at, &width);
    SInt16 failed = 0;
    for (;;) {
        at += width;
        err = top + 1 > maxdepth ? errexprnesting : 0;
        if (!err) {
            interp().stacks.exprdepth = SInt16(++top);
            err = readoperand(h, tokens + at, text, vars, &used, &right);
            if (!err && top + 1 > maxdepth) {
                disposfred(&right);
                err = errexprnesting;
            }
        }
        if (err) {
            disposfred(&left);
            interp().stacks.exprdepth = SInt16(depth);
            return err;
        }
        at += used;
        interp().stacks.exprdepth = SInt16(++top);
        if (!isoperator(tokens[at].token)) break;
        const UInt16 op = readoperator(tokens + at, &width);
        const int level = bindinglevel(op), before = bindinglevel(pending);
        if (!failed && (before < level || (level == 8 && before == 8))) break;
        if (!failed) failed = operate(&left, pending, &right);
        disposfred(&right);
        pending = op;
    }
    if (failed || !isoperator(tokens[at].token)) {
        err = failed ? failed : operate(&left, pending, &right);
        disposfred(&right);
        interp().stacks.exprdepth = SInt16(depth);
        if (err) {
            disposfred(&left);
            return err;
        }
        *value = left;
        *count = at;
        return 0;
    }
    // The expression stack is allocated once and never moves. The operands
    // left start two entries below the top.
    exprentry* const stack = stackentry(0);
    const int bottom = top - 2;
    stack[bottom] = exprentry{0, left};
    // An operator's own entry holds no value: only its kind is ever read.
    stack[bottom + 1].op = pending;
    stack[bottom + 1].value.kind = fredreleased;
    stack[bottom + 2] = exprentry{pending, right};
    int operators = 1;
    do {
        const UInt16 op = readoperator(tokens + at, &width);
        at += width;
        if (top + 1 > maxdepth) {
            unwind(bottom, top, depth);
            return errexprnesting;
        }
        ++top;
        interp().stacks.exprdepth = SInt16(top);
        stack[top].op = op;
        stack[top].value.kind = fredreleased;
        fred operand;
        if ((err = readoperand(h, tokens + at, text, vars, &used, &operand))) {
            unwind(bottom, top, depth);
            return err;
        }
        at += used;
        if (top + 1 > maxdepth) {
            disposfred(&operand);
            unwind(bottom, top, depth);
            return errexprnesting;
        }
        ++top;
        interp().stacks.exprdepth = SInt16(top);
        stack[top] = exprentry{op, operand};
        ++operators;
    } while (isoperator(tokens[at].token));

    // Operator-precedence reduction over the operand entries.
    int opstack[maxoperators];
    int oplevel[maxoperators];
    int operand[maxoperators + 1];
    int ops = 0, operands = 0;
    operand[operands++] = bottom;
    for (int k = 1; k <= operators; ++k) {
        int entry = bottom + 2 * k;
        UInt16 op = stack[entry].op;
        int lvl = bindinglevel(op);
        while (ops > 0 && oplevel[ops - 1] >= lvl && !(lvl == 8 && oplevel[ops - 1] == 8)) {
            int right = operand[--operands];
            int left = operand[operands - 1];
            err = operate(&stack[left].value, UInt16(opstack[--ops]), &stack[right].value);
            if (err) {
                unwind(bottom, top, depth);
                return err;
            }
        }
        opstack[ops] = op;
        oplevel[ops++] = lvl;
        operand[operands++] = entry;
    }
    while (ops > 0) {
        int right = operand[--operands];
        int left = operand[operands - 1];
        err = operate(&stack[left].value, UInt16(opstack[--ops]), &stack[right].value);
        if (err) {
            unwind(bottom, top, depth);
            return err;
        }
    }
    *value = stack[bottom].value;
    unwind(bottom + 1, top, depth);
    *count = at;
    return 0;
}

} // namespace

OSErr operate(fred* left, UInt16 op, fred* right) {
    switch (op) {
    case tkminus:
    case tkpower:
    case tkmult:
    case tkdivide:
    case tkdiv:
    case tkmod:
    case tkplus: {
        double a, b;
        // Numbers held in both values need no conversion; otherwise the left
        // operand's error comes first.
        if (!heldnumber(left, &a) || !heldnumber(right, &b)) {
            if (SInt16 err = fredtodouble(left, &a)) return err;
            if (SInt16 err = fredtodouble(right, &b)) return err;
        }
        double r;
        switch (op) {
        case tkplus: r = a + b; break;
        case tkminus: r = a - b; break;
        case tkmult: r = a * b; break;
        case tkdivide: r = a / b; break;
        case tkpower: r = std::pow(a, b); break;
        case tkdiv: r = std::trunc(a / b); break;
        default: r = std::fmod(a, b); break;
        }
        doubletofred(roundresult(r), left);
        return 0;
    }
    case tkconcat: return concatenate(left, right, false);
    case tkcatspace: return concatenate(left, right, true);
    case tklessthan:
    case tkgreaterthan:
    case tklessequal:
    case tkgreaterequal: return compare(left, op, right);
    case tkcontains: booltofred(contains(left, right), left); return 0;
    case tkisin: booltofred(contains(right, left), left); return 0;
    case tkisnotin: booltofred(!contains(right, left), left); return 0;
    case tkstarts: booltofred(startsorends(left, right, false), left); return 0;
    case tkends: booltofred(startsorends(left, right, true), left); return 0;
    case tkequal: booltofred(fredisfred(left, right), left); return 0;
    case tknotequal: booltofred(!fredisfred(left, right), left); return 0;
    case tkand:
    case tkor: {
        UInt16 a, b;
        if (SInt16 err = fredtobool(left, &a)) return err;
        if (SInt16 err = fredtobool(right, &b)) return err;
        booltofred(op == tkand ? (a && b) : (a || b), left);
        return 0;
    }
    case tkiswithin: return within(left, right, false);
    case tknotwithin: return within(left, right, true);
    default: return 0;
    }
}

bool fredisfred(fred* a, fred* b) {
    const bool atext = a->format == fredhand || a->format == fredstring;
    if (a->format == b->format && !atext) {
        if (a->format == freddouble) return std::fabs(a->dbl - b->dbl) <= equaltolerance;
        return a->integer == b->integer;
    }
    double x, y;
    if (!emptytext(a) && !emptytext(b) && asdouble(a, &x) && asdouble(b, &y))
        return std::fabs(x - y) <= equaltolerance;
    textview s = astext(a);
    textview t = astext(b);
    return s.length == t.length && equalchars(s.chars, t.chars, s.length);
}

OSErr miniexpression(hier*, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const UInt16 op = tokens[1].token;
    if (op != tkplus && op != tkminus && op != tkmult && op != tkdivide) return 1;
    double operands[2];
    for (int i = 0; i < 2; ++i) {
        atom* a = &tokens[2 * i];
        if (a->token == tknumber) {
            if (a->link != 0) {
                Str255 s;
                atomtostring(a, text, s);
                double x;
                if (SInt16 err = stringtodouble(s, &x)) return err;
                a->number = x;
                a->link = 0;
            }
            operands[i] = a->number;
        } else if (a->token == tkvariable) {
            fred f{};
            if (SInt16 err = fastfindvars(a, text, vars, &f)) return err;
            if (SInt16 err = fredtodouble(&f, &operands[i])) return err;
        } else {
            return 1;
        }
    }
    double r;
    switch (op) {
    case tkplus: r = operands[0] + operands[1]; break;
    case tkminus: r = operands[0] - operands[1]; break;
    case tkmult: r = operands[0] * operands[1]; break;
    default: r = operands[0] / operands[1]; break;
    }
    doubletonewfred(r, value);
    *count += 3;
    return 0;
}

OSErr loweval(atom* tokens, const UInt8* text, Handle vars, fred* value, objread* ref) {
    WindowRef window = ref->location.window;
    switch (ref->kind) {
    case objnone:
    case objapp: return errsyntax;
    case objitem:
        if (!ref->menu.menu) return errnoobject;
        if (isdockmenuline(&ref->menu))
            return dockitemeval(ref->menu.menu, ref->itemindex, tokens, text, vars, value, topwindow(), sendvia);
        return itemeval(ref->menu.menu, ref->itemindex, tokens, text, vars, value, topwindow(), sendvia);
    case objmenu:
        if (!ref->menu.menu) return errnoobject;
        if (isdockmenuline(&ref->menu))
            return dockmenueval(ref->menu.menu, tokens, text, vars, value, topwindow(), sendvia);
        return menueval(ref->menu.menu, tokens, text, vars, value, topwindow(), sendvia);
    case objpart:
        if (!ref->partlist) return errnoobject;
        return spoteval(ref->partlist, ref->partindex, tokens, text, vars, value, window, sendvia);
    case objcard:
        if (!ref->location.card) return errnoobject;
        return cardeval(tokens, text, vars, value, window, sendvia, 0);
    case objback:
        if (!ref->location.back) return errnoobject;
        return backeval(tokens, text, vars, value, window, sendvia);
    case objwind:
        if (!ref->location.wind) return errnoobject;
        return windeval(tokens, text, vars, value, window, sendvia);
    case objproj:
        if (!ref->location.head) return errnoobject;
        return fileval(tokens, text, vars, value, window, sendvia);
    case objshare: return shareval(tokens, text, vars, value, sendvia);
    default: return 0;
    }
}
