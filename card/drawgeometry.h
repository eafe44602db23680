// Geometry of the drawing and paint tools while they track the mouse: the
// shift key's squares, horizontal and vertical segments and axis lock.
#pragma once

#include "platform/mactypes.h"

// With shift held, squares the rectangle of the two points in place.
void shiftrect(Rect* r, Point start, Point end);
// With shift held or force set, makes the segment from the anchor to the
// point horizontal or vertical by changing the point.
void shiftpoint(Point anchor, Point* point, SInt16 force);
// The shift-drag axis lock of the point relative to the anchor; the axis
// state (0 undecided) is kept by the caller between readings.
void constrain(Point anchor, Point* point, SInt16* axis);
