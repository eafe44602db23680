// Stand-in: the property dispatcher and the script constants replace this file; only the global
// properties the script engine depends on are read and set here.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "script/atom.h"

struct hier;

// The value of the constant word (5001-5037) at the tokens; count 1.
SInt16 constant(atom* tokens, SInt32* count, fred* value);
// The value of the property reference at the tokens ("the" and the word, or
// the word and "of" ...).
SInt16 property(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
// The value of a user property of an object ("the name of object").
SInt16 userprop(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
// The "set" command.
SInt16 comset(hier* h, atom* tokens, const UInt8* text, Handle vars);
