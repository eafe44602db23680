// Selections inside the bitmap being painted, and the paint clipboard.
#pragma once

#include "platform/mactypes.h"
#include "platform/scrap.h"

// 1 when the point is within 2 pixels of a selected pixel of the lasso
// selection of the list's open bitmap.
SInt16 ptinlasso(Handle parts, Point where);
// The tightest rectangle around the non-blank pixels of an 8-bit buffer over
// bounds: 1 and the rectangle, or 0 (out unchanged) when every pixel is blank.
SInt16 bounder(Handle pixels, const Rect* bounds, SInt16 colour, Rect* out);
// Commits a lasso or rectangular selection into the bitmap and drops it.
void killasso();
void killselect();
// Selects the whole bitmap.
void selallbits();
// Clears the selection (cut, clear and the delete key).
void clearbits();
// The selection as a 'PICT' on the clipboard (cleared first) or on a scrap.
void copybits();
void servicescopybits(ScrapRef scrap);
// The clipboard's (or a scrap's) 'PICT' pasted as a floating selection.
void pastebits();
void servicespastebits(ScrapRef scrap);
// The content mask of the selection buffer into the mask world: pixels that
// white pixels do not connect to the edge of the bitmap.
void contentmask();
