// Drag Manager of the desktop layer.
// Stand-in: only the drag reference type; the drag module of the desktop layer replaces this
// header.
#pragma once

#include "platform/mactypes.h"
#include "platform/slottable.h"

// A drag being tracked or received, named by a 32-bit id (0 = none; its own
// kind of platform/slottable.h id).
struct DragKind;
using DragRef = SlotId<DragKind>;
