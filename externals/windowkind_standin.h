// Stand-in: the inter-application layer's window classes replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// Non-zero when the window is valid and of the class code; no window is of
// any class here.
int windowkind(WindowRef window, SInt16 classcode);
