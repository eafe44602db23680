// Opening card windows and going between cards and windows, with the open
// and close message sequences.
//
// Every message of a sequence is followed by a check of the current window's
// use stamp (windloc.windstamp): when a handler went to another card or
// window, the stamp changed and the sequence stops with statmoved (-991).
// windloc.windstamp changes on every card change, windloc.cardstamp only
// when a window opens or another window's contents replace its own.
#pragma once

#include "platform/mactypes.h"
#include "state/windloc.h"

struct form;

// Opens the window of a go destination beside the windows already open, or
// brings an open one forward and moves it to the destination card, with the
// open sequence ("shareInit" with a shared project and "startUp" the first
// time after launch, "openProject" for the project's first window,
// "openWindow", "openBackground", "openCard"). share makes a project opened
// for the destination the shared project; invisible leaves the window
// hidden. 0, an error of resolving or of a handler, 37 when memory is
// short, or statmoved.
[[nodiscard]] SInt16 openwindow(form* destination, SInt16 share, SInt16 invisible);
// Shows or hides the current window.
void setinvis(SInt16 invisible);

// Goes to a go destination: the close sequence for what is left
// ("closeCard", "closeBackground", "closeWindow", "closeProject" for a
// project's last window), then the current card, background, window or
// project changes in place and the open sequence runs. Going to another
// window replaces the current one. Results as openwindow.
[[nodiscard]] SInt16 gotowindow(form* destination);
// The second half of gotowindow, once what was open is put away.
[[nodiscard]] SInt16 gotosecond(starfile* project, SInt32 cardpos, SInt32 windnum);
// Writes the card's directory entry (search hint and record sizes) and its
// background field texts back when its card or background record changed.
// Callback slot 458.
void updateword(const windloc* location);
