// Field geometry and scroll range: the text rectangles and the scroll bar
// of a field.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"
#include "textengine/werec.h"

// The destination (layout frame, moved up by the scroll) and view rectangles.
void ldestview(const spot* part, Rect* dest, Rect* view);
// The same as the text engine's 32-bit rectangles.
void longdestview(const spot* part, LongRect* dest, LongRect* view);
// The scroll bar's rectangle.
void controlrect(const spot* part, Rect* bounds);
// The ruler's strip at the top of a text field with a ruler (empty otherwise).
void rulercontrolrect(const spot* part, Rect* bounds);
// Width of the field's scroll bar (0 when it shows none).
SInt16 fieldbarwidth(const spot* part);
// Recomputes and redraws a field's scroll bar after its text changed.
void recalcfldscroll(Handle partlist, SInt16 index, WEReference we);

// Procedures handed to the platform through the callback table.
// Not built yet (stand-in): a field's destination and view rectangles.
void destview();
