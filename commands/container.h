// Container and arithmetic commands: get, put, putMessage, add, subtract,
// multiply, divide, and delete (or clear) of chunks, files and folders.
// Their declarations are in commands/syscom.h with the other command handlers.
#pragma once

#include "commands/syscom.h"

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "script/operands.h"

// The quick paths below run a command without sending it: the caller has
// made sure that no script or external could take the command's message (no
// handler-present flag of the command, no external loaded).

namespace container_detail {
// Reads the number of a literal into the atom once, as the evaluator keeps
// it; false when the literal is not a number.
[[gnu::noinline]] bool readliteral(atom* n, const UInt8* text);
} // namespace container_detail

// "add N to v", N a number literal and v a variable that holds a number (not
// a text): adds in place as the add command would and answers true. Answers
// false, having changed nothing, for any other statement; the command then
// runs the general way.
[[gnu::always_inline]] inline bool quickadd(atom* atoms, const UInt8* text, Handle vars) {
    atom& n = atoms[1];
    if (n.token != tknumber || atoms[2].token != tkto || atoms[3].token != tkvariable || !atend(atoms[4].token))
        return false;
    if (n.link != 0 && !container_detail::readliteral(&n, text)) return false;
    fred* variable = heldfred(findvalue(&atoms[3], text, vars));
    if (!variable) return false;
    double y;
    if (variable->format == freddouble) y = variable->dbl;
    else if (variable->format == fredlong) y = variable->integer;
    else return false;
    doubletofred(y + n.number, variable);
    return true;
}
// "put a & b && c ... after v", every operand one token that reads alone (a
// literal, a constant, a variable other than v) and v a variable that holds
// a text in a handle, when no script or external could take the put
// message: appends the operands' joined text to v's text, as evaluating the
// expression and putting its value after v would, and answers the index of
// the atom that ends the statement. Answers 0, having changed nothing, for
// any other statement (or a joined text over 512 characters); the command
// then runs the general way.
SInt32 quickput(atom* atoms, const UInt8* text, Handle vars);
// False for a put statement that quickput would decline at once: each of its
// shapes has one operand before the first join or the preposition.
inline bool quickputshape(const atom* atoms) {
    const UInt16 t = atoms[2].token;
    return t == tkconcat || t == tkcatspace || t == tkinto || t == tkafter || t == tkbefore;
}
