// Theme backgrounds of the desktop layer's appearance module.
// Stand-in: the appearance module of the desktop layer replaces this header and its .cpp.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

// Theme background kinds and states.
enum : UInt32 { kThemeBackgroundMetal = 6 };
enum : UInt32 { kThemeStateInactive = 0, kThemeStateActive = 1 };

// Draws the theme background of the kind in the state over the rectangle of
// the current port (clipped to its clip region). For now a plain grey: light
// when active, a little darker when not.
OSStatus DrawThemeBackgroundRect(const Rect* bounds, UInt32 kind, UInt32 state);
