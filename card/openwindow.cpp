// Opening a window of a project at a go destination.
#include "appshell/eventloop.h"
#include "card/anchoring.h"
#include "card/cardstyle.h"
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/history.h"
#include "card/mouse.h"
#include "card/navigation.h"
#include "card/scrollbars.h"
#include "card/sequence.h"
#include "clipboard/clipboardservices.h"
#include "externals/externalservices.h"
#include "foundation/errors.h"
#include "foundation/flush.h"
#include "foundation/geometry.h"
#include "platform/appearance.h"
#include "properties/windowprops.h"
#include "render/controls.h"
#include "render/renderservices.h"
#include "script/destination.h"
#include "script/path.h"
#include "script/run.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "shell/offscreen.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/partpredicates.h"
#include "storage/vir.h"

#include <vector>

namespace {

// Opens the window a go destination names in one of three ways: a window not yet open is built
// from its records, one already showing the card comes forward, and one on another card changes
// card in place. The destination is resolved and checked first; if an open window must leave its
// card, its closing messages run, and the destination is then resolved again. The three ways share
// mainglobals.curwind as the record being worked on. A window stamp saved before messages go out
// is tested after them, and statmoved ends the work when a handler went elsewhere.
bool ispalettestyle(SInt16 style) { return style == windstylepalette || style == windstylecustompalette; }

// Puts away what is open in the card of window F before it leaves its card:
// the open field, the paint session and the edited graphic text, the part
// under the mouse; "closeCard" and, when the background changes,
// "closeBackground"; then the live state of its parts.
SInt16 leavecardof(const windloc& f, SInt32 cardpos, UInt32 stamp) {
    cleartooltip();
    word entry{};
    // A result of 1 from getword becomes errrecord; other non-zero results go back as they are.
    if (int err = getword(f.proj, f.wind, cardpos, &entry)) return err == 1 ? SInt16(errrecord) : SInt16(err);
    const bool newback = SInt32(entry.back) != f.backrec;
    if (mainglobals.fieldidx >= 0 && mainglobals.fieldwind == f.window) {
        if (SInt16 err = putdownfield()) return err;
        // The stamp was taken in openwindow before anything ran. It is tested after each step that
        // can run a handler, because f is a copy and would be out of date once the window moved
        // on.
        if (movedsince(stamp)) return statmoved;
    }
    if (SInt16 err = putawaymodes()) return err;
    if (SInt16 err = sendmous(mouseleavetoken)) return err;
    if (movedsince(stamp)) return statmoved;
    windloc anchored = f;
    // The first number is 2 when the background stays and 0 when it changes, the same choice
    // changecard makes on arrival.
    resizespots(&anchored, newback ? 0 : 2, 1, 0);
    if (SInt16 err = sendcard("closeCard", f.window)) return err;
    if (movedsince(stamp)) return statmoved;
    if (newback && !mainglobals.lockmessages) {
        if (SInt16 err = sendcard("closeBackground", f.window)) return err;
        if (movedsince(stamp)) return statmoved;
    }
    // Asked again because handlers have run since putdownfield above.
    if (mainglobals.fieldwind == f.window) putdownfieldutil();
    putdownwerecs(f.cardspots, 1);
    putdownwerecs(f.backspots, 1);
    putdowncontrols(f.cardspots);
    // With the same background its controls stay, since the next card shows them too.
    if (newback) putdowncontrols(f.backspots);
    return 0;
}

// A window that is not open yet: its records are taken into a new working
// record, its system window made and shown, and the open sequence sent.
SInt16 opennew(starfile* project, SInt32 cardpos, SInt32 windnum, SInt16 invisible) {
    const windloc previous = mainglobals.curwind;
    cleareffect(0);
    windloc w{};
    w.proj = project;
    // Every record the window needs is taken before anything is shown; one
    // that cannot be read gives back what was taken and answers its error.
    std::vector<SInt32> taken;
    // Undoes a failed opening: the records taken so far go back, the project is let go, and
    // curwind is read again from the window list, or from the saved copy when the list has no such
    // window.
    auto giveback = [&] {
        for (SInt32 id : taken) noteerr(putvir(project, id));
        dumpfile(project);
        if (!getwind(previous.window, &mainglobals.curwind)) mainglobals.curwind = previous;
    };
    auto fail = [&](SInt16 err) {
        giveback();
        return err;
    };
    if (OSErr err = getvir(project, 0, &w.head)) return fail(err);
    // An id is listed only after its getvir succeeded, so giveback returns exactly what was taken.
    taken.push_back(0);
    if (OSErr err = getvir(project, 1, &w.lib)) return fail(err);
    taken.push_back(1);
    book b{};
    if (int err = getbook(project, w.lib, windnum, &b)) return fail(err == 1 ? SInt16(errrecord) : SInt16(err));
    if (OSErr err = takewindow(w, project, windnum, b, cardpos)) return fail(err);
    taken.push_back(w.windrec);
    word entry{};
    if (int err = getword(project, w.wind, cardpos, &entry)) return fail(err == 1 ? SInt16(errrecord) : SInt16(err));
    if (shortofmemory(entry)) return fail(errnomemory);
    if (OSErr err = loadcard(w, entry)) return fail(err);
    taken.push_back(w.cardrec);
    if (OSErr err = loadback(w, entry)) {
        // giveback knows only record ids, so the card's colour table has to be dropped separately.
        dropcardclut(w);
        return fail(err);
    }
    // curwind is replaced only when the records are in. setprocid takes no arguments and leaves
    // the new window in curwind, with c.window still null when none could be made.
    mainglobals.curwind = w;

    lockscreen();
    setprocid();
    windloc& c = mainglobals.curwind;
    if (!c.window) {
        unlockscreen();
        // The background record was not listed after loadback, so it is added here. The colour
        // tables must go before fail runs, because c refers to curwind, which giveback overwrites.
        taken.push_back(c.backrec);
        dropcardclut(c);
        dropbackclut(c);
        return fail(errnomemory);
    }
    putbacktexts(c);
    freshcard(c, true);
    c.hilitecolor = 0;
    stamp(c, true);
    addwind(&c);
    SetPort(GetWindowPort(c.window));
    lowrectbar();
    checkfront();
    const SInt16 style = SInt16(windowrecord(c).short2);
    if (!invisible) {
        setwindowlatentvis(c.window, 1);
        // A palette opened while the application is suspended is marked as latently visible but
        // not shown yet.
        if (!(mainglobals.suspended && ispalettestyle(style))) {
            checkwindowalpha(&c);
            ShowWindow(c.window);
            hilitewindows();
        }
    }
    lowfixbar();
    resizespots(&mainglobals.curwind, 0, 0, 0);
    draweffect(1, RgnHandle{});
    addrecent();
    // A negative pen visibility means drawing in the port is hidden, so there is nothing to flush.
    if (GetPortPenVisibility(GetWindowPort(mainglobals.curwind.window)) >= 0)
        EconomyFlush(GetWindowPort(mainglobals.curwind.window), RgnHandle{});
    unlockscreen();

    SInt16 status = 0;
    if (style == windstyledialog || style == windstylemovable) status = putdownstuff();
    UInt32 serial = mainglobals.curwind.windstamp;
    const WindowRef window = mainglobals.curwind.window;
    // A count of 1 means the new window is the project's only one, so this is its first.
    if (totwind(project) == 1) {
        if (SInt32 answer = sendxrtnevent(window, hookfirstwindow, &mainglobals.event)) return SInt16(answer);
        if (movedsince(serial)) return statmoved;
    }
    if (mainglobals.lockmessages) return status;
    serial = mainglobals.curwind.windstamp;
    if (mainglobals.startup) {
        if (mainglobals.shareproj && mainglobals.startup != 2) {
            // Set to 2 before the message goes out: if the handler opens another window, that
            // opening skips \"shareInit\" and goes straight to \"startUp\". The octal 011 is the
            // Pascal length byte, 9.
            mainglobals.startup = 2;
            if (SInt16 err = SInt16(sharesend(reinterpret_cast<const UInt8*>("\011shareInit")))) return err;
            if (movedsince(serial)) return statmoved;
        }
        // Cleared before sending, so that a window opened by the \"startUp\" handler does not send
        // it again.
        mainglobals.startup = 0;
        if (SInt16 err = sendcard("startUp", window)) return err;
        if (movedsince(serial)) return statmoved;
    }
    if (totwind(project) == 1) {
        if (SInt16 err = sendcard("openProject", window)) return err;
        if (movedsince(serial)) return statmoved;
    }
    for (const char* message : {"openWindow", "openBackground", "openCard"}) {
        if (SInt16 err = sendcard(message, window)) return err;
        if (movedsince(serial)) return statmoved;
    }
    return 0;
}

// The window is open and shows the destination card: it only comes forward.
SInt16 bringforward(SInt16 invisible, SInt16 wasediting) {
    windloc& c = mainglobals.curwind;
    setinvis(invisible);
    selectwindow(c.window);
    freshcard(c, true);
    // freshcard changed the record in curwind, so it is written back to the window list.
    putwind(c.window, &c);
    SetPort(GetWindowPort(c.window));
    draweffect(IsMetalWindow(c.window) ? 1 : 0, RgnHandle{});
    addrecent();
    if (wasediting) return sendcard("editBackgroundChange false", c.window, 2);
    return 0;
}

// The window is open on another card: it changes card in place.
SInt16 changecard(SInt32 cardpos, SInt16 invisible, SInt16 wasediting) {
    windloc& c = mainglobals.curwind;
    leftcard left;
    if (SInt16 err = changecardrecords(c, cardpos, &left)) return err;
    // left keeps what the old card held until putleftcard, which runs only after the new card is
    // drawn.
    const bool sameback = left.sameback;
    freshcard(c, true);
    stamp(c, false);
    putwind(c.window, &c);
    setinvis(invisible);
    selectwindow(mainglobals.curwind.window);
    SetPort(GetWindowPort(mainglobals.curwind.window));
    buildpalette();
    if (sameback) {
        resizespots(&mainglobals.curwind, 2, 0, 0);
    } else {
        applysizerules(mainglobals.curwind);
        putwind(mainglobals.curwind.window, &mainglobals.curwind);
        lowrectbar();
        lowfixbar();
        resizespots(&mainglobals.curwind, 0, 0, 0);
    }
    SetThemeBackground(getheme(&mainglobals.curwind), 32, true);
    draweffect(sameback ? (IsMetalWindow(mainglobals.curwind.window) ? 1 : 0) : 1, RgnHandle{});
    addrecent();
    putleftcard(left);
    // Kept in a local because a handler may make another window current.
    const WindowRef window = mainglobals.curwind.window;
    if (wasediting) {
        if (SInt16 err = sendcard("editBackgroundChange false", window, 2)) return err;
    }
    if (mainglobals.lockmessages) return 0;
    const UInt32 serial = mainglobals.curwind.windstamp;
    if (!sameback) {
        if (SInt16 err = sendcard("openBackground", window)) return err;
        if (movedsince(serial)) return statmoved;
    }
    if (SInt16 err = sendcard("openCard", window)) return err;
    if (movedsince(serial)) return statmoved;
    return 0;
}

} // namespace

