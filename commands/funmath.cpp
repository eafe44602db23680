// The numeric functions of one operand (funmath), the financial functions of
// two (fundual) and the list functions (funlist with its worker lowlist).
#include "commands/funmath.h"

#include "commands/funforms.h"
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/eval.h"
#include "script/tokenizer.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// log2 with a fractional part keeps 15 decimal places.
double log2of(double x) {
    // Computes numeric results from script operands: one operand in funmath, two in fundual, and a
    // list in funlist. Operands are evaluated and converted to double first, and their temporary
    // values are released before the arithmetic. errno is cleared just before the calculation and
    // tested right after it, so only a fault of the calculation itself becomes errmathfault.
    // funlist passes its atoms, or those of a text it has tokenized, to lowlist, which does the
    // accumulation.
    double r = std::log2(x);
    // Infinities, NaN and whole results skip the round trip through text. For x = 3 the text is
    // 1.584962500721156, and that is the value read back.
    if (std::isfinite(r) && r != std::floor(r)) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%15.15f", r);
        r = std::strtod(buffer, nullptr);
    }
    return r;
}

// Token atoms of a text of its own, released on every path.
struct tokenlist {
    Handle h{};
    ~tokenlist() {
        if (h) DisposeHandle(h);
    }
};

} // namespace

SInt16 funmath(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const int token = atoms[0].token == tkthe ? atoms[1].token : atoms[0].token;
    double x;
    SInt32 used = 0;
    {
        tempfred operand;
        if (SInt16 err = oneoperand(path, atoms, text, vars, &used, &operand.v)) return err;
        if (SInt16 err = fredtodouble(&operand.v, &x)) return err;
    }
    // Evaluating the operand may have left errno set, and that must not count as a fault of the
    // function below.
    errno = 0;
    double r;
    switch (token) {
    case tkabs: r = std::fabs(x); break;
    case tkatan: r = std::atan(x); break;
    case tkcos: r = std::cos(x); break;
    case tksin: r = std::sin(x); break;
    case tktan: r = std::tan(x); break;
    case tkexp: r = std::exp(x); break;
    // A negative operand answers a NaN without an error (the library's sqrt
    // would set errno).
    case tksqrt: r = x < 0 ? std::numeric_limits<double>::quiet_NaN() : std::sqrt(x); break;
    case tkexp1: r = std::exp(x) - 1; break;
    case tkexp2: r = std::pow(2.0, x); break;
    case tkln: r = std::log(x); break;
    case tkln1: r = std::log(1 + x); break;
    case tklog2: r = log2of(x); break;
    // The added amount is slightly under one half, so exact halves go down: 2.5 gives 2, -2.5
    // gives -3, and 2.6 gives 3.
    case tkround: r = std::floor(x + 0.49999999999999); break;
    case tktrunc: r = std::trunc(x); break;
    default: return errnofunction;
    }
    if (errno) return errmathfault;
    *count = used;
    return doubletonewfred(r, value);
}

double annuity(double rate, double periods) {
    // At rate 0 the present value of n payments of 1 is n.
    if (rate == 0) return periods;
    // For rate 0.1 and 2 periods this is (1 - 1 / 1.21) / 0.1, about 1.7355. At rate 0 it would be
    // 0 / 0, hence the case above.
    return (1 - std::pow(1 + rate, -periods)) / rate;
}

double compound(double rate, double periods) { return std::pow(1 + rate, periods); }

SInt16 fundual(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const int token = atoms[0].token;
    // Only the form with parentheses is accepted; "the" and "of" are refused here.
    if (token == tkthe || atoms[1].token != tkleftparen) return errnoparen;
    SInt32 c = 2, used = 0;
    double rate, periods;
    {
        tempfred a;
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, &a.v)) return err;
        if (SInt16 err = fredtodouble(&a.v, &rate)) return err;
    }
    c += used;
    if (atoms[c].token != tkcomma) return errnocomma;
    ++c;
    {
        tempfred b;
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, &b.v)) return err;
        if (SInt16 err = fredtodouble(&b.v, &periods)) return err;
    }
    c += used;
    if (atoms[c].token != tkrightparen) return errnoclose;
    ++c;
    errno = 0;
    double r;
    switch (token) {
    case tkannuity: r = annuity(rate, periods); break;
    case tkcompound: r = compound(rate, periods); break;
    default: return errnofunction;
    }
    if (errno) return errmathfault;
    *count = c;
    return doubletonewfred(r, value);
}

SInt16 lowlist(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value, int function) {
    SInt32 c = 0, n = 0;
    double low = 0, high = 0, sum = 0;
    for (;;) {
        SInt32 used = 0;
        double x;
        {
            tempfred v;
            if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v.v)) return err;
            if (SInt16 err = fredtodouble(&v.v, &x)) return err;
        }
        c += used;
        // The first number seeds all three results, so a list of only negative numbers works: for
        // -5, -3 the maximum is -3, not 0.
        if (n++ == 0) {
            low = high = sum = x;
        } else {
            if (x < low) low = x;
            if (x > high) high = x;
            sum += x;
        }
        // The list ends at the first atom that is not a comma, which is left for the caller to
        // check. One expression has been read by then, so n is at least 1 in the division for the
        // average.
        if (atoms[c].token != tkcomma) break;
        ++c;
    }
    errno = 0;
    double r;
    switch (function) {
    case tkaverage: r = sum / n; break;
    case tkmax: r = high; break;
    case tkmin: r = low; break;
    case tksum: r = sum; break;
    default: return errnofunction;
    }
    if (errno) return errmathfault;
    *count = c;
    return doubletonewfred(r, value);
}

SInt16 funlist(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const int token = atoms[0].token;
    if (token == tkthe || atoms[1].token != tkleftparen) return errnoparen;
    // One expression in the parentheses (sum(myList)): its text is the list.
    {
        tempfred group;
        SInt32 used = 0;
        // Starts at the opening parenthesis, so a single expression is taken together with its
        // closing one. A failure here, as with sum(1,2) where a comma follows the first number, is
        // not reported: the atoms are read again below as a list.
        if (factor(path, atoms + 1, text, vars, &used, &group.v) == 0) {
            tokenlist list;
            if (SInt16 err = tokenizefred(&group.v, &list.h)) return err;
            SInt32 inner = 0;
            // Kept apart from *value, which is written only when the whole list has succeeded. The
            // text "4,5,6" under sum gives 15 here.
            fred answer{};
            const SInt16 err = lowlist(path, reinterpret_cast<atom*>(deref(list.h)), deref(group.v.text), vars,
                                       &inner, &answer, token);
            if (err) return err;
            *value = answer;
            *count = 1 + used;
            return 0;
        }
    }
    // A list of expressions separated by commas.
    SInt32 used = 0;
    if (SInt16 err = lowlist(path, atoms + 2, text, vars, &used, value, token)) return err;
    // lowlist has already stored an answer, so it is released before the error is returned.
    if (atoms[2 + used].token != tkrightparen) {
        disposfred(value);
        return errnoclose;
    }
    *count = 2 + used + 1;
    return 0;
}
