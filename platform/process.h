// Process queries of the desktop layer.
// Stand-in: only the process serial number; the process module of the desktop layer replaces this
// header.
#pragma once

#include "platform/mactypes.h"

// Identifies a running process (8 bytes).
struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;
};
static_assert(sizeof(ProcessSerialNumber) == 8);
