// Stand-in: the appearance layer (theme brushes, focus rings and frames) of
// the desktop layer replaces this header and its .cpp. Theme brushes are
// plain colours here and the frames are drawn in a plain look.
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
