// The remapping of a part list's colour indexes into the current colour table
// when parts come from another one.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

// Remaps the colour indexes of parts first to end - 1 of the list from the
// source table to the current one (mainglobals.curclut, else the current
// port's), while remapColor is on.
void changecolor(Handle partlist, SInt32 first, SInt32 end, CTabHandle source);
