// The window list: the open-window record (windloc) of every open project
// window, in the order the windows were opened, in one handle
// (mainglobals.windlist, mainglobals.windcount entries). The player works on
// a copy of the current window's record in mainglobals.curwind. Lookups go
// from the first entry to the last and take the first match.
//
// Also the small port routines the drawing code shares.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "state/windloc.h"

// Copies the record of the window into out: 1; 0 without copying for a null
// window, no open window, no list or no match.
int getwind(WindowRef window, windloc* out);
// The same by windloc.cardstamp.
int getflip(UInt32 stamp, windloc* out);
// Copies in over the record of the window: 1 when found.
int putwind(WindowRef window, const windloc* in);
// Replaces the window reference of the window's record: 1 when found.
int putwindowref(WindowRef window, WindowRef newwindow);
// Appends a copy of the record (the caller has checked memory).
void addwind(const windloc* record);
// Disposes of the window's movies and removes its record, keeping the order
// of the others: 1 when found.
int dumpwind(WindowRef window);

// A new graphics port (an offscreen world the size of the screen), made current.
void openport(GrafPtr* port);
void closeport(GrafPtr port);
GrafPtr currport();
// The standard bottleneck procedures.
void setstdprocs(QDProcs* procs);
// Gives the port the standard bottleneck procedures again.
void setstandarderaseprocs(GrafPtr port);
