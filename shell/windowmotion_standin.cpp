// Stand-in: dragging, growing, zooming, metal windows and palette transparency of the shell
// replace these; the desktop layer drags, grows and zooms by itself and nothing is sent.
#include "shell/windowmotion.h"

#include "platform/standins.h"
#include "shell/mainglobals.h"

void HandleDragClick(WindowRef window) { VELMORA_STANDIN(); mydragwindow(window, 1); }

SInt16 mydragwindow(WindowRef window, SInt16) {
    VELMORA_STANDIN();
    Rect before{}, after{};
    GetWindowBounds(window, kWindowContentRgn, &before);
    DragWindow(window, mainglobals.event.where, nullptr);
    GetWindowBounds(window, kWindowContentRgn, &after);
    return before == after ? 0 : 1;
}

void HandleGrowClick(WindowRef window) {
    VELMORA_STANDIN();
    Rect bounds;
    ResizeWindow(window, mainglobals.event.where, nullptr, &bounds);
}

void doCustomZoom(WindowRef window) {
    VELMORA_STANDIN();
    ZoomWindow(window, IsWindowInStandardState(window, nullptr, nullptr) ? inZoomIn : inZoomOut, true);
}

void setmetaleraseprocs(GrafPtr) { VELMORA_STANDIN(); }
void myDrawMetalGrow(WindowRef) { VELMORA_STANDIN(); }
void checkpalettealpha() { VELMORA_STANDIN(); }

bool IsMetalWindow(WindowRef window) {
    VELMORA_STANDIN();
    WindowAttributes attributes = 0;
    return window && IsValidWindowPtr(window) && GetWindowAttributes(window, &attributes) == noErr &&
           (attributes & kWindowMetalAttribute);
}
