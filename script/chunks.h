// Stand-in: the chunk expressions replace this file; chunks are not cut, and only whole variables,
// "it" and the message box resolve as containers.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "script/atom.h"

struct hier;
struct objread;

// Evaluates a whole chunk expression ("word 2 of line 3 of x") to a new
// owned text.
SInt16 sourcechunk(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
// Resolves a writable target into the reference's container fields.
SInt16 destination(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref,
                   SInt16 maycreate, SInt16 literalisit);
