// Stand-in: dragging, growing, zooming, metal windows and palette transparency of the shell
// replace these; the desktop layer drags, grows and zooms by itself and nothing is sent.
#include "shell/windowmotion.h"

#include "shell/mainglobals.h"

void HandleDragClick(WindowRef window) { mydragwindow(window, 1); }

SInt16 mydragwindow(WindowRef window, SInt16) {
    Rect before{}, after{};
    GetWindowBounds(window, kWindowContentRgn, &before);
    DragWindow(window, mainglobals.event.where, nullptr);
    GetWindowBounds(window, kWindowContentRgn, &after);
    return before == after ? 0 : 1;
}

void HandleGrowClick(WindowRef window) {
    Rect bounds;
    ResizeWindow(window, mainglobals.event.where, nullptr, &bounds);
}

void doCustomZoom(WindowRef window) {
    ZoomWindow(window, IsWindowInStandardState(window, nullptr, nullptr) ? inZoomIn : inZoomOut, true);
}

void setmetaleraseprocs(GrafPtr) {}
void myDrawMetalGrow(WindowRef) {}
void checkpalettealpha() {}

bool IsMetalWindow(WindowRef window) {
    WindowAttributes attributes = 0;
    return window && IsValidWindowPtr(window) && GetWindowAttributes(window, &attributes) == noErr &&
           (attributes & kWindowMetalAttribute);
}
