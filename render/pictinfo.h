// The picture info of objects (the 102-byte record of alternate type 1 and
// the picture of type 2) and the drawing of their pictures.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

// Gives the part a zeroed 102-byte picture info (alternate type 1) and an
// empty picture (alternate type 2), creating its alternate-data list.
void New_PictInfoHandle(spot* part);
// Installs data as the part's picture (alternate type 2); the part takes the handle.
void SetPictInfoHandle(spot* part, Handle data, int flag);
// Draws the object's picture.
void DrawPictureInfo(spot* part);
// Moves and resizes the rectangles of the object's picture info with it.
void offsetpicturerects(spot* part, const Rect* from, const Rect* to);
// Of an alternate-data list (0 for none): the picture's click-through flag
// (0 or 1), its click-through level and its opacity (100 less its transparency).
SInt16 GetClickThrough(Handle alts);
SInt16 GetClickThroughThreshold(Handle alts);
SInt16 GetOpacity(Handle alts);
// Whether a click at the point falls through the object's picture (click-through pictures).
bool pictureclickthrough(const spot* part, Point pt);
