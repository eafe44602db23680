// What the shell asks of the multimedia layer: movies of windows, the idle
// steps of modem dialing and printing.
#pragma once

#include "platform/events.h"
#include "platform/mactypes.h"
#include "platform/windows.h"

// Disposes of every movie shown in the window; redraws it when redraw is set.
void dumpmoovs(WindowRef window, SInt16 redraw);
// Redraws the movie controllers of the window (0: of every window).
void updatemovies(WindowRef window);
// Offers the event to the movie controllers: non-zero when one took it.
SInt16 checkmovies(const EventRecord* event);
// After a modem dial, hangs up once the stored time has passed (or with force).
void checkdialing(SInt16 force, UInt32 now);
void checkprinting();
