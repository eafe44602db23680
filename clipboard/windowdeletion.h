// Deleting the current window and menus of the menu bar.
#pragma once

#include "platform/mactypes.h"

struct objread;

// Deletes the current window from its project: 0, an error or a status.
[[nodiscard]] SInt16 deletecurrentwindow();
// Deletes the menu the reference names (the reference is given back first):
// 0 or an error.
[[nodiscard]] SInt16 deletemenu(objread* ref);
