// The card scroll bars of a card window and the colour tables of cards and
// backgrounds.
//
// A card can be larger than its window's card area; the window then scrolls
// over it with two card scroll bars (shown only in "scrolling" windows, kept
// in step in every window). Their values are the card coordinates of the
// card area's top-left corner; minimum 0; maximum the background's size less
// the card area's, at least 0; view size the card area's size + 1.
#pragma once

#include "platform/controls.h"
#include "platform/mactypes.h"

struct starfile;

// Places both bars of the current window at its edges; a bar goes back to 0
// when the background fits the card area in its direction. Callback slot 344.
void lowrectbar();
// Sets the bars' maxima and view sizes. Callback slot 343.
void lowfixbar();
// The action while a card bar is tracked: scrolls the card by an arrow step
// (mainglobals.cardscrollstep), a page (the card area's size) or to the
// thumb, and draws what scrolled into view. Callback slot 33.
void PeditRTscrollcard(ControlRef control, ControlPartCode part);

// The colour table of that ID from the project's resources (1 when found,
// the table in native order with a fresh seed into out), else 0.
[[nodiscard]] SInt16 lowclut(starfile* project, SInt32 id, Handle* out);
// The colour table of that ID: from the project, else from the shared
// project, else a copy of the application's default table for the screen
// depth (whose first entry is always white and last black). The caller owns it.
void getclut(starfile* project, SInt32 id, Handle* out);
