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
