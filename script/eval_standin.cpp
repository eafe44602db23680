// Stand-in: the expression evaluator (script/eval.cpp) replaces this file.
#include "script/eval_standin.h"

#include "commands/sysfun.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/atom.h"
#include "script/chunks.h"
#include "script/textsearch.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"

#include <cmath>
#include <cstring>

namespace {

// Evaluates a tokenized expression strictly from left to right. expression takes a first operand
// from factor, then folds each operator and further operand into it through operate. factor reads
// one operand and calls back into expression for parentheses and into itself for unary minus. What
// factor returns may share storage with a variable, so expression passes it through copyfred
// before operate changes it. Token counts travel up through count, so each caller knows where to
// resume.
bool ischunk(int t) { return t >= tkfirstchunk && t <= tklastchunk; }
bool isordinal(int t) { return t >= tkfirstordinal && t <= tklastordinal; }
bool isfunction(int t) { return t >= tkfirstfunction && t <= tklastfunction; }
bool isoperator(int t) { return t >= 1001 && t <= 1028; }

// A nonzero link means the literal is still only text. The first successful reading stores the
// double in the atom and clears link, so later runs skip the conversion. Text that will not
// convert is returned as a string value and the atom stays as it was. The length is cut to 255
// because a Str255 holds no more.
SInt16 numberliteral(atom* a, Handle text, fred* value) {
    if (a->link != 0) {
        Str255 s;
        int n = a->length > 255 ? 255 : a->length;
        std::memcpy(s + 1, deref(text) + a->offset, std::size_t(n));
        s[0] = static_cast<UInt8>(n);
        double x;
        if (stringtodouble(s, &x)) return stringtonewfred(s, value);
        a->number = x;
        a->link = 0;
    }
    return doubletonewfred(a->number, value);
}

SInt16 constantvalue(int t, fred* value) {
    static const char* const texts[] = {nullptr, "true", "false", "up", "down", "", "\"", "\r", " ", "\t",
                                        "\f", "\n"};
    // The table follows the order of the token numbers from tktrue to tklinefeed: tktrue gives
    // index 1, and the null at index 0 is not reached. Renumbering those tokens means reordering
    // the table.
    if (t >= tktrue && t <= tklinefeed) return textonewfred(texts[t - tktrue + 1], value);
    if (t >= tkzero && t <= tkten) return longtonewfred(t - tkzero, value);
    if (t == tkcomma) return textonewfred(",", value);
    if (t == tkcolon) return textonewfred(":", value);
    if (t == tkpi) return doubletonewfred(M_PI, value);
    return textonewfred("", value);
}

// The result replaces left, while right stays for the caller to dispose, even on error.
SInt16 operate(fred* left, int op, fred* right) {
    double a, b;
    switch (op) {
    case tkplus: case tkminus: case tkmult: case tkdivide: case tkdiv: case tkmod: case tkpower:
        if (SInt16 err = fredtodouble(left, &a)) return err;
        if (SInt16 err = fredtodouble(right, &b)) return err;
        switch (op) {
        case tkplus: a += b; break;
        case tkminus: a -= b; break;
        case tkmult: a *= b; break;
        case tkdivide: a /= b; break;
        // trunc rounds toward zero and fmod keeps the sign of the left operand, so -7 div 2 is -3
        // and -7 mod 3 is -1.
        case tkdiv: a = std::trunc(a / b); break;
        case tkmod: a = std::fmod(a, b); break;
        default: a = std::pow(a, b); break;
        }
        doubletofred(a, left);
        return 0;
    case tkconcat:
    case tkcatspace: {
        // Joining appends to left's own handle, so left must be in text form and have a handle, if
        // only an empty one, before anything is added.
        formatfred(left, fredhand);
        if (!left->text && !(left->text = newcheckedhandle(0))) return errnomemory;
        if (op == tkcatspace) appendcharhand(left->text, ' ');
        return fredandhand(right, left->text);
    }
    case tkequal:
    case tknotequal: {
        Str255 x, y;
        bool same;
        // The trial conversions work on the records l and r, so left and right keep their form for
        // the text comparison. An empty operand is not compared as a number.
        fred l = *left, r = *right;
        if (fredtodouble(&l, &a) == 0 && fredtodouble(&r, &b) == 0 && getfredsize(left) && getfredsize(right))
            same = std::fabs(a - b) <= 1e-13;
        else {
            fredtostring(left, x);
            fredtostring(right, y);
            same = myequalstring(x, y);
        }
        disposfred(left);
        // For tknotequal the right side is false, so the answer is same turned round.
        return booltonewfred(same == (op == tkequal), left);
    }
    case tkcontains: {
        formatfred(left, fredhand);
        formatfred(right, fredhand);
        // The search must finish before left is disposed, since fredaddr points into its text.
        bool found = stringoff(fredaddr(left), getfredsize(left), fredaddr(right), getfredsize(right)) > 0;
        disposfred(left);
        return booltonewfred(found, left);
    }
    default:
        return 0;
    }
}

} // namespace

