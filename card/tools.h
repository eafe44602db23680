// The tools of card windows: a mouse-down handed to the window's current
// tool, the browse tool's clicks on the card and on parts (buttons tracked
// with their highlight, native controls through the controls' own tracking),
// and the mouse source every tracking loop reads.
#pragma once

#include "platform/controls.h"
#include "platform/mactypes.h"
#include "state/windloc.h"

// Mouse sources of handletools: the real mouse, a click at one point (the
// button counts as released at once), a drag along a path to the end point.
enum : SInt16 { sourcemouse = 0, sourceclick = 1, sourcedrag = 2 };

// A mouse-down in the current card window at the point (card coordinates),
// handled by the window's tool; finish is the end of a dragged path. 0, an
// error, or -991 when a handler moved elsewhere or changed the part lists.
// Every tracking loop reads the mouse through the source given here.
[[nodiscard]] SInt16 handletools(Point start, Point end, SInt16 sender);

// The pattern and brush lists of the window's project become the ones the
// tools draw with and the brush cursor shows (mainglobals.patlist and
// mainglobals.brushlist); nothing changes for a window without a project head.
void takeprojectlists(const windloc& w);

// The mouse point by the current source (also the result).
Point getmouse(Point* where);
// 1 while the button counts as down by the current source.
SInt16 stilldown();

// The browse click on part n of the list: fields first go to the field
// click; buttons, graphics and locked fields are tracked until the release.
[[nodiscard]] SInt16 contutil(Handle parts, SInt16 n, Point where, SInt16 sender);
// The highlight of a classic autoHilite button while it is tracked: check
// boxes and radio buttons toggle (not on the final call), others follow on.
void invertutil(Handle parts, SInt16 n, SInt16 on, SInt16 final);
// The action procedure of tracked native controls (callback slot 266): each
// change becomes a "mouseStillDown" message with its parameter.
void PtoolRTtrackbtn(ControlRef control, ControlPartCode part);
// Answers 0 (callback slot 58).
SInt16 PtoolsRTfalseproc();

// The result of a creation tool as a message: -993 gives 0; 0 sends
// "newButton", "newField" or "newGraphic" to the last part of the list.
[[nodiscard]] SInt16 newmessage(Handle parts, SInt16 result);
// The result of a paint tool: 0 sends "cardPaint", -992 "newGraphic" and then
// "openPaint" to the new bitmap graphic; -993 gives 0.
[[nodiscard]] SInt16 cardpaintmessage(Handle parts, SInt16 result);
// "newButton", "newField" or "newGraphic" to the last part of the list, as if
// the window record were current: its card, shown in a window or not.
[[nodiscard]] SInt16 sendnewspotmessage(const windloc* location, Handle parts);
// Removes part n from the list with everything it owns.
void squashutil(Handle parts, SInt16 n);
// Shrinks the rectangle, its corner at the start point kept, until the bitmap
// it needs fits the limit (colour: 8 bits a pixel; the top bit of depth adds
// one more), at least once by 1 in 100.
void limitbits(Rect* r, Point start, Point end, SInt32 limit, SInt16 depth, SInt16 colour);
