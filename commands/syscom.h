// Stand-in: the built-in command dispatcher replaces this file.
#pragma once

#include "platform/mactypes.h"
#include "script/atom.h"

struct hier;

// Runs the built-in command of the statement's first atom. A command or
// message word without built-in behaviour (2001-2223) and the end of line
// answer 0; any other word answers 1.
SInt16 syscom(hier* h, atom* tokens, const UInt8* text, Handle vars);
