// System queries that the memory check uses before they exist.
#pragma once

#include "platform/mactypes.h"

// Stand-in: the system capability and memory queries of the foundation replace
// this. Free memory of the process in bytes, at most 2^31 - 1.
UInt32 FreeVMem();
