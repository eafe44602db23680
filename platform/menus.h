// Menu Manager of the desktop layer.
// Stand-in: only the menu reference type; the menu manager of the desktop layer replaces this
// header.
#pragma once

#include "platform/mactypes.h"

// A menu of the menu bar or a submenu, named by a 32-bit id (0 = none).
using MenuRef = UInt32;
