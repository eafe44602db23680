// Stand-in: picture info and picture rendering of the rendering subsystem replace
// this header and its .cpp. Objects have no picture info yet, so there is
// nothing to draw, move or click through.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

// Draws the object's picture; nothing without picture info.
void DrawPictureInfo(spot* part);
// Moves and resizes the rectangles of the object's picture info with it.
void offsetpicturerects(spot* part, const Rect* from, const Rect* to);
// Whether a click at the point falls through the object's picture (click-through
// pictures); false without picture info.
bool pictureclickthrough(const spot* part, Point pt);
