// Field geometry and scroll range: the text rectangles and the scroll bar
// of a field.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"
#include "state/werec.h"

// The destination (layout frame, moved up by the scroll) and view rectangles,
// computed in 32 bits: the frame, margins, pen, ruler strip and scroll bar
// taken off the part's rectangle.
void longdestview(const spot* part, LongRect* dest, LongRect* view);
// The same in 16 bits (coordinates beyond them pinned).
void ldestview(const spot* part, Rect* dest, Rect* view);
// The 16-bit variant used to hit-test the text under the mouse: the
// destination's top 1 pixel lower without wide margins, no ruler strip and
// no list adjustment.
void destview(const spot* part, Rect* dest, Rect* view);
// The scroll bar's rectangle.
void controlrect(const spot* part, Rect* bounds);
// The ruler's strip at the top of a text field with a ruler (empty otherwise).
void rulercontrolrect(const spot* part, Rect* bounds);
// Width of the field's scroll bar (0 when it shows none).
SInt16 fieldbarwidth(const spot* part);
// Height of the ruler strip.
enum : SInt16 { rulerstrip = 31 };

// The scroll of part n computed from its text record: with adjust the text
// is moved back within its room first; the part's stored scroll follows the
// value (written back; with update the record is redrawn). Every out
// argument may be null. 1 when the stored scroll changed. A record without
// the scroll-bar flag just gets the part's rectangles.
int recalcfldscroll(Handle partlist, SInt16 index, WEReference we, bool update = true, bool adjust = true,
                    SInt32* value = nullptr, SInt32* minimum = nullptr, SInt32* maximum = nullptr,
                    SInt32* page = nullptr);
// The text area's top and bottom (view less margins) that the last
// recalcfldscroll of a scrolling record found.
SInt32 fieldpintop();
SInt32 fieldpinbot();
