// Going between cards and windows, and keeping a card's directory entry in
// step with the card when it is left.
#include "card/cardparts_standin.h"
#include "card/cardstyle.h"
#include "card/cardwindow.h"
#include "card/history.h"
#include "card/navigation.h"
#include "card/scrollbars.h"
#include "card/sequence.h"
#include "externals/externalservices.h"
#include "externals/externalsstandin.h"
#include "foundation/errors.h"
#include "foundation/menubar.h"
#include "foundation/flush.h"
#include "foundation/geometry.h"
#include "foundation/partpredicates.h"
#include "media/mediaservices.h"
#include "platform/appearance_standin.h"
#include "platform/memory.h"
#include "properties/windowprops_standin.h"
#include "render/cardrender_standin.h"
#include "render/selection.h"
#include "script/run.h"
#include "shell/mainglobals.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "shell/shellstandin.h"
#include "shell/eventloop.h"
#include "shell/layering.h"
#include "shell/offscreen.h"
#include "shell/windows_standin.h"
#include "storage/destination.h"
#include "storage/directory.h"
#include "storage/fieldtext.h"
#include "storage/packing.h"
#include "storage/vir.h"

#include <cstring>

namespace {

// Reads the entry's card and background into the new current window and
// marks its contents new.
void loadarrival(windloc& n, const word& entry) {
    loadcard(n, entry);
    loadback(n, entry);
    putbacktexts(n);
    freshcard(n, true);
    stamp(n, true);
}

// Lays out the bars and the parts of a card over a background new to the window.
void layoutparts() {
    lowrectbar();
    lowfixbar();
    resizespots(&mainglobals.curwind, 0, 0, 0);
}

bool fieldopenhere() {
    return mainglobals.fieldidx >= 0 && mainglobals.fieldwind == mainglobals.curwind.window;
}

// The field, the modes and the part under the mouse before a card is left.
SInt16 leaveparts(UInt32 serial) {
    if (fieldopenhere()) {
        if (SInt16 err = putdownfield()) return err;
        if (movedsince(serial)) return statmoved;
    }
    if (SInt16 err = putawaymodes()) return err;
    if (SInt16 err = sendmous(mouseleavetoken)) return err;
    if (movedsince(serial)) return statmoved;
    return 0;
}

// The live state of the current card's and background's parts goes back
// into them.
void releaseparts(bool background) {
    windloc& c = mainglobals.curwind;
    if (fieldopenhere()) putdownfieldutil();
    putdownwerecs(c.cardspots, 1);
    putdownwerecs(c.backspots, 1);
    putdowncontrols(c.cardspots);
    if (background) putdowncontrols(c.backspots);
}

// Sends the messages in order, each followed by the stamp check.
SInt16 sendall(std::initializer_list<const char*> messages, UInt32 serial) {
    for (const char* message : messages) {
        if (SInt16 err = sendcard(message, mainglobals.curwind.window)) return err;
        if (movedsince(serial)) return statmoved;
    }
    return 0;
}

// Replaces the current system window by a new one made from the (new)
// window record; the window list's entry follows it.
void replacewindow() {
    windloc& c = mainglobals.curwind;
    const WindowRef old = IsValidWindowPtr(c.window) ? c.window : 0;
    if (old) disposecardwindow(c);
    c.window = 0;
    setprocid();
    if (old && mainglobals.curwind.window) putwindowref(old, mainglobals.curwind.window);
    windloc& n = mainglobals.curwind;
    if (!n.window) return;
    checkwindowalpha(&n);
    setwindowlatentvis(n.window, 1);
    ShowWindow(n.window);
}

// The destination window's index entry, window record and card entry, the
// window record given back; false when memory for the card is short.
bool destinationentries(starfile* project, SInt32 windnum, SInt32 cardpos, book* b, word* entry) {
    Handle lib, wind;
    checkerr(getvir(project, 1, &lib));
    getbook(project, lib, windnum, b);
    checkerr(putvir(project, 1));
    checkerr(getvir(project, SInt32(b->record), &wind));
    getword(project, wind, cardpos, entry);
    checkerr(putvir(project, SInt32(b->record)));
    return !shortofmemory(*entry);
}

// Another project: the current window's records go back, its project closes
// when nothing else uses it, and the destination takes the window's place.
SInt16 toproject(starfile* project, SInt32 cardpos, SInt32 windnum) {
    windloc found;
    if (haswind(project, windnum, &found)) {
        dumpcurrent();
        mainglobals.curwind = found;
        selectwindow(found.window);
        return gotosecond(project, cardpos, windnum);
    }
    book b{};
    word entry{};
    if (!destinationentries(project, windnum, cardpos, &b, &entry)) {
        dumpfile(project);
        return errnomemory;
    }
    windloc& c = mainglobals.curwind;
    starfile* old = c.proj;
    updateword(&c);
    for (SInt32 id : {c.cardrec, c.backrec, c.windrec, SInt32(0), SInt32(1)}) checkerr(putvir(old, id));
    checkerr(flushstar(old));
    if (mainglobals.colorworld) {
        dropcardclut(c);
        dropbackclut(c);
    }
    dumpwind(c.window);
    dumpfile(old);

    const WindowRef oldwindow = c.window;
    windloc w{};
    w.proj = project;
    checkerr(getvir(project, 0, &w.head));
    checkerr(getvir(project, 1, &w.lib));
    takewindow(w, project, windnum, b, cardpos);
    w.window = oldwindow;
    mainglobals.curwind = w;

    lockscreen();
    replacewindow();
    windloc& n = mainglobals.curwind;
    loadarrival(n, entry);
    addwind(&n);
    if (n.window) SetPort(GetWindowPort(n.window));
    buildpalette();
    layoutparts();
    draweffect(1, RgnHandle{});
    addrecent();
    unlockscreen();

    UInt32 serial = mainglobals.curwind.windstamp;
    const WindowRef window = mainglobals.curwind.window;
    if (totwind(project) == 1) {
        if (SInt32 answer = sendxrtnevent(window, hookfirstwindow, &mainglobals.event)) return SInt16(answer);
        if (movedsince(serial)) return statmoved;
    }
    if (mainglobals.lockmessages) return 0;
    serial = mainglobals.curwind.windstamp;
    if (totwind(project) == 1)
        if (SInt16 err = sendall({"openProject"}, serial)) return err;
    return sendall({"openWindow", "openBackground", "openCard"}, serial);
}

// Another window of the same project: the current window's entry and
// system window are re-used for it.
SInt16 towindow(starfile* project, SInt32 cardpos, SInt32 windnum) {
    windloc found;
    if (haswind(project, windnum, &found)) {
        dumpcurrent();
        mainglobals.curwind = found;
        selectwindow(found.window);
        putdownwerecs(found.cardspots, 1);
        putdowncontrols(found.cardspots);
        putdownwerecs(found.backspots, 1);
        putdowncontrols(found.backspots);
        return gotosecond(project, cardpos, windnum);
    }
    book b{};
    word entry{};
    if (!destinationentries(project, windnum, cardpos, &b, &entry)) return errnomemory;
    windloc& c = mainglobals.curwind;
    updateword(&c);
    for (SInt32 id : {c.cardrec, c.backrec, c.windrec}) checkerr(putvir(project, id));
    checkerr(flushstar(project));
    if (mainglobals.colorworld) {
        dropcardclut(c);
        dropbackclut(c);
    }
    purgeproject(project);

    takewindow(c, project, windnum, b, cardpos);
    lockscreen();
    if (!mainglobals.pluginhost) replacewindow();
    windloc& n = mainglobals.curwind;
    loadarrival(n, entry);
    if (n.window) SetPort(GetWindowPort(n.window));
    SetThemeBackground(getheme(&n), 32, true);
    putwind(n.window, &n);
    selectwindow(n.window);
    orderwindows();
    hilitewindows();
    layoutparts();
    draweffect(1, RgnHandle{});
    addrecent();
    unlockscreen();
    if (mainglobals.lockmessages) return 0;
    return sendall({"openWindow", "openBackground", "openCard"}, mainglobals.curwind.windstamp);
}

// Another card of the current window; the tool stays.
SInt16 tocard(SInt32 cardpos, SInt16 wasediting) {
    windloc& c = mainglobals.curwind;
    leftcard left;
    if (!changecardrecords(c, cardpos, &left)) return errnomemory;
    const bool sameback = left.sameback;
    freshcard(c, false);
    hilitespot(c.cardspots, hiliteunselect, 0);
    hilitespot(c.backspots, hiliteunselect, 0);
    stamp(c, false);
    putwind(c.window, &c);
    if (IsValidWindowPtr(c.window)) SetPort(GetWindowPort(c.window));
    buildpalette();
    if (sameback) {
        resizespots(&mainglobals.curwind, 2, 0, 0);
    } else {
        applysizerules(mainglobals.curwind);
        layoutparts();
    }
    draweffect(1, RgnHandle{});
    addrecent();
    putleftcard(left);
    if (wasediting) sendcard("editBackgroundChange false", mainglobals.curwind.window, 2);
    if (mainglobals.lockmessages) return 0;
    const UInt32 serial = mainglobals.curwind.windstamp;
    if (sameback) return sendall({"openCard"}, serial);
    return sendall({"openBackground", "openCard"}, serial);
}

} // namespace

