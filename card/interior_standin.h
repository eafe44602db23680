// Stand-in: the card window's clipping routines replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

// The card area of the current window: here the current port's rectangle.
void getinterior(Rect* interior);
