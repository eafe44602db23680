// The system window of a card window, made from its stored window record:
// its style (one of twelve), flags word, rectangle, name, theme background
// and opacity.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"
#include "state/windloc.h"

// Creates the system window of mainglobals.curwind (invisible) into
// windloc.window, with its card scroll bars windloc.hscroll and
// windloc.vscroll; the window's port becomes current in card coordinates.
// When creation fails windloc.window stays empty and nothing else is done.
void setprocid();
// Restyles the existing window of the record after its style or flags
// changed. mainglobals.curwind is restored on exit.
void resetproc(const windloc* location);
// Moves and sizes a window so that it lies within the usable area of the
// screen that shows most of it (the window's structure, or the rectangle
// given); a window wholly off that area stays where it is.
void limitwindowrect(WindowRef window, const Rect* rect);
// The transparency of a palette while the mouse is away from it
// (paletteOpacity, or the window's own).
void checkwindowalpha(const windloc* location);
// Shows a palette hidden while the player was in the background when it is
// meant to be visible, with its theme background, and draws its card.
void showpalette(const windloc& location);
// Turns the idling of every open window's native controls on or off by
// idleControls and the window's dontIdleControls flag.
void setcontrolidleall();

// The system's window definition of a style and flags word.
SInt16 windowdefinition(SInt16 style, UInt32 flags);
