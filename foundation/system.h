// Stand-in: the system capability and memory queries replace this file; only the stack guard is here.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>

// Bytes of stack left: mainglobals.stacklimit less the distance from the main
// thread's stack top to the current frame.
std::int64_t myStackSpace();
// 1 when fewer than n bytes of stack are left, else 0.
int nostack(std::int64_t n);
