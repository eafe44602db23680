// Points and rectangles: the value texts of a rectangle's twelve location
// words, and what setting them does.
#pragma once

#include "commands/move.h"
#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/mactypes.h"

struct hier;

// The readers of a point and a rectangle written in a statement (getloc,
// getrect) are the commands' (commands/move.h).
// The location word's reading of the rectangle as a new owned value; an
// unknown word leaves the value unset.
[[nodiscard]] SInt16 rectoresult(UInt16 word, const Rect* rect, fred* value);
// Applies a new value of the location word to the rectangle: a point (h, v)
// or a number n. rect leaves the rectangle as it was.
void makearect(UInt16 word, SInt32 h, SInt32 v, SInt32 n, Rect* rect);
