// The handle-validity probe: whether a 32-bit value is a live handle.
#pragma once

#include "platform/mactypes.h"

// False for 0, for every value up to 0x7FFE and for all bits set. Unarmed,
// true for any other value without looking at it. Armed, the Memory
// Manager's exact lookup decides, with faults of memory access caught
// (SIGBUS and SIGSEGV answer false), and the block's address must be set.
bool ishandlevalid(UInt32 h);
// Arms the probe (flag not 0) or disarms it, only while validateUserProps
// is set: the previous flag; otherwise nothing changes and the answer is 0.
SInt16 installsigcatchers(SInt16 flag);
