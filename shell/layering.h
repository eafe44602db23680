// Window layering and activation: the top card window, the document and
// floating layers, ordering, selecting and highlighting windows, and hiding
// the palettes while the player is in the background.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// The front-most visible document card window; failing that the front-most
// visible palette card window, then the front-most document and palette card
// windows even if invisible; else 0.
WindowRef topwindow();
// The first and last windows of the document layer and of the floating layer
// among the player's windows, front to back; 0 where there is none.
void locatewindows(WindowRef* firstdoc, WindowRef* lastdoc, WindowRef* firstfloat, WindowRef* lastfloat);
// Keeps the message box and the floating windows above everything else.
void orderwindows();
// Brings a window forward within its layer and refreshes highlighting.
void selectwindow(WindowRef window);
// Highlights and unhighlights all windows after a change of order or of the front process.
void hilitewindows();
void hiliteone(WindowRef window, SInt16 on);
// Hides the palette windows in the background and shows them again.
void showHidePalettes(SInt16 show);
