// Stand-in: the appearance layer (theme brushes, backgrounds, focus rings and
// frames) of the desktop layer replaces this header and its .cpp. Theme brushes
// are plain colours here and the frames are drawn in a plain look.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

using ThemeBrush = SInt16;
enum : ThemeBrush { kThemeBrushDocumentWindowBackground = 15 };

// Makes the brush's colour the pen (solid, copy mode).
OSStatus SetThemePen(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
// Makes the brush's colour the background colour.
OSStatus SetThemeBackground(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
// A focus ring just outside the rectangle: two pixels, blue when active, grey when not.
OSStatus DrawThemeFocusRect(const Rect* bounds, Boolean hasFocus);
// The frame of an edit-text box just outside the rectangle.
OSStatus DrawThemeEditTextFrame(const Rect* bounds, Boolean active);

// Theme background kinds and states.
enum : UInt32 { kThemeBackgroundMetal = 6 };
enum : UInt32 { kThemeStateInactive = 0, kThemeStateActive = 1 };

// Draws the theme background of the kind in the state over the rectangle of
// the current port (clipped to its clip region). For now a plain grey: light
// when active, a little darker when not.
OSStatus DrawThemeBackgroundRect(const Rect* bounds, UInt32 kind, UInt32 state);
