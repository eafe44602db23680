// Stand-in: the Resource Manager's string-list call until platform/resources.h replaces it.
#pragma once

#include "platform/mactypes.h"

// Item index (1-based) of string list strListID into theString; the empty
// string when the list or the item does not exist.
void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);
