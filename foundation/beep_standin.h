// Stand-in: the system services of foundation/ (capabilities, memory queries and logging) replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

// Plays the alert sound; the argument is not used.
void VLBeep(SInt16 unused);
