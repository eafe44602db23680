// Stand-in: the application shell (window list, message box, event loop, start-up) replaces this file;
// only what the script engine calls is here.
#pragma once

#include "foundation/fred.h"
#include "platform/events.h"
#include "platform/mactypes.h"
#include "platform/windows.h"
#include "shell/windloc.h"

// Copies the window-list entry of the window into the destination: 1 when
// found, 0 otherwise (destination unchanged).
int getwind(WindowRef window, windloc* destination);
// Copies the window-list entry whose cardstamp is the stamp: 1 when found.
int getflip(UInt32 stamp, windloc* destination);
// Shows the value in the message box: flag 0 puts its first line into the
// contents, flag 1 only draws it. The caller releases the value.
void drawmessage(fred* value, UInt16 flag);
// Takes the next event of the given kinds without waiting: 1 when one came.
int getnextevent(EventMask mask, EventRecord* event);
// Redraws the window for its update event.
void updatewindow(WindowRef window, SInt16 flag);
// The front-most visible card window, or 0.
WindowRef topwindow();
// The current menu set's entries and their number.
Handle currentline();
SInt16 currentnumlines();
// Non-zero when the reference names the dock menu.
int isdockmenuline(const void* line);
// Start-up: clears mainglobals and makes what the engine needs (global
// table, result, level, repeat, switch and expression stacks, the empty
// script, the message box text, the number format, the keyword hash, the
// script cache and the target-name buffer).
void initglobs();
// Releases everything initglobs made, the script cache and the window list.
void dumpglobs();

// Flushes the buffered ports of the open windows when a flush is pending
// and a tick has passed since the last one.
void checkflush(UInt32 ticks);
