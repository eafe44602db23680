// Shell services that project storage calls before the shell exists.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// Stand-in: the shell's fatal error alert replaces this. 0 returns 0; any
// other status is fatal: it is reported on standard error and the program ends.
OSErr checkerr(OSErr status);

// Stand-in: the shell's memory query replaces this. The largest free block
// less a 120000-byte reserve, at most 0x7fffffff.
SInt32 availmem();

// Stand-in: the shell's window utilities replace this. True when the window
// has the textured (metal) look; false for no window.
bool IsMetalWindow(WindowRef window);

// Stand-in: the project opening of the shell replaces this. Opens the project
// file name of the folder as the current window (window 1, card 1): 0, or an
// error number when the file cannot be opened.
OSErr lowopen(ConstStr255Param name, SInt16 volume, SInt32 folder, SInt16 flag);
// Stand-in: the close sequence of the shell replaces this. Closes the current
// window; closing the last one quits. 0, or the status that kept it open.
OSErr closewindow();
// Stand-in: the start-up error dialog of the shell replaces this. Reports
// string list 1002 item n and ends the process.
[[noreturn]] void startuperror(SInt16 n);
