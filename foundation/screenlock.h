// Holding screen updates while several things change, and flushing window
// ports without flushing too often.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

// Raises mainglobals.lockdepth, holding screen updates from depth 1 on; the new depth.
SInt32 lockscreen();
// Lowers it, letting updates through again at 0: 1 when the depth is 0.
SInt16 unlockscreen();
// Flushes a buffered window port to the screen (within region, or all).
void EconomyFlush(GrafPtr port, RgnHandle region);
