// The argument forms shared by the function families: a value released on
// every path, the text bytes of a value, and the one-operand forms *the F of
// x*, *F of x* and *F(x)*.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "script/objread.h"

struct atom;
struct hier;

// A value evaluated by a function, released when the function returns.
struct tempfred {
    fred v{};
    tempfred() = default;
    tempfred(const tempfred&) = delete;
    tempfred& operator=(const tempfred&) = delete;
    ~tempfred() { disposfred(&v); }
};

// An object reference read by a function, given back when the function returns.
struct heldref {
    objread r{};
    bool taken = false;
    heldref() = default;
    heldref(const heldref&) = delete;
    heldref& operator=(const heldref&) = delete;
    ~heldref() {
        if (taken) writeobj(&r);
    }
};

// The value's bytes as text (numbers formatted by the number format, in place).
const UInt8* fredbytes(fred* v, SInt32* size);

// The start of the operand after *the F of*, *F of* or *F(*: *c is its
// first atom, paren tells whether a closing parenthesis must follow it. 5
// for *the F* without "of", 49 for a bare word followed by neither.
[[nodiscard]] SInt16 operandstart(const atom* atoms, SInt32* c, bool* paren);

// One operand after the function word, evaluated by factor: *the F of x*
// (5 without "of"), *F of x*, *F(x)* (the parenthesised expression is the
// operand); 49 for any other form. count covers "the", the word, "of" and the
// operand.
[[nodiscard]] SInt16 oneoperand(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value);
