// Stand-in: the movies of media/ replace this header and its .cpp; no movie is ever open yet.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// Disposes of every movie of the window; redraws the window when redraw is set.
void dumpmoovs(WindowRef window, SInt16 redraw);
// Redraws the movie controllers of the window (0: of every window).
void updatemovies(WindowRef window);
