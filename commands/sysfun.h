// Stand-in: the built-in function dispatcher replaces this file.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "script/atom.h"

struct hier;

// Evaluates the built-in function at the atoms ("the" or the function word)
// into the value; count is the atoms used.
SInt16 sysfun(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);

// The names of all global variables separated by commas, as a new owned text.
SInt16 globaltofred(fred* value);
