// The appearance layer of the desktop: theme brushes, backgrounds, focus rings
// and frames.
#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#pragma once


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
// the current port (clipped to its clip region).
OSStatus DrawThemeBackgroundRect(const Rect* bounds, UInt32 kind, UInt32 state);

// --- drawing state ---------------------------------------------------------------------------
// The port state theme drawing changes: pen, colours, patterns, text mode and font.
using ThemeDrawingState = UInt32;
OSStatus GetThemeDrawingState(ThemeDrawingState* outState);
// Puts the state back into the current port and, when disposing, forgets it.
OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow);
OSStatus DisposeThemeDrawingState(ThemeDrawingState state);
// Pen normal, black on white, patterns solid, srcOr text, the system font.
OSStatus NormalizeThemeDrawingState();
// Saves the state of the current port and puts it back at the end of a scope.
class ThemeDrawingStateGuard {
public:
    ThemeDrawingStateGuard() { GetThemeDrawingState(&state_); }
    ~ThemeDrawingStateGuard() { SetThemeDrawingState(state_, true); }
    ThemeDrawingStateGuard(const ThemeDrawingStateGuard&) = delete;
    ThemeDrawingStateGuard& operator=(const ThemeDrawingStateGuard&) = delete;
private:
    ThemeDrawingState state_ = 0;
};