SInt16 openwindow(form* destination, SInt16 share, SInt16 invisible) {
    ++mainglobals.layerserial;
    starfile* project = nullptr;
    SInt32 cardpos = 0, windnum = 0;
    if (SInt16 err = formtonums(destination, &project, &cardpos, &windnum, UInt16(share))) return err;
    const UInt32 serial = mainglobals.curwind.windstamp;

    windloc open;
    // A destination whose records cannot be read is refused before any
    // window leaves its card.
    const bool isopen = haswind(project, windnum, &open);
    // The card checked is settled against the one the window shows, or card 1 for a window not
    // open.
    if (SInt16 err = checkarrival(project, windnum, thiscard(cardpos, isopen ? open.cardpos : 1))) {
        dumpfile(project);
        return err;
    }
    if (isopen) {
        cardpos = thiscard(cardpos, open.cardpos);
        // When the card stays the same no closing messages are sent.
        if (cardpos != open.cardpos)
            if (SInt16 err = leavecardof(open, cardpos, serial)) return err;
    }
    // The handlers may have changed the project: resolve again.
    if (SInt16 err = formtonums(destination, &project, &cardpos, &windnum, 0)) return err;
    // Read before curwind is replaced below, so it tells about the window that was current until
    // now.
    const SInt16 wasediting = mainglobals.curwind.editback;
    // Asked a second time, since a handler may have closed the window; it is then opened anew.
    if (!haswind(project, windnum, &open)) return opennew(project, thiscard(cardpos, 1), windnum, invisible);
    mainglobals.curwind = open;
    cardpos = thiscard(cardpos, open.cardpos);
    if (cardpos == open.cardpos) return bringforward(invisible, wasediting);
    return changecard(cardpos, invisible, wasediting);
}

void setinvis(SInt16 invisible) {
    windloc& c = mainglobals.curwind;
    if (!IsValidWindowPtr(c.window)) return;
    checkfront();
    checkwindowalpha(&c);
    const SInt16 style = SInt16(windowrecord(c).short2);
    // A palette asked to show while the application is suspended takes the other branch and is
    // hidden if it was visible.
    if (!invisible && !(mainglobals.suspended && ispalettestyle(style))) {
        if (!IsWindowVisible(c.window)) {
            ShowWindow(c.window);
            orderwindows();
            hilitewindows();
        }
    } else if (IsWindowVisible(c.window)) {
        HideWindow(c.window);
        hilitewindows();
    }
}
