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

struct fieldtail;

// Stand-in: the shell's utilities replace this. Writes the default text
// font, size and style of new fields (mainglobals.textfont, textsize,
// textstyle) into a field text's tail; its other words stay.
void setdefaultail(fieldtail* tail);

// Stand-in: the shell's utilities replace this. A new script handle: kind 0
// the empty script, 1 the default button script (item 7 of string list
// 1000), 2 item 8; each followed by the 24-byte script-editor trailer {13,
// 0, settings words 2, 3 and 4, insertion offset, six zero bytes, editor
// rectangle 60, 20, 322, 492}. Null when memory is short.
Handle newscript(SInt16 kind);

// Stand-in: the shell's window utilities replace this. True when the window
// has the textured (metal) look; false for no window.
bool IsMetalWindow(WindowRef window);
