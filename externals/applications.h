// The applications installed on this machine.
#pragma once

#include "platform/mactypes.h"

// Appends the paths of the installed applications, one per line, to lines:
// 0 or an error.
SInt16 listapplications(Handle lines);
