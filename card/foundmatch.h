// The found text of the find command shown in its field.
#pragma once

#include "platform/mactypes.h"

// Shows begin to end of the field at index of the part list (of the current
// window, whose port is current): the field's own text record is set aside
// while a record made for the showing selects the range (a scrolling field
// is scrolled so that the range's line sits in the middle of the view,
// never past the end of the text) and, when the field and the pen are
// visible, draws the text and frames the range. found receives the range's
// rectangle within the view. True when the frame was drawn.
bool showfound(Handle list, SInt16 index, SInt32 begin, SInt32 end, Rect* found);
