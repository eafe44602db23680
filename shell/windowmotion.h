// Window dragging, growing, zooming, window geometry, metal windows, colour
// palettes and palette transparency.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "shell/windloc.h"

// A click in a window's drag region: drags it, tells it and sends "dragWindow".
void HandleDragClick(WindowRef window);
// Drags the window (bringing it forward when front is set): 1 when it moved.
SInt16 mydragwindow(WindowRef window, SInt16 front);
// A click in a window's grow region.
void HandleGrowClick(WindowRef window);
// Zooms the current window between its sizes.
void doCustomZoom(WindowRef window);
// The erase procedures of metal windows for the current port.
void setmetaleraseprocs(GrafPtr port);
// Draws a metal window's grow box.
void myDrawMetalGrow(WindowRef window);
// Follows paletteOpacity for the palette windows.
void checkpalettealpha();
// True when the window has the textured (metal) look; false for no window.
bool IsMetalWindow(WindowRef window);
// Reloads the shared palette for the top card window.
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

// Procedures handed to the platform through the callback table.
// Not built yet (stand-ins): window menu zooms, live resizing, redrawing after
// a drag, expanding and collapsing, and the window definition.
void PeditRTHandleWindowMenuZooms();
void PeditRTRedrawForLiveResize();
void PeditRTRedrawForDrag();
void PappRTExpandCollapseWindowProc();
void widget();
