// Stand-in: the shell utilities replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// 1 when p is within slop pixels of the segment from a to b.
int ptinline(Point a, Point b, Point p, SInt16 slop);
// Black foreground, white background.
void restcolor();
// An empty length-prefixed name becomes the default window name.
void checkname(StringPtr name);
// The application's colour table for the main screen's depth: 1002 at 2
// bits, 1001 at 4 bits, 1000 otherwise.
SInt16 defclutid();
// The scrolled drawing mode of a card window: the port's origin at the card
// scroll bars' values and the clip within the card area; and back to window
// coordinates clipped to the offscreen bounds.
void modeup(WindowRef window);
void modedown(WindowRef window);
// Brings the window's movie controllers in line with its highlight; no movies yet.
void hilitemoovs(WindowRef window);
// 1 while the Option key is held.
int option();
