// Lists of the player's windows for the window functions.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

// One line per window of the class (100 card windows, 103 windows of
// external code), front to back, without the message box and tooltips: card
// windows by long ID (byid) or long name, others by title. Lines are joined
// by returns.
[[nodiscard]] SInt16 buildwindnames(fred* value, bool byid, SInt16 windowclass);
// Takes a pending mouse-down: its location, local to the current card
// window, becomes the click location. 1 when one was taken.
int mouseaction();
