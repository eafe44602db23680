// Stand-in: the shell's window layering, geometry, palettes, front-process check and offscreen buffer replace
// this file.
#include "shell/windows_standin.h"

#include "platform/screen.h"
#include "shell/mainglobals.h"
#include "storage/records.h"

#include <algorithm>

namespace {

GWorldPtr offscreen = nullptr;

} // namespace

SInt16 checkfront() { return 0; }

void selectwindow(WindowRef window) {
    if (IsValidWindowPtr(window)) SelectWindow(window);
}

void orderwindows() {}

void hilitewindows() {
    if (mainglobals.windstyled) return;
    WindowRef front = FrontNonFloatingWindow();
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        WindowClass c = 0;
        GetWindowClass(w, &c);
        if (c == kDocumentWindowClass) HiliteWindow(w, w == front && !mainglobals.suspended);
    }
}

void buildpalette() {}

Rect GetOffScreenBounds() { return velscreen::bounds(); }

void limitrect(Rect* r) {
    Rect b = GetOffScreenBounds();
    r->right = SInt16(std::min<int>(r->right, r->left + (b.right - b.left)));
    r->bottom = SInt16(std::min<int>(r->bottom, r->top + (b.bottom - b.top)));
}

void limitrectoback(Rect* r, const windloc* location) {
    if (!location->wind || !location->back) return;
    windrec w = loadrec<windrec>(deref(location->wind));
    if (mainglobals.dontlimitwds && !(w.flags & 0x4000)) return;
    backrec b = loadrec<backrec>(deref(location->back));
    int extra = w.short2 == 1 ? (mainglobals.sbarwidth ? mainglobals.sbarwidth : 15) : 0;
    r->right = SInt16(std::min<int>(r->right, r->left + b.width + extra));
    r->bottom = SInt16(std::min<int>(r->bottom, r->top + b.height + extra));
}

void windtorect(WindowRef window, Rect* r) {
    *r = Rect{};
    if (IsValidWindowPtr(window)) GetWindowBounds(window, kWindowContentRgn, r);
}

void rectowind(Rect* r, WindowRef window) {
    limitrect(r);
    if (!IsValidWindowPtr(window)) return;
    MoveWindow(window, r->left, r->top, false);
    SizeWindow(window, SInt16(r->right - r->left), SInt16(r->bottom - r->top), true);
}

GWorldPtr GetOffScreenWorld() {
    if (!offscreen) {
        Rect b = GetOffScreenBounds();
        if (NewGWorld(&offscreen, 32, &b, CTabHandle{}, GDHandle{}, 0) != noErr) offscreen = nullptr;
    }
    return offscreen;
}

void DisposeOffScreen() {
    if (offscreen) DisposeGWorld(offscreen);
    offscreen = nullptr;
}
