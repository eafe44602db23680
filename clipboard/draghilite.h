// The drop hilite: a 3-pixel band in the theme's drag-hilite colour along a
// region of the window under the drag, inside or outside it, with the
// pixels under it saved so that taking it away needs no redrawing.
#pragma once

#include "platform/drag.h"
#include "platform/mactypes.h"
#include "state/werec.h"

struct spot;
struct windloc;

// Draws the band along the region (local to the window under the drag);
// only while the drag is in the window (tracking message 3).
void myShowDragHilite(DragRef drag, RgnHandle region, bool inside);
// Takes the band away: its pixels put back and the region emptied.
void myHideDragHilite();
// Puts the saved pixels back on the screen when put is true, and forgets them.
void restorehilitebits(bool put);
// The bands of a field and of a whole card window.
void HiliteDragField(DragRef drag, const spot& part);
void HiliteDragWindow(DragRef drag, WindowRef window);
// The band of the part a drop would go to without an insertion point (a
// graphic taking a picture, a part listing the drag's flavours): a field as
// a field, a part that shows its frame and no picture inside that frame.
void HiliteDragTarget(DragRef drag, const spot& part);

// Whether the local point lies on the part's shape (2 pixels of tolerance
// around its rectangle; lines and polygon edges within half the pen size
// and 2). showinvisible: hidden parts count too.
bool lowinsidespot(const spot& part, Point pt, bool showinvisible);

// The drop targets under a global point of the window under the drag; each
// copies the part it finds into gDrag.targetobj and gives its list and
// index. The open field when it takes the drag (with its record); another
// field that takes it (with its record, made for it when it has none); a
// graphic that takes picture data.
bool DragIsInOpenField(Point global, Handle* list, SInt16* index, WEReference* record);
bool DragIsInOtherField(Point global, Handle* list, SInt16* index, WEReference* record);
bool DragIsInPictureDataContainer(Point global, Handle* list, SInt16* index);
// The topmost part under the point (the dragged part passed over) when it
// allows drops, is no read-only field and its favourite flavours fit the
// drag; copied into gDrag.targetobj like the others.
bool DragIsOnFavoritePart(Point global, DragRef drag, Handle* list, SInt16* index);
// The topmost part under the point (the dragged part passed over) when it
// is a button of style 200 to 202 that allows drops: one that takes the
// icon of a dragged button.
bool DragIsOnIconButton(Point global, Handle* list, SInt16* index);
// A global point in card coordinates of a card window (its scroll offsets).
Point dragcardpoint(WindowRef window, const windloc& location, Point global);
