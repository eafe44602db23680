// The pointer and object tools: selecting, moving and resizing parts.
#pragma once

#include "platform/mactypes.h"

// A mouse-down under an object tool on parts of the kind (0 graphics, 1
// buttons, 2 fields, 4 all): 0, an error or a handler's status.
SInt16 hyperclick(SInt16 kind, Point where);
// A mouse-down under the pointer tool.
SInt16 selectspot(Point where);
