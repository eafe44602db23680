// Stand-in: the shell's window geometry and colour palettes replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "shell/windloc.h"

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
