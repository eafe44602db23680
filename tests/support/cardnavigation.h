// Opening and moving card windows from tests, through the card display's
// openwindow and gotowindow with destinations built from numbers.
#pragma once

#include "card/navigation.h"
#include "files/forms.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "shell/mainglobals.h"
#include "shell/offscreen.h"
#include "storage/destination.h"

namespace cardnavigation {

// The offscreen buffer of the main screen's size that start-up makes; card
// windows are kept within it.
inline void makeoffscreen() {
    const Rect screen = velscreen::bounds();
    SetOffScreenBounds(&screen);
    CreateOffScreen(32);
}

// Opens window windnum of the file onto card cardpos (hidden or shown) with
// the open message sequence; the window becomes current.
inline SInt16 openwindowat(SInt16 vref, SInt32 dirid, ConstStr255Param name, SInt32 windnum, SInt32 cardpos,
                           bool hidden) {
    form destination{};
    destination.card = formpart{selnumber, cardpos, Handle(), 0};
    destination.wind = formpart{selnumber, windnum, Handle(), 0};
    destination.proj.kind = vref;
    destination.proj.directory = UInt32(dirid);
    PtrToHand(name + 1, &destination.proj.name, name[0]);
    const SInt16 err = openwindow(&destination, 0, hidden ? 1 : 0);
    disposeform(&destination);
    return err;
}

// The same for window windnum of the current project.
inline SInt16 openprojectwindow(SInt32 windnum, SInt32 cardpos, bool hidden) {
    form destination{};
    destination.card = formpart{selnumber, cardpos, Handle(), 0};
    destination.wind = formpart{selnumber, windnum, Handle(), 0};
    const SInt16 err = openwindow(&destination, 0, hidden ? 1 : 0);
    disposeform(&destination);
    return err;
}

// Goes to card cardpos of the current window.
inline SInt16 gotocardpos(SInt32 cardpos) {
    form destination{};
    destination.card = formpart{selnumber, cardpos, Handle(), 0};
    const SInt16 err = gotowindow(&destination);
    disposeform(&destination);
    return err;
}

} // namespace cardnavigation
