// Points and rectangles: the one reader of the point and rectangle values of
// every command, and the twelve location words of a rectangle.
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/mactypes.h"

struct hier;

// Reads a point, h,v: two expressions written in the statement, or one
// operand whose text is evaluated as two expressions separated by a comma in
// the running handler's context (an empty item is 0; what follows the second
// is ignored). The count covers the statement's tokens read. 39 without a
// comma, 13 for an item that is no integer.
[[nodiscard]] SInt16 getloc(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, SInt32* ph, SInt32* pv);
// Reads a rectangle, left,top,right,bottom, the same way.
[[nodiscard]] SInt16 getrect(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, Rect* rect);
// The location word's reading of the rectangle as a new owned value; an
// unknown word leaves the value unset.
[[nodiscard]] SInt16 rectoresult(UInt16 word, const Rect* rect, fred* value);
// Applies a new value of the location word to the rectangle: a point (h, v)
// or a number n. rect leaves the rectangle as it was.
void makearect(UInt16 word, SInt32 h, SInt32 v, SInt32 n, Rect* rect);
