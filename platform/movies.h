// Movies, tunes and their components in the desktop layer.
// Stand-in: only the component instance type; the movies module of the desktop layer replaces this
// header.
#pragma once

#include "platform/mactypes.h"

// An open component (note allocator, tune player ...), named by a 32-bit id (0 = none).
using ComponentInstance = UInt32;
