// Stand-in: each function family's own handler replaces its use of this helper.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct atom;
struct hier;

// Takes the atoms of a function call in any of its forms (*the F*, *the F
// of x*, *F of x*, *F(...)*) and answers the empty text.
SInt16 funstandin(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value);
