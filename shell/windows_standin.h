// Stand-in: the shell's window layering, geometry, palettes, front-process
// check and offscreen buffer replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "shell/windloc.h"

// Sets mainglobals.suspended from the host's focus; 1 when it changed.
SInt16 checkfront();
// Brings the window forward within its layer and refreshes the highlighting.
void selectwindow(WindowRef window);
// Keeps the floating windows above the others.
void orderwindows();
// Highlights the front window of the document layer and no other.
void hilitewindows();
// Reloads the shared palette for the top card window; no palettes here.
void buildpalette();

// Shrinks the rectangle (keeping its top-left) to the offscreen buffer's size.
void limitrect(Rect* r);
// Shrinks it to the window's background size (plus the scroll bars of a
// scrolling window), unless windows are not limited and the window lacks doLimitWindow.
void limitrectoback(Rect* r, const windloc* location);
// The window's content rectangle in global coordinates; empty without a valid window.
void windtorect(WindowRef window, Rect* r);
// Moves and sizes the window so that its content is the rectangle (limited first, in place).
void rectowind(Rect* r, WindowRef window);

// The offscreen buffer: a 32-bit world of the main screen's size, made on first use.
GWorldPtr GetOffScreenWorld();
Rect GetOffScreenBounds();
void DisposeOffScreen();
