// Stand-in: the shell's window geometry and colour palettes replace this file.

#include "platform/standins.h"
#include "shell/mainglobals.h"
#include "shell/offscreen.h"
#include "shell/windowmotion.h"
#include "storage/records.h"

#include <algorithm>

void buildpalette() { VELMORA_STANDIN(); }

void limitrect(Rect* r) {
    VELMORA_STANDIN();
    Rect b = GetOffScreenBounds();
    if (EmptyRect(&b)) return;  // no buffer yet: nothing to keep within
    r->right = SInt16(std::min<int>(r->right, r->left + (b.right - b.left)));
    r->bottom = SInt16(std::min<int>(r->bottom, r->top + (b.bottom - b.top)));
}

void limitrectoback(Rect* r, const windloc* location) {
    VELMORA_STANDIN();
    if (!location->wind || !location->back) return;
    windrec w = loadrec<windrec>(deref(location->wind));
    if (mainglobals.dontlimitwds && !(w.flags & 0x4000)) return;
    backrec b = loadrec<backrec>(deref(location->back));
    int extra = w.short2 == 1 ? (mainglobals.sbarwidth ? mainglobals.sbarwidth : 15) : 0;
    r->right = SInt16(std::min<int>(r->right, r->left + b.width + extra));
    r->bottom = SInt16(std::min<int>(r->bottom, r->top + b.height + extra));
}

void windtorect(WindowRef window, Rect* r) {
    VELMORA_STANDIN();
    *r = Rect{};
    if (IsValidWindowPtr(window)) GetWindowBounds(window, kWindowContentRgn, r);
}

void rectowind(Rect* r, WindowRef window) {
    VELMORA_STANDIN();
    limitrect(r);
    if (!IsValidWindowPtr(window)) return;
    MoveWindow(window, r->left, r->top, false);
    SizeWindow(window, SInt16(r->right - r->left), SInt16(r->bottom - r->top), true);
}
