// Stand-in: the miscellaneous utilities (foundation/miscutil.h) replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

// A random whole number from 1 to n (1 for n below 1).
void randomrange(SInt32 n, SInt32* out);
