// Anchoring of a window's parts when the window is resized.
#pragma once

#include "platform/mactypes.h"
#include "shell/windloc.h"

// Records or applies the anchoring of the window's parts.
void resizespots(windloc* location, SInt16 mode, SInt16 record, SInt16 flag);
