// Stand-in: the built-in command dispatcher and the container commands replace this file. Only put,
// get, set and the four arithmetic commands run, on whole variables and the message box.
#include "commands/syscom.h"

#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/pututil.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "properties/properties.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"
#include "storage/objread.h"

#include <cmath>

namespace {

// These are the numbers syscom compares with the first atom's token, so each must equal the number
// the tokenizer gives that command word.
enum : SInt16 {
    comadd = 2002,
    comdivide = 2047,
    comget = 2075,
    commultiply = 2117,
    comput = 2148,
    comsetword = 2183,
    comsubtract = 2198,
};
constexpr SInt16 errsyntax = 19;
constexpr SInt16 errnocommand = 1;

// Evaluates the value first, then lets the atom after it decide the destination. In "put 5 into x"
// the value takes one atom, so at points to "into", destination starts at "x", and the atom after
// the container must end the line.
SInt16 doput(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, tokens + 1, text, vars, &used, &value)) return err;
    atom* at = tokens + 1 + used;
    UInt16 preposition = at->token;
    objread ref{};
    SInt32 count = 0;
    SInt16 err;
    if (preposition == tkendofline) {
        at = nullptr;
        // A ready-made two-atom phrase lets a bare "put 5" go through destination like a written
        // container, with the preposition then set to "into".
        static atom msg[] = {{tkmessage, 3, -1, 0, nullptr, 0.0}, {tkendofline, 1, -1, 0, nullptr, 0.0}};
        err = destination(h, msg, text, vars, &count, &ref, 1, 0);
        preposition = tkinto;
    } else if (preposition == tkinto || preposition == tkbefore || preposition == tkafter) {
        err = destination(h, at + 1, text, vars, &count, &ref, 1, 0);
        if (!err && at[1 + count].token != tkendofline) err = errsyntax;
    } else {
        err = errsyntax;
    }
    // The value is already evaluated here, so a bad destination must release it before leaving. On
    // success it goes to pututil and is not touched again.
    if (err) {
        disposfred(&value);
        return err;
    }
    return pututil(&ref, &value, preposition);
}

SInt16 doget(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, tokens + 1, text, vars, &used, &value)) return err;
    // Leftover atoms are refused before the variable is fetched, so a malformed "get" leaves its
    // old content alone.
    if (tokens[1 + used].token != tkendofline) {
        disposfred(&value);
        return errsyntax;
    }
    varentry it;
    getitvars(vars, &it);
    SInt16 err = fredtofred(&value, derefas<fred>(it.value));
    disposfred(&value);
    return err;
}

// add/subtract/multiply/divide: the value, then "to", "from" or "by", then
// a variable.
SInt16 doarith(SInt16 command, hier* h, atom* tokens, const UInt8* text, Handle vars) {
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, tokens + 1, text, vars, &used, &value)) return err;
    atom* at = tokens + 1 + used;
    objread ref{};
    SInt32 count = 0;
    SInt16 err = destination(h, at + 1, text, vars, &count, &ref, 0, 0);
    double a = 0, b = 0;
    // Each step runs only while err is 0, so a failure falls through to the two disposals at the
    // end and its number is returned.
    if (!err) err = fredtodouble(&value, &b);
    if (!err) err = fredtodouble(&ref.contvalue, &a);
    if (!err) {
        // The container's number is a and the evaluated one is b: for "subtract 3 from x" with x
        // at 10, a goes from 10 to 7. Division can be the default because syscom passes just four
        // commands.
        switch (command) {
        case comadd: a += b; break;
        case comsubtract: a -= b; break;
        case commultiply: a *= b; break;
        default: a /= b; break;
        }
        doubletofred(a, &ref.contvalue);
    }
    disposfred(&value);
    disposfred(&ref.contvalue);
    return err;
}

} // namespace

SInt16 syscom(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    SInt16 t = SInt16(tokens[0].token);
    switch (t) {
    case comput: return doput(h, tokens, text, vars);
    case comget: return doget(h, tokens, text, vars);
    case comsetword: return comset(h, tokens, text, vars);
    case comadd:
    case comsubtract:
    case commultiply:
    case comdivide: return doarith(t, h, tokens, text, vars);
    default:
        // A command word without a case above succeeds without effect, as does an empty statement.
        // Only tokens outside the command range are errors.
        if (t == tkendofline || (t >= tkfirstcommand && t <= tklastcommand)) return 0;
        return errnocommand;
    }
}
