// Stand-in: the foundation's window and screen helpers replace this file.
#include "foundation/screenlock_standin.h"

#include "platform/screen.h"
#include "shell/mainglobals.h"

SInt32 lockscreen() {
    if (mainglobals.lockdepth++ == 0) DisableScreenUpdates();
    return mainglobals.lockdepth;
}

SInt32 unlockscreen() {
    if (mainglobals.lockdepth > 0 && --mainglobals.lockdepth == 0) EnableScreenUpdates();
    return mainglobals.lockdepth == 0 ? 1 : 0;
}

void EconomyFlush(GrafPtr port, RgnHandle region) {
    if (port && QDIsPortBuffered(port)) QDFlushPortBuffer(port, region);
}

void myEraseRect(const Rect* r, const windloc*) { EraseRect(r); }

void loctorect(SInt16 h, SInt16 v, Rect* r) {
    SInt16 width = SInt16(r->right - r->left), height = SInt16(r->bottom - r->top);
    r->left = SInt16(h - width / 2);
    r->top = SInt16(v - height / 2);
    r->right = SInt16(r->left + width);
    r->bottom = SInt16(r->top + height);
}

void resetbgfields() {}

void GetRidOfThatSheetNow(windloc* location) { location->flags = UInt16(location->flags & ~1u); }

void dumpfield() {
    if (mainglobals.fieldidx < 0) mainglobals.fieldwe = WEReference();
}
