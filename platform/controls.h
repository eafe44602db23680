// Control Manager of the desktop layer.
// Stand-in: only the control reference type; the control manager of the desktop layer replaces this
// header.
#pragma once

#include "platform/mactypes.h"

// A control (scroll bar, button ...) of a window, named by a 32-bit id (0 = none).
using ControlRef = UInt32;

#include "platform/windows.h"

// errNoRootControl: the window has no root control.
enum : OSErr { errNoRootControl = -30600 };
OSErr GetRootControl(WindowRef window, ControlRef* control);
Boolean IsControlActive(ControlRef control);
