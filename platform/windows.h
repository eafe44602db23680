// Window Manager of the desktop layer.
// Stand-in: only the window reference type; the window manager of the desktop layer replaces this
// header.
#pragma once

#include "platform/mactypes.h"

// A window of the emulated desktop, named by a 32-bit id (0 = no window), so
// that records with a fixed byte layout can hold one in four bytes.
using WindowRef = UInt32;
