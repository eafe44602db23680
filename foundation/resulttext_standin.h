// Stand-in: the result texts of foundation/ (preference values and result texts) replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

// Sets "the result" to result text 110 with the number in place of its
// placeholder; 0, or 37 when memory is short, 1 without a result handle.
SInt16 resultfilesystemerr(SInt32 n);
