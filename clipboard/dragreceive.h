// The built-in actions of drops and the tracking step of the browse tools:
// text, rich text and pictures into fields and graphics, and new parts made
// of dropped items in the pointer tools.
#pragma once

#include "platform/drag.h"
#include "platform/mactypes.h"

struct spot;
struct windloc;

// One tracking step over a browse-tool window: finds the target, hilites
// it and places the drop caret.
void TrackDragInBrowseWd(WindowRef window, DragRef drag, DragAttributes attributes, FlavorType flavor);
// Drops in a browse-tool window by kind: true when taken.
bool ReceiveTextDropInBrowseWd(WindowRef window, DragRef drag);
bool ReceivePictDropInBrowseWd(WindowRef window, DragRef drag);
bool receiverichtextinbrowsewd(WindowRef window, DragRef drag);
// A dragged button's icon given to the button it is dropped on, as that
// button's "mouseDrop" allows: false, with nothing done, when the drop is
// not on such a button; else *taken tells whether the drop was taken.
bool receiveiconinbrowsewd(WindowRef window, DragRef drag, bool* taken);
// The picture of a one-item drop embedded into the styled-text field under
// it at the insertion offset: true when taken.
bool receivepictureinbrowsefield(WindowRef window, DragRef drag);
// The picture an item brings: its 'PICT' flavour, else a picture file
// (from byte 512), else an image file the graphics importers read. -1 for
// an item without one (or whose flavour cannot be had), else 0 (*picture
// is the caller's) or the error to show: 190, 194, 195 or 226.
[[nodiscard]] SInt16 droppedpicture(DragRef drag, DragItemRef item, PicHandle* picture);
// Every item of a drop on a pointer-tool window made a part (each 10 pixels
// right and down of the one before): true when all were.
bool receiveitemsinpointerwd(WindowRef window, DragRef drag);
// Deselects every part of the window's card and background.
void deselectparts(const windloc& window);
// Whether the button shows an icon (its icon can be given to another).
bool dragspoticon(const spot& button);
