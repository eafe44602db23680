// Stand-in: the foundation's screen locks and throttled flushing replace these; every flush is
// made at once.
#include "foundation/screenlock.h"

#include "platform/screen.h"
#include "platform/windows.h"
#include "shell/mainglobals.h"

SInt32 lockscreen() {
    if (mainglobals.lockdepth++ == 0) DisableScreenUpdates();
    return mainglobals.lockdepth;
}

SInt16 unlockscreen() {
    if (mainglobals.lockdepth > 0 && --mainglobals.lockdepth == 0) EnableScreenUpdates();
    return mainglobals.lockdepth == 0 ? 1 : 0;
}

void EconomyFlush(GrafPtr port, RgnHandle region) {
    if (port && GetWindowFromPort(port)) QDFlushPortBuffer(port, region);
}
