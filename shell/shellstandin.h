// Shell services that project storage calls before the shell exists.
#pragma once

#include "platform/mactypes.h"

// Stand-in: the shell's fatal error alert replaces this. 0 returns 0; any
// other status is fatal: it is reported on standard error and the program ends.
OSErr checkerr(OSErr status);

// Stand-in: the shell's memory query replaces this. The largest free block
// less a 120000-byte reserve, at most 0x7fffffff.
SInt32 availmem();
