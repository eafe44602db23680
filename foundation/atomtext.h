// Stand-in: the text primitives replace this header and its .cpp with a string form of atomchars.
// The other routines over atoms are in foundation/fred.h and foundation/texthand.h.
#pragma once

#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "platform/mactypes.h"
#include "script/atom.h"

// The token's text: the atom's cached string, else up to 255 characters of
// the script text at its offset.
void atomtostring(const atom* a, const UInt8* text, StringPtr out);
