// Stand-in: the card display's navigation (openwindow and gotowindow with a
// destination, the open and close message sequences, drawing) replaces this
// header and its .cpp.
//
// What it does: opens a window of a project file onto a card and makes it
// current (the file is opened when no open project holds it), and goes
// between the cards of the current window. Background field texts and extras
// move between the card and the background as the card changes. No message
// is sent and nothing is drawn. The shell's dumpcurrent (shell/quit_standin.h)
// closes a window.
#pragma once

#include "platform/mactypes.h"
#include "shell/windloc.h"

struct form;

// Opens a window onto the card a destination names (the project file is
// opened when needed) and makes it current; a window of the project with that
// number that is open already becomes current and goes to the card. 0 or an
// error of the destination.
SInt16 openwindow(form* destination, SInt16 shared, SInt16 hidden);
// Goes to the card a destination names: in the current window when it is
// that window, else as openwindow.
SInt16 gotowindow(form* destination);

// Redraws the location's card window; nothing is drawn yet.
void drawedit(const windloc* location, SInt16 flag);
// An ID for a new part of the list: wanted when non-zero and unused, else
// one more than the highest ID in the list, at least 100.
UInt32 uniqueid(Handle partlist, UInt32 wanted);
// The current card window's interior: its port bounds (card windows have no
// scroll bars yet).
void getinterior(Rect* interior);
