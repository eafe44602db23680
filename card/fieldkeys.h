// The open field's record for the keys' built-in behaviour: the auto-tab
// measure of Return, selecting all of its text and redrawing it.
#pragma once

#include "platform/mactypes.h"

// Whether a new line started at the insertion point of the open field would
// fall below its view. The text, its selection, the undo history, the change
// count and the changed marks end as they were. False when no field is open.
bool openfieldnextlinehidden(SInt32 at);
// Selects all of the open field's text.
void openfieldselectall();
// Redraws the open field's text in its window.
void redrawopenfield();
