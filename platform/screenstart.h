// Making the screen at start-up. Its pixels are the first large block the
// player asks for; without memory for them the start ends with a message,
// where a later first use could only fail.
#pragma once

#include "platform/mactypes.h"

namespace velscreen {

// Makes the screen at the size given, or (0 x 0) at its default size unless
// it is made already; false when there is no memory for its pixels, which
// leaves no screen made.
bool open(SInt16 width = 0, SInt16 height = 0);

} // namespace velscreen
