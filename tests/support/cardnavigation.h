// Opening, moving and closing card windows from tests: every window opens
// through the card display's openwindow and moves through gotowindow, with
// destinations built from numbers.
#pragma once

#include "card/fieldactivation.h"
#include "card/navigation.h"
#include "files/forms.h"
#include "foundation/errors.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "platform/screen.h"
#include "state/mainglobals.h"
#include "shell/offscreen.h"
#include "shell/project.h"
#include "script/destination.h"
#include "storage/star.h"

namespace cardnavigation {

// The offscreen buffer of the main screen's size that start-up makes; card
// windows are kept within it.
inline void makeoffscreen() {
    const Rect screen = velscreen::bounds();
    SetOffScreenBounds(&screen);
    CreateOffScreen(32);
}

// Opens window windnum of the file onto card cardpos (hidden or shown) with
// the open message sequence; the file is opened when it is not open yet. The
// window becomes current.
inline SInt16 openwindowat(SInt16 vref, SInt32 dirid, ConstStr255Param name, SInt32 windnum, SInt32 cardpos,
                           bool hidden) {
    ownedform to(selnumber, cardpos, selnumber, windnum);
    if (!to.file(vref, dirid, name).f.proj.name) return errnomemory;
    return openwindow(&to.f, 0, hidden ? 1 : 0);
}

// The same for window windnum of the current project.
inline SInt16 openprojectwindow(SInt32 windnum, SInt32 cardpos, bool hidden) {
    ownedform to(selnumber, cardpos, selnumber, windnum);
    return openwindow(&to.f, 0, hidden ? 1 : 0);
}

// Shows window windnum of an open project on card cardpos, hidden and with
// messages locked so that no script runs; the window becomes current.
inline SInt16 showwindow(starfile* project, SInt32 windnum, SInt32 cardpos) {
    const SInt16 locked = mainglobals.lockmessages;
    mainglobals.lockmessages = 1;
    const SInt16 err = openwindowat(project->vrefnum, project->parentdirid, project->name, windnum, cardpos, true);
    mainglobals.lockmessages = locked;
    return err;
}

// Goes to card cardpos of the current window.
inline SInt16 gotocardpos(SInt32 cardpos) {
    ownedform to(selnumber, cardpos, selnone, 0);
    return gotowindow(&to.f);
}

// Releases every open window without messages; a project closes with its
// last window.
inline void closewindows() {
    // The open field, the painting and the text graphic being edited go
    // first, as closing their window would put them away.
    {
        const SInt16 locked = mainglobals.lockmessages;
        mainglobals.lockmessages = 1;
        if (mainglobals.fieldidx >= 0) (void)putdownfield();  // no handler runs while messages are locked
        (void)putdownmodes();  // likewise
        mainglobals.lockmessages = locked;
    }
    while (mainglobals.windcount > 0) {
        mainglobals.curwind = derefas<windloc>(mainglobals.windlist)[0];
        dumpcurrent();
    }
}

// Puts the mouse over a point of the current card window (card coordinates
// of an unscrolled card), where a real click there would leave it.
inline void mouseover(Point where) {
    WindowRef window = mainglobals.curwind.window;
    if (!window) return;
    PortGuard guard(GetWindowPort(window));
    LocalToGlobal(&where);
    velevents::setmouse(where);
}

} // namespace cardnavigation
