// Stand-in: the foundation's window and screen helpers replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "shell/windloc.h"

// Raises the screen-lock depth (mainglobals.lockdepth), holding screen
// updates when it was 0; the new depth.
SInt32 lockscreen();
// Lowers it and lets updates show again at 0; 1 when the depth is 0.
SInt32 unlockscreen();
// Flushes a buffered window port (its region, or all of it) to the screen.
void EconomyFlush(GrafPtr port, RgnHandle region);
// Erases a rectangle of the window with the port's background.
void myEraseRect(const Rect* r, const windloc* location);
// Moves the rectangle so that its centre is (h, v), keeping its size.
void loctorect(SInt16 h, SInt16 v, Rect* r);
// Resets the per-card state of background fields; nothing is kept yet.
void resetbgfields();
// Takes down the sheet a window shows (windloc.flags bit 0); no window shows one yet.
void GetRidOfThatSheetNow(windloc* location);
// Forgets the open field's text record when no field is open.
void dumpfield();
