// Stand-in: the card display's field geometry replaces this header and its .cpp.
// The text rectangles and the scroll bar rectangle of a field, in 16-bit
// rectangles until the text engine's 32-bit ones exist.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

// The four text margins {top, left, bottom, right}.
void fldmargins(const spot* part, Rect* margins);
// The destination (layout frame, moved up by the scroll) and view rectangles.
void ldestview(const spot* part, Rect* dest, Rect* view);
// The scroll bar's rectangle.
void controlrect(const spot* part, Rect* bounds);
// Width of the field's scroll bar (0 when it shows none).
SInt16 fieldbarwidth(const spot* part);
