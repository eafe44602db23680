// Custom-shaped card windows ("customWindow", "customPalette" and
// "customDialog"): their shape, drag area and close box come from named
// graphics of the window's background.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// The window definition procedure of the custom styles: hit tests (1), the
// features (7) and the regions (8) of the window.
long widget(short variant, WindowRef window, short message, long param);
