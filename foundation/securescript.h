// Stand-in: the miscellaneous utilities replace this file; only the secured-script test is here.
#pragma once

#include "platform/mactypes.h"

// 0 for a plain script (also null or shorter than 8 bytes); otherwise the
// code of its secured form.
SInt16 securescript(Handle script);
