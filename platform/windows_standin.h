// Stand-in: the window and control managers of the desktop layer replace these calls.
// Only what the drawing code asks of a window: whether it is highlighted
// (active), the front window and the root control. Windows are highlighted
// until HiliteWindow says otherwise; no window has a root control.
#pragma once

#include "platform/controls.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

Boolean IsWindowHilited(WindowRef window);
void HiliteWindow(WindowRef window, Boolean hilited);
// The front window that is not a floating one; none here.
WindowRef FrontNonFloatingWindow();
// errNoRootControl: no window has a root control here.
OSErr GetRootControl(WindowRef window, ControlRef* control);
Boolean IsControlActive(ControlRef control);

enum : OSErr { errNoRootControl = -30600 };

// The window whose port this is; none here, since no port belongs to a window yet.
WindowRef GetWindowFromPort(GrafPtr port);
// Adds a rectangle (local coordinates of the window's port) to its update region; nothing here.
void InvalWindowRect(WindowRef window, const Rect* bounds);
