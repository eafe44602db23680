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
// Applies one window flag word (closeBox, zoomBox, resizable, shadow,
// collapsible, lockRecent ... and the open window's modified and collapsed
// states) to the stored flags of the reference's window and, while it is
// open, to the window itself. The caller marks the record changed. 43 for a
// word that is no window flag.
struct objread;
[[nodiscard]] SInt16 windflags(objread* ref, UInt16 word, bool on);
// The text of the user property of that name in the list as a new owned
// value: 0, or 68 when there is no list or no such property.
[[nodiscard]] SInt16 proputil(Handle list, ConstStr255Param name, fred* value);
