// Stand-in: the inter-application layer's window classes replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// Non-zero when the window is valid and its kind fits the class code: 100
// card window or message box, 101 document card window, 102 palette card
// window, 103 an external's window, 106 document layer, 107 floating window,
// 108 not the player's, 109 any of the player's, 110 message box, 111
// backdrop, 112 tooltip, 131 display window.
int windowkind(WindowRef window, SInt16 classcode);
