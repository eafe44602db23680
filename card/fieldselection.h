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

// The whole text of the text graphic being edited selected and redrawn.
void selectgraphictext();
// The open field's text: where 10001 (after) puts the caret at its end,
// 10003 (before) at its start, anything else selects it all; the field and
// its ruler are redrawn.
void selectopenfield(SInt16 where);
// Selects the range in the open field as selectext does (10001 after: the
// caret at its end, 10003 before: at its start) and scrolls the start of the
// selection into the middle of the view (the scroll kept within the text)
// when it lay outside the view before or lies outside it now, with the
// scroll bar and ruler redrawn.
void selectinopenfield(SInt32 start, SInt32 end, SInt16 mode);
