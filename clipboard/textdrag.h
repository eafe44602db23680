// Text drags: the open field's selection dragged out in the styled-text
// flavours, the blinking drop caret a text drag shows over a field, and the
// gathering of dropped text and rich text into a text record.
#pragma once

#include "platform/drag.h"
#include "platform/mactypes.h"
#include "state/werec.h"

// Drags the open field's selection from a click at where (local to the
// current port, the coordinates of the field's record; the time and keys
// those of mainglobals.event). 1 when the drag ended in a taken drop, else
// 0. moved, when given, tells whether a drag started at all (false when the
// click was outside the selection or the mouse was released unmoved).
SInt16 DragText(Point where, bool* moved = nullptr);

// The send procedure of text drags (callback slot 311): the selection of the
// source record (refcon) streamed in the flavour asked. Always 0.
[[nodiscard]] OSErr MySendTextDataProc(FlavorType flavor, void* refcon, DragItemRef item, DragRef drag);

// One tracking step of the drop caret over field index of list, whose text
// record is we; point is the drag's mouse in card coordinates. Scrolls a
// scrolling field whose edge band the mouse is in, keeps the insertion offset
// (gDrag.insertposition) and blinks the caret.
void DoInsertCaret(Point point, Handle list, SInt16 index, WEReference we);
// Draws or erases (exclusive-or) the caret at a text offset of the record.
void weDrawCaret(SInt32 offset, WEReference we);
// Takes a shown caret off the screen (drawn again through the record it was
// drawn in) and forgets it.
void erasedropcaret(WEReference we);

// Appends the text of drag item number (from 1) to the end of the record:
// 0, -108 when memory is short, or a file error.
[[nodiscard]] OSErr CollectOneDraggedTextItem(DragRef drag, UInt16 number, WEReference we);
// Appends the rich text of drag item number at the record's selection: 0,
// -108 or -41 for memory, -1852 without the text services, 186 when the
// item's catalog entry cannot be read, or a file, converter or reader error.
[[nodiscard]] OSErr CollectOneRTFItemIntoWERec(DragRef drag, UInt16 number, WEReference we);
// Deletes the open field's selection for a move of text within it (widened
// by the smart-cut rule and by the space after a whole word) and corrects
// the insertion offset when it lay after the selection.
void weAdjustInsertPtForMove(SInt32* insertion);