SInt16 factor(hier* path, atom* tokens, Handle text, Handle vars, SInt32* count, fred* value) {
    atom* a = tokens;
    int t0 = a[0].token;
    // The second token is read only when the first is not an end mark, so the look ahead stays
    // inside the token array.
    int t1 = t0 == tkendofline || t0 == tkendoftext ? 0 : a[1].token;
    *count = 1;
    // A miss here is no error yet: the token goes on to the findvars lookup at the end.
    if (t0 == tkvariable) {
        if (fastfindvars(a, deref(text), vars, value) == 0) return 0;
    }
    if (t0 == tkminus) {
        SInt32 c;
        // Minus takes a single operand, not the rest of the expression, so -2 ^ 2 negates first
        // and gives 4.
        if (SInt16 err = factor(path, a + 1, text, vars, &c, value)) return err;
        double x;
        copyfred(value);
        SInt16 err = fredtodouble(value, &x);
        if (err) {
            disposfred(value);
            return err;
        }
        *count = 1 + c;
        return doubletonewfred(-x, value);
    }
    if (t0 >= tkfirstconstant && t0 <= tklastconstant) return constantvalue(t0, value);
    if (t0 == tkstring) {
        const UInt8* p = deref(text) + a->offset;
        // The shortest valid literal is two quotes, length 2, which yields no characters. The
        // closing quote must be the atom's last character.
        if (a->length < 2 || p[a->length - 1] != '"') return errnoclosequote;
        return charstonewfred(p + 1, a->length - 2u, value);
    }
    if (t0 == tknumber) return numberliteral(a, text, value);
    if (t0 == tkleftparen) {
        SInt32 c;
        if (SInt16 err = expression(path, a + 1, text, vars, &c, value)) return err;
        // c counts the tokens inside, so a[1 + c] must be the closing parenthesis. For (a + b), c
        // is 3 and the count becomes 5.
        if (a[1 + c].token != tkrightparen) {
            disposfred(value);
            return 88;
        }
        *count = c + 2;
        return 0;
    }
    // An ordinal starts a chunk only when a chunk word follows, with or without "the" in front.
    if (ischunk(t0) || (isordinal(t0) && ischunk(t1)))
        return sourcechunk(path, a, text, vars, count, value);
    if (t0 == tkthe && isordinal(t1) && ischunk(a[2].token)) return sourcechunk(path, a, text, vars, count, value);
    if (t0 == tkmessage || (t0 == tkthe && t1 == tkmessage)) {
        int c = t0 == tkthe ? 2 : 1;
        if (a[c].token == tkbox || a[c].token == tkwindow) ++c;
        *count = c;
        return handtonewfred(mainglobals.msgtext, value);
    }
    // A function word alone is not a call. Without "the", "of" or a parenthesis it goes on to the
    // variable lookup below.
    if ((t0 == tkthe && isfunction(t1)) || (isfunction(t0) && (t1 == tkof || t1 == tkleftparen))) {
        SInt32 c = 0;
        SInt32 status = sysfun(path, a, text, vars, &c, value);
        *count = c;
        // With parentheses the count is taken again by matching them. For a call with one argument
        // token the closing one is at i = 3, so the count is 4.
        if (t1 == tkleftparen) {
            int depth = 0;
            SInt32 i = 1;
            for (;; ++i) {
                int t = a[i].token;
                if (t == tkendofline || t == tkendoftext) return 8;
                if (t == tkleftparen) ++depth;
                if (t == tkrightparen && --depth == 0) break;
            }
            *count = i + 1;
        }
        return static_cast<SInt16>(status);
    }
    if (vars) {
        varentry e;
        if (findvars(a, deref(text), vars, &e)) return errnovariable;
        *value = *derefas<fred>(e.value);
    }
    return 0;
}

SInt16 expression(hier* path, atom* tokens, Handle text, Handle vars, SInt32* count, fred* value) {
    *count = 0;
    if (tokens->token == tkendofline || tokens->token == tkendoftext) return 3;
    fred left{};
    SInt32 c;
    SInt16 err = factor(path, tokens, text, vars, &c, &left);
    // A first operand that is no variable stands for its own characters, with a count of one
    // token.
    if (err == errnovariable) {
        *count = 1;
        ++mainglobals.upropserial;
        const atom* a = tokens;
        return charstonewfred(deref(text) + a->offset, a->length, value);
    }
    if (err) return err;
    copyfred(&left);
    SInt32 at = c;
    // For 2 + 3 * 4, at moves from 1 to 3 to 5 while left becomes 5 and then 20.
    while (isoperator(tokens[at].token)) {
        int op = tokens[at].token;
        ++at;
        fred right{};
        if ((err = factor(path, tokens + at, text, vars, &c, &right)) == 0) {
            copyfred(&right);
            at += c;
            err = operate(&left, op, &right);
            disposfred(&right);
        }
        if (err) {
            disposfred(&left);
            return err;
        }
    }
    *count = at;
    *value = left;
    return 0;
}

// Looks only at the first three tokens, operands at 0 and 2 and the operator at 1. count and value
// stay untouched until both operands are numbers, so on a nonzero answer the caller can start
// again with expression. count is raised, not set.
SInt16 miniexpression(hier*, atom* tokens, Handle text, Handle vars, SInt32* count, fred* value) {
    int op = tokens[1].token;
    if (op != tkplus && op != tkminus && op != tkmult && op != tkdivide) return 1;
    double x[2];
    for (int i = 0; i < 2; ++i) {
        atom* a = tokens + 2 * i;
        fred f{};
        if (a->token == tknumber) numberliteral(a, text, &f);
        else if (a->token != tkvariable || fastfindvars(a, deref(text), vars, &f)) return 1;
        if (SInt16 err = fredtodouble(&f, &x[i])) return err;
    }
    double r = op == tkplus ? x[0] + x[1] : op == tkminus ? x[0] - x[1] : op == tkmult ? x[0] * x[1] : x[0] / x[1];
    *count += 3;
    return doubletonewfred(r, value);
}
