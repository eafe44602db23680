// Property listings of objects.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct objread;

// The listing of a part (button, field or graphic, by its class) as a new
// text value: 0, 11 when the part is not in its list, 43 for a style
// without a word.
SInt16 GetSpotProps(const objread* ref, fred* value);
// The listing of a card, background, window, menu or project.
SInt16 recordprops(const objread* ref, fred* value);
