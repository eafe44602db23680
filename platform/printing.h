// Printing sessions of the desktop layer.
// Stand-in: only the reference types the global record holds; the printing module of the desktop
// layer replaces this header.
#pragma once

#include "platform/mactypes.h"

// A printing session, its page format and its print settings, each named by
// a 32-bit id (0 = none).
using PMPrintSession = UInt32;
using PMPageFormat = UInt32;
using PMPrintSettings = UInt32;
