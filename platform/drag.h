// Drag Manager of the desktop layer.
// Stand-in: only the drag reference type; the drag module of the desktop layer replaces this
// header.
#pragma once

#include "platform/mactypes.h"

// A drag being tracked or received, named by a 32-bit id (0 = none).
using DragRef = UInt32;
