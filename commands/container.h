// Container and arithmetic commands: get, put, putMessage, add, subtract,
// multiply, divide, and delete (or clear) of chunks, files and folders.
// Their declarations are in commands/syscom.h with the other command handlers.
#pragma once

#include "commands/syscom.h"

struct atom;

// "add N to v", N a number literal and v a variable that holds a number (not
// a text), when no script or external could take the add message (no
// handler-present flag of add, no external loaded): adds in place as the
// add command would and answers true. Answers
// false, having changed nothing, for any other statement; the command then
// runs the general way.
bool quickadd(atom* atoms, const UInt8* text, Handle vars);
// "put a & b && c ... after v", every operand one token that reads alone (a
// literal, a constant, a variable other than v) and v a variable that holds
// a text in a handle, when no script or external could take the put
// message: appends the operands' joined text to v's text, as evaluating the
// expression and putting its value after v would, and answers the index of
// the atom that ends the statement. Answers 0, having changed nothing, for
// any other statement (or a joined text over 512 characters); the command
// then runs the general way.
SInt32 quickput(atom* atoms, const UInt8* text, Handle vars);
