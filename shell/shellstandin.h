// Shell services that others call before the shell's window utilities exist.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// Stand-in: the shell's window utilities replace this. True when the window
// has the textured (metal) look; false for no window.
bool IsMetalWindow(WindowRef window);