SInt16 gotowindow(form* destination) {
    ++mainglobals.layerserial;
    starfile* project = nullptr;
    SInt32 cardpos = 0, windnum = 0;
    if (SInt16 err = formtonums(destination, &project, &cardpos, &windnum, 0)) return err;
    const UInt32 serial = mainglobals.curwind.windstamp;
    cleartooltip();
    windloc& c = mainglobals.curwind;
    if (project == c.proj && windnum == c.windid) {
        cardpos = thiscard(cardpos, c.cardpos);
        if (cardpos != c.cardpos) {
            word entry{};
            getword(project, c.wind, cardpos, &entry);
            const bool newback = SInt32(entry.back) != c.backrec;
            if (SInt16 err = leaveparts(serial)) return err;
            resizespots(&mainglobals.curwind, newback ? 0 : 2, 1, 0);
            if (!mainglobals.lockmessages) {
                if (SInt16 err = sendall({"closeCard"}, serial)) return err;
                if (newback)
                    if (SInt16 err = sendall({"closeBackground"}, serial)) return err;
            }
            cleanlist();
            releaseparts(newback);
        }
    } else if (project == c.proj) {
        if (SInt16 err = leaveparts(serial)) return err;
        resizespots(&mainglobals.curwind, 0, 1, 0);
        if (!mainglobals.lockmessages)
            if (SInt16 err = sendall({"closeCard", "closeBackground", "closeWindow"}, serial)) return err;
        dumpmoovs(mainglobals.curwind.window, 0);
        cleareffect(1);
        cleanlist();
        releaseparts(true);
        GetRidOfThatSheetNow(&mainglobals.curwind);
    } else {
        if (SInt16 err = closefirst()) return err;
    }
    // A handler may have opened a mode or a field again.
    if (SInt16 err = putawaymodes()) return err;
    if (fieldopenhere()) {
        const UInt16 layers = mainglobals.layerserial;
        if (SInt16 err = putdownfield()) return err;
        if (mainglobals.layerserial != layers || mainglobals.fieldidx >= 0) return statmoved;
    }
    putdownwerecs(mainglobals.curwind.cardspots, 1);
    putdownwerecs(mainglobals.curwind.backspots, 1);
    if (SInt16 err = formtonums(destination, &project, &cardpos, &windnum, 0)) return err;
    return gotosecond(project, cardpos, windnum);
}

