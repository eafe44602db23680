// Reading the clauses of the dialog statements: values and expressions as
// texts of at most 255 characters.
#pragma once

#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/fred.h"
#include "foundation/tokens.h"
#include "platform/mactypes.h"
#include "properties/locations.h"
#include "script/eval.h"
#include "script/operands.h"
#include "state/mainglobals.h"

namespace dialogparse {

// The expression at atoms[*at] as text; *at moves past it.
[[nodiscard]] inline SInt16 expressiontext(hier* h, atom* atoms, const UInt8* text, Handle vars, SInt32* at, StringPtr out) {
    fred v{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, atoms + *at, text, vars, &used, &v)) return err;
    *at += used;
    const SInt16 err = fredtostring(&v, out);
    disposfred(&v);
    return err;
}

// One operand (a word naming nothing is its own text) as text; *at moves past it.
[[nodiscard]] inline SInt16 valuetext(hier* h, atom* atoms, const UInt8* text, Handle vars, SInt32* at, StringPtr out) {
    fred v{};
    SInt32 used = 0;
    if (SInt16 err = anyfact(h, atoms + *at, text, vars, &used, &v)) return err;
    *at += used;
    const SInt16 err = fredtostring(&v, out);
    disposfred(&v);
    return err;
}

// The expression as a whole number.
[[nodiscard]] inline SInt16 expressionlong(hier* h, atom* atoms, const UInt8* text, Handle vars, SInt32* at, SInt32* out) {
    fred v{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, atoms + *at, text, vars, &used, &v)) return err;
    *at += used;
    const SInt16 err = fredtolong(&v, out);
    disposfred(&v);
    return err;
}

// The optional clauses "at" a point (the dialog's centre; -1, -1 without)
// and "without cancel" (the no-cancel flag), in that order.
[[nodiscard]] inline SInt16 placeandcancel(hier* h, atom* atoms, const UInt8* text, Handle vars, SInt32* at, SInt32* ph,
                             SInt32* pv) {
    *ph = *pv = -1;
    if (atoms[*at].token == tkat) {
        ++*at;
        SInt32 used = 0;
        if (SInt16 err = getloc(h, atoms + *at, text, vars, &used, ph, pv)) return err;
        *at += used;
    }
    if (atoms[*at].token == tkwithout && atoms[*at + 1].token == tkcancel) {
        mainglobals.withoutcancel = 1;
        *at += 2;
    }
    return 0;
}

} // namespace dialogparse
