// The expression evaluator: every value of a statement is computed here.
//
// Callers hand a position in a tokenized script and get back a script value
// and the number of tokens the expression used. The common arguments:
//   h       the hier record of the level whose script runs (may be null for
//           a statement built at run time)
//   tokens  the first atom of the expression or operand
//   text    the script text that the atoms' offsets refer to
//   vars    the variable table of the running handler (may be null)
//   count   out: the tokens used
//   value   out: the value, written only on success
// Results are 0 or a script error number.
#pragma once

#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/system.h"
#include "foundation/tokens.h"
#include "platform/mactypes.h"
#include "script/context.h"
#include "state/mainglobals.h"

struct hier;
struct objread;

// One entry of the expression stack (interp().stacks.exprstack): the operator
// standing before the operand (0 for the first) and the operand.
struct exprentry {
    UInt16 op;
    fred value;
};
constexpr int exprstackentries = 100;

// The stack an evaluation needs left.
constexpr SInt64 exprstackneeded = 32768;

// An expression past the checks at its start (below): its first operand, then
// any operators and operands that follow.
[[nodiscard]] OSErr expressionbody(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);

// A whole expression: operands and operators up to the first token that is
// not an operator. The checks at its start and the commonest expression, one
// number literal whose atom holds its value, are read here.
[[nodiscard]] inline OSErr expression(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    *count = 0;
    if (nostack(exprstackneeded)) return errstack;
    if (interp().stacks.exprdepth > exprstackentries - 2) return errexprnesting;
    if (tokens[0].token == tkendofline) return errnoexpression;
    if (tokens[0].token == tknumber && tokens[0].link == 0 &&
        !(tokens[1].token >= tkminus && tokens[1].token <= tkends)) {
        *count = 1;
        *value = fred{};
        value->kind = fredowned;
        value->format = freddouble;
        value->dbl = tokens[0].number;
        return 0;
    }
    return expressionbody(h, tokens, text, vars, count, value);
}
// The commonest arithmetic, "v op x" as the whole expression (v a variable
// holding a number, op one of + - * /, x a number literal or a variable
// holding a number): true with its value as expression gives it, read where
// the operands lie; false, value untouched, for any other expression, which
// the caller hands to expression.
[[nodiscard]] bool variablearithmetic(const atom* tokens, const UInt8* text, Handle vars, fred* value);
// One operand. A plain word that is no variable gives 16; a global property
// word without "the" or "of" gives its getter's 55.
[[nodiscard]] OSErr factor(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
// One operand, an unknown word or a property word without "of" giving its
// own text.
[[nodiscard]] OSErr anyfact(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
// An expression that names keywords (a style, text style words, what
// describe lists): a property word written alone before a comma, a closing
// parenthesis or the end of the statement is its own text, so that "shadow"
// names the style and is not read as a property.
[[nodiscard]] OSErr keywordexpression(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count,
                                      fred* value);
// Applies a two-operand operator: the result replaces left; right stays for
// the caller to release.
[[nodiscard]] OSErr operate(fred* left, UInt16 op, fred* right);
// Equality of two values: numbers within 1e-13, else text ignoring case.
// A number or boolean compared as text becomes its text in place.
bool fredisfred(fred* a, fred* b);
// The fast path for "a op b" (a and b number literals or variables, op one
// of + - * /): 0 when done (count raised by 3, value a new double); any
// other answer means the caller evaluates the tokens with expression.
[[nodiscard]] OSErr miniexpression(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
// The text of a one-token operand as the operator chain would read it,
// read where it lies without making a value: a quoted literal's characters,
// a constant's text, or the text of a number literal already converted or
// of a variable's value (a number written into room under the number
// format). False for any other token, and for one whose reading gives an
// error (no such variable, no closing quote), which the caller leaves to
// the general way. The characters stay valid until a block moves or
// changes; holder is the variable's value handle, null for a literal.
constexpr int operandroom = 256;
struct operandchars {
    const UInt8* chars;
    SInt32 length;
    Handle holder;
};
bool operandtext(const atom* a, const UInt8* text, Handle vars, UInt8* room, operandchars* out);
// Sends the function call at the tokens to the referenced object's path.
[[nodiscard]] OSErr loweval(atom* tokens, const UInt8* text, Handle vars, fred* value, objread* ref);
// True when the tokens begin a field reference used as a container.
bool isfieldcont(const atom* tokens);
