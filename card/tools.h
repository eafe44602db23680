// The tools of card windows: a mouse-down handed to the current tool.
#pragma once

#include "platform/mactypes.h"

// A mouse-down in the current card window at the point (card coordinates).
// The browse tool: the topmost part under the point (card parts first, then
// background parts) or else the card gets "mouseDown" and then "mouseUp".
// The status of the handlers.
SInt16 handletools(Point start, Point end, SInt16 flag);
