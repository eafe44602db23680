// Window layering and activation: the top card window, the document and
// floating layers, ordering, selecting and highlighting windows, and hiding
// the palettes while the player is in the background.
#pragma once

#include "platform/events.h"
#include "platform/mactypes.h"
#include "platform/windows.h"

// The front-most visible document card window; failing that the front-most
// visible palette card window, then the front-most document and palette card
// windows even if invisible; else 0.
WindowRef topwindow();
// The first and last windows of the document layer and of the floating layer
// among the player's windows, front to back; 0 where there is none.
void locatewindows(WindowRef* firstdoc, WindowRef* lastdoc, WindowRef* firstfloat, WindowRef* lastfloat);
// Moves a window directly behind another (0: to the back of its layer).
void sendbehind(WindowRef window, WindowRef behind);
// Keeps the message box and the floating windows above everything else, in
// one block in their order, the message box first.
void orderwindows();
// Brings a window forward within its layer and refreshes highlighting.
void selectwindow(WindowRef window);
// Highlights and unhighlights all windows after a change of order or of the front process.
void hilitewindows();
// Highlights or unhighlights one window with what follows its state (root
// control, scroll bars, movies, the message box's text, an attached sheet).
void hiliteone(WindowRef window, SInt16 on);
// Shows or hides the desktop's floating windows.
void showpals();
void hidepals();
// Hides the palette windows while the player is in the background (not with
// dontHidePalettes) and shows again those meant to be visible.
void showHidePalettes(SInt16 show);
// Shows or hides a window, with the zoom transition from the transitionLoc
// point when allowTransitions is set (none when the point is -32767,-32767).
void myShowWindow(WindowRef window);
void myHideWindow(WindowRef window);
// Lets a dialog that runs its own loop redraw another window's pending
// update (the update event's message names the window): a dialog, the
// visible message box or a card window. 1 when it was handled; 0 when the
// update is the dialog's own or names no window.
SInt16 updateBehind(WindowRef dialogwindow, const EventRecord* event);