SInt16 gotosecond(starfile* project, SInt32 cardpos, SInt32 windnum) {
    windloc& c = mainglobals.curwind;
    const SInt16 wasediting = c.editback;
    if (project != c.proj) return toproject(project, thiscard(cardpos, 1), windnum);
    if (windnum != c.windid) return towindow(project, thiscard(cardpos, 1), windnum);
    cardpos = thiscard(cardpos, c.cardpos);
    if (cardpos != c.cardpos) return tocard(cardpos, wasediting);
    freshcard(c, true);
    putwind(c.window, &c);
    if (IsValidWindowPtr(c.window)) SetPort(GetWindowPort(c.window));
    draweffect(IsMetalWindow(c.window) ? 1 : 0, RgnHandle{});
    addrecent();
    if (wasediting) sendcard("editBackgroundChange false", mainglobals.curwind.window, 2);
    return 0;
}

void updateword(const windloc* location) {
    if (!location || !location->card || !location->back || !location->proj) return;
    starfile* project = location->proj;
    const UInt32 size = getsize(location->card) + getsize(location->back);
    if (islocked(project) || nodiskspace(project, size + 20000)) clearvir(project);
    UInt16 cardchanged = 0, backchanged = 0;
    testvir(project, location->cardrec, &cardchanged);
    testvir(project, location->backrec, &backchanged);
    if (!cardchanged && !backchanged) return;
    UInt8 hash[32] = {};
    buildhash(hash, location->cardspots);
    buildhash(hash, location->backspots);
    word entry{};
    if (getword(project, location->wind, location->cardpos, &entry) == 0) {
        std::memcpy(entry.hash, hash, sizeof hash);
        entry.size = size;
        putword(project, location->wind, location->cardpos, entry);
    }
    if (GetHandleSize(location->card) < Size(sizeof(cardrec))) return;
    cardrec card = loadrec<cardrec>(deref(location->card));
    if (!card.backtext) {
        card.backtext = NewHandle(0);
        storerec(deref(location->card), card);
    }
    getbacktext(location->backspots, card.backtext);
    Handle alts = card.alts;
    getbacktextextras(location->backspots, &alts);
    if (Handle(card.alts) != alts) {
        card.alts = alts;
        storerec(deref(location->card), card);
    }
    changevir(project, location->cardrec);
}
