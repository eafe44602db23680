// The open field's selection, caret and undo state, for the functions that
// report them.
#pragma once

#include "platform/mactypes.h"

// The selection of the open field, pinned to its text, and its text handle:
// false when no field is open.
bool openfieldselection(SInt32* start, SInt32* end, Handle* text);
// The top of the caret at the start of the selection, in port coordinates
// narrowed to a point; (0, 0) when no field is open.
Point openfieldcaret();
// True when a field is open and its undo (or redo) list holds an action.
bool openfieldcanundo(bool redo);
