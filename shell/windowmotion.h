// Window dragging, growing, zooming, metal windows and palette transparency.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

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
