// Window properties and user properties.
#pragma once
#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "platform/windows.h"


// Remembers whether the window is meant to be visible (palettes hidden while
// the player is in the background come back by it). Nothing for no window
// or one that is not valid; reading answers 0 then, and for a window that
// was never told.
void setwindowlatentvis(WindowRef window, SInt16 visible);
SInt16 getwindowlatentvis(WindowRef window);
void clearwindowlatentvis(WindowRef window);
// The text of the user property of that name in the list as a new owned
// value: 0, or 68 when there is no list or no such property.
SInt16 proputil(Handle list, ConstStr255Param name, fred* value);
