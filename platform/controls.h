// Control Manager of the desktop layer.
// Stand-in: only the control reference type; the control manager of the desktop layer replaces this
// header.
#pragma once

#include "platform/mactypes.h"

// A control (scroll bar, button ...) of a window, named by a 32-bit id (0 = none).
using ControlRef = UInt32;
