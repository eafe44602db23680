// The pointer and object tools: selecting, moving and resizing parts.
#pragma once

#include "platform/mactypes.h"

// A mouse-down under an object tool on parts of the kind (0 graphics, 1
// buttons, 2 fields, 4 all): 0, an error or a handler's status.
[[nodiscard]] SInt16 hyperclick(SInt16 kind, Point where);
// A mouse-down under the pointer tool on the list the tools work on (the
// background's while it is edited, else the card's).
[[nodiscard]] SInt16 selectspot(Point where);
// The same on the given list: handles reshape, parts are selected and
// dragged, empty space drags a selection rectangle.
[[nodiscard]] SInt16 selectspot(Handle parts, Point where);

// The topmost part of the kind (4: any) under the point is selected and
// dragged (or double-clicked); done tells whether one was hit.
[[nodiscard]] SInt16 hyperdrag(Handle parts, SInt16 kind, Point where, SInt16* done);
// The selection state (1-5) of part n's handle under the point, with the
// handle's number in which (corners 1-4, a point's index, ends 1 and 2); 0
// when none is hit. A locked or hidden part has no handles.
SInt16 ptinhand(Handle parts, SInt16 n, Point where, SInt16* which);
// Drags the selected parts from part n: -1 when they moved, 0 when not (also
// when the "pointerDown" handler changed the part lists, card or window),
// else an error or a handler's status.
[[nodiscard]] SInt16 dragspot(Handle parts, SInt16 n, Point where);
// Outlines (exclusive-or) every selected, unlocked part moved by now - start.
void dragutil(Handle parts, Point start, Point now);
// Outlines (exclusive-or) part n as if its rectangle were rect.
void displayspot(Handle parts, SInt16 n, const Rect* rect);
// The reshaping loops: polygon point i, arc end 1 or 2, rotation of a polygon.
void sizepoly(Handle parts, SInt16 n, Point where, SInt16 i);
void shapearc(Handle parts, SInt16 n, Point where, SInt16 end);
void rotspot(Handle parts, SInt16 n, Point where);
// "pointerDown" to the card (toCard non-zero) or to part n, the port and
// pen kept.
[[nodiscard]] SInt16 sendpointerdown(SInt16 toCard, Handle parts, SInt16 n);
// The messages after a double click, a drag and a resize by the part's class
// ("doubleClickButton", "dragField", "resizeGraphic" ...); the record holding
// the list is marked changed. No drag message for a locked part.
[[nodiscard]] SInt16 dclickmessage(Handle parts, SInt16 n);
[[nodiscard]] SInt16 dragmessage(Handle parts, SInt16 n);
[[nodiscard]] SInt16 resizemessage(Handle parts, SInt16 n);
