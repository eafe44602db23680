// Going between cards and windows, and keeping a card's directory entry in
// step with the card when it is left.
#include "card/anchoring.h"
#include "card/cardstyle.h"
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/history.h"
#include "card/mouse.h"
#include "card/navigation.h"
#include "card/scrollbars.h"
#include "card/sequence.h"
#include "externals/externalservices.h"
#include "foundation/errors.h"
#include "foundation/flush.h"
#include "foundation/geometry.h"
#include "media/mediaservices.h"
#include "platform/appearance.h"
#include "platform/memory.h"
#include "properties/windowprops.h"
#include "render/controls.h"
#include "render/lists.h"
#include "render/renderservices.h"
#include "render/selection.h"
#include "script/destination.h"
#include "script/run.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "shell/offscreen.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/fieldtext.h"
#include "storage/packing.h"
#include "storage/partpredicates.h"
#include "storage/vir.h"

#include <cstring>

namespace {

// Takes the destination's window, card and background records into w (whose
// project is set): 0, or the error of the first record that cannot be read,
// with what was taken given back. Nothing else changes, so a go that fails
// here leaves the current window where it was.
SInt16 takearrival(windloc& w, SInt32 windnum, const book& b, SInt32 cardpos, const word& entry) {
    w.cardclut = w.backclut = Handle();
    if (OSErr err = takewindow(w, w.proj, windnum, b, cardpos)) return err;
    if (OSErr err = loadcard(w, entry)) {
        noteerr(putvir(w.proj, w.windrec));
        return err;
    }
    if (OSErr err = loadback(w, entry)) {
        noteerr(putvir(w.proj, w.cardrec));
        noteerr(putvir(w.proj, w.windrec));
        dropcardclut(w);
        return err;
    }
    return 0;
}

// The arrival's contents are new: its background texts go into the parts.
void showarrival(windloc& n) {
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

// The destination window's index entry and card entry, its records given
// back; 37 when memory for the card is short, or the record cache's error.
SInt16 destinationentries(starfile* project, SInt32 windnum, SInt32 cardpos, book* b, word* entry) {
    RecordRef lib, wind;
    if (OSErr err = lib.take(project, 1)) return err;
    if (int err = getbook(project, lib.get(), windnum, b)) return err == 1 ? SInt16(errrecord) : SInt16(err);
    if (OSErr err = lib.release()) return err;
    if (OSErr err = wind.take(project, SInt32(b->record))) return err;
    if (int err = getword(project, wind.get(), cardpos, entry)) return err == 1 ? SInt16(errrecord) : SInt16(err);
    if (OSErr err = wind.release()) return err;
    return shortofmemory(*entry) ? errnomemory : 0;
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
    if (SInt16 err = destinationentries(project, windnum, cardpos, &b, &entry)) {
        dumpfile(project);
        return err;
    }
    // What the current card changed is written first, and the arrival's
    // records are taken before the current window gives its own back: a
    // change that cannot be written, or a record that cannot be read, leaves
    // the window where it was.
    windloc& c = mainglobals.curwind;
    if (SInt16 err = writeleaving(c)) {
        dumpfile(project);
        return err;
    }
    windloc w{};
    w.proj = project;
    if (OSErr err = getvir(project, 0, &w.head)) {
        dumpfile(project);
        return err;
    }
    if (OSErr err = getvir(project, 1, &w.lib)) {
        noteerr(putvir(project, 0));
        dumpfile(project);
        return err;
    }
    if (SInt16 err = takearrival(w, windnum, b, cardpos, entry)) {
        for (SInt32 id : {SInt32(1), SInt32(0)}) noteerr(putvir(project, id));
        dumpfile(project);
        return err;
    }
    starfile* old = c.proj;
    for (SInt32 id : {c.cardrec, c.backrec, c.windrec, SInt32(0), SInt32(1)}) noteerr(putvir(old, id));
    noteerr(flushvir(old));
    if (mainglobals.colorworld) {
        dropcardclut(c);
        dropbackclut(c);
    }
    dumpwind(c.window);
    dumpfile(old);

    w.window = c.window;
    mainglobals.curwind = w;

    lockscreen();
    replacewindow();
    windloc& n = mainglobals.curwind;
    showarrival(n);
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
    if (SInt16 err = destinationentries(project, windnum, cardpos, &b, &entry)) return err;
    // What the current card changed is written, and the arrival's window,
    // card and background are taken, first, as above.
    windloc& c = mainglobals.curwind;
    if (SInt16 err = writeleaving(c)) return err;
    windloc arrival = mainglobals.curwind;
    if (SInt16 err = takearrival(arrival, windnum, b, cardpos, entry)) return err;
    for (SInt32 id : {c.cardrec, c.backrec, c.windrec}) noteerr(putvir(project, id));
    noteerr(flushvir(project));
    if (mainglobals.colorworld) {
        dropcardclut(c);
        dropbackclut(c);
    }
    purgeproject(project);

    c = arrival;
    lockscreen();
    if (!mainglobals.pluginhost) replacewindow();
    windloc& n = mainglobals.curwind;
    showarrival(n);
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
    if (SInt16 err = changecardrecords(c, cardpos, &left)) return err;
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
    if (wasediting) {
        if (SInt16 err = sendcard("editBackgroundChange false", mainglobals.curwind.window, 2)) return err;
    }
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
    windloc& c = mainglobals.curwind;
    // A destination whose records cannot be read is refused before the
    // current card is left: the window stays where it is.
    const bool samewindow = project == c.proj && windnum == c.windid;
    if (SInt16 err = checkarrival(project, windnum, thiscard(cardpos, samewindow ? c.cardpos : 1))) {
        if (project != c.proj) dumpfile(project);
        return err;
    }
    const UInt32 serial = mainglobals.curwind.windstamp;
    cleartooltip();
    if (project == c.proj && windnum == c.windid) {
        cardpos = thiscard(cardpos, c.cardpos);
        if (cardpos != c.cardpos) {
            word entry{};
            if (int err = getword(project, c.wind, cardpos, &entry)) return err == 1 ? SInt16(errrecord) : SInt16(err);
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
    if (wasediting) return sendcard("editBackgroundChange false", mainglobals.curwind.window, 2);
    return 0;
}

void updateword(const windloc* location) {
    if (!location || !location->card || !location->back || !location->proj) return;
    starfile* project = location->proj;
    const UInt32 size = getsize(location->card) + getsize(location->back);
    dropunwritable(project, size + 20000);
    // A record the cache does not hold has no changes to enter.
    UInt16 cardchanged = 0, backchanged = 0;
    if (testvir(project, location->cardrec, &cardchanged)) cardchanged = 0;
    if (testvir(project, location->backrec, &backchanged)) backchanged = 0;
    if (!cardchanged && !backchanged) return;
    // The entry and the card's copy of its background's texts follow the
    // changes of the card and background: a failure to write them is
    // charged to whoever made those.
    const ChangesAsOf following(
        std::max(changedat(project, location->cardrec), changedat(project, location->backrec)));
    UInt8 hash[32] = {};
    buildhash(hash, location->cardspots);
    buildhash(hash, location->backspots);
    word entry{};
    if (getword(project, location->wind, location->cardpos, &entry) == 0) {
        std::memcpy(entry.hash, hash, sizeof hash);
        entry.size = size;
        // The entry exists (it was just read): only its page can fail.
        if (int err = putword(project, location->wind, location->cardpos, entry); err != 0 && err != 1)
            noteerr(OSErr(err));
    }
    if (GetHandleSize(location->card) < Size(sizeof(cardrec))) return;
    cardrec card = loadrec<cardrec>(deref(location->card));
    if (!card.backtext) {
        card.backtext = NewHandle(0);
        storerec(deref(location->card), card);
    }
    noteerr(getbacktext(location->backspots, card.backtext));
    Handle alts = card.alts;
    getbacktextextras(location->backspots, &alts);
    if (Handle(card.alts) != alts) {
        card.alts = alts;
        storerec(deref(location->card), card);
    }
    noteerr(changevir(project, location->cardrec));
}
