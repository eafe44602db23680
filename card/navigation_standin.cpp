// Stand-in: the card display's navigation replaces this file.
#include "card/navigation_standin.h"

#include "card/display_standin.h"
#include "foundation/menubar.h"
#include "storage/destination.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "shell/mainglobals.h"
#include "shell/shellstandin.h"
#include "storage/directory.h"
#include "storage/fieldtext.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt16 errnoobject = 100;
constexpr SInt16 cardwindowkind = 114;  // a card window of a document style

windloc* windows() { return derefas<windloc>(mainglobals.windlist); }

// Takes the card at cardpos of the window and its background into w.
SInt16 takecard(windloc& w, SInt32 cardpos) {
    word entry{};
    // Whatever getword reports becomes 100, the result for a card that does not exist.
    if (getword(w.proj, w.wind, cardpos, &entry)) return errnoobject;
    Handle card, back;
    if (OSErr err = getvir(w.proj, SInt32(entry.card), &card)) return err;
    if (OSErr err = getvir(w.proj, SInt32(entry.back), &back)) {
        // The card was already fetched when the background failed, and the caller never learns of
        // it, so it is given back here.
        putvir(w.proj, SInt32(entry.card));
        return err;
    }
    w.cardpos = cardpos;
    w.cardrec = SInt32(entry.card);
    w.cardid = SInt32(entry.cardid);
    w.card = card;
    w.backrec = SInt32(entry.back);
    w.backid = SInt32(entry.backid);
    w.back = back;
    const cardrec c = loadrec<cardrec>(deref(card));
    w.cardspots = c.spots;
    w.backspots = loadrec<backrec>(deref(back)).spots;
    // The background's part list serves every card on that background, so the texts and extras
    // kept in this card's record are put into it now that both records are loaded.
    putbacktext(w.backspots, c.backtext);
    putbacktextextras(w.backspots, c.alts);
    return 0;
}

void givecard(windloc& w) {
    // This must run before the two putvir calls, while w's card and background handles are still
    // held.
    updateword(&w);
    checkerr(putvir(w.proj, w.cardrec));
    checkerr(putvir(w.proj, w.backrec));
}

// curwind is a copy of its windlist entry, so a change made in curwind has to be written back
// here. Otherwise a later haswind or a walk of the list would find the old card and stamp. Entries
// match by window pointer.
void storecurrent() {
    for (SInt16 i = 0; i < mainglobals.windcount; ++i)
        if (windows()[i].window == mainglobals.curwind.window) windows()[i] = mainglobals.curwind;
}

// Opens window number windnum of the project onto card position cardpos and
// makes it the current window: 0, or 100 for a window or card that does not
// exist.
SInt16 openprojectwindow(starfile* project, SInt32 windnum, SInt32 cardpos, bool hidden) {
    windloc w{};
    w.proj = project;
    checkerr(getvir(project, 0, &w.head));
    checkerr(getvir(project, 1, &w.lib));
    book entry{};
    // From here err guards each step: the window record is fetched only if the book entry was
    // found, and the card only if the window record was.
    SInt16 err = getbook(project, w.lib, windnum, &entry) ? errnoobject : 0;
    if (!err) err = getvir(project, SInt32(entry.record), &w.wind);
    if (!err) {
        w.windid = windnum;
        w.windrec = SInt32(entry.record);
        w.windidnum = SInt32(entry.id);
        err = takecard(w, cardpos);
        // takecard gives back its own records when it fails, leaving the window record to release
        // here and records 1 and 0 below.
        if (err) putvir(project, w.windrec);
    }
    if (err) {
        putvir(project, 1);
        putvir(project, 0);
        return err;
    }
    const windrec wr = loadrec<windrec>(deref(w.wind));
    Str255 title;
    title[0] = 0;
    if (wr.name) {
        // A Str255 holds its length in byte 0 and at most 255 characters after it, so a name of
        // 300 bytes is cut to 255.
        title[0] = UInt8(std::min<Size>(GetHandleSize(wr.name), 255));
        std::memcpy(title + 1, deref(wr.name), title[0]);
    }
    // The window is created only after every record has loaded, so the error return above never
    // has a window to dispose of.
    w.window = NewCWindow(nullptr, &wr.rect, title, !hidden, 0, kFirstWindowOfClass, true, 0);
    if (w.window) SetWindowKind(w.window, cardwindowkind);
    // Both stamps start from the same new serial; gotocardpos later renews windstamp alone.
    w.cardstamp = w.windstamp = ++mainglobals.usestamp;
    w.tool = 100;
    if (!mainglobals.windlist) mainglobals.windlist = NewHandle(0);
    // The finished entry is appended to the list before it becomes curwind, so the two copies
    // start out equal and windcount matches the entries in windlist.
    checkerr(PtrAndHand(&w, mainglobals.windlist, sizeof w));
    ++mainglobals.windcount;
    mainglobals.curwind = w;
    return 0;
}

// Shows card position cardpos (wrapping past the last to the first) in the
// current window: 0 or an error.
SInt16 gotocardpos(SInt32 cardpos) {
    windloc w = mainglobals.curwind;
    if (!w.proj) return errnoobject;
    const SInt32 count = SInt32(loadrec<windrec>(deref(w.wind)).cardcount);
    if (count <= 0) return errnoobject;
    // In a window of 5 cards, position 6 or 9 goes to card 1, and position 0 goes to card 5.
    if (cardpos > count) cardpos = 1;
    if (cardpos < 1) cardpos = count;
    // The old card is written back before the next is taken. When both share a background,
    // takecard puts the new card's texts into the same part list, and the old card's would be
    // lost.
    givecard(w);
    if (SInt16 err = takecard(w, cardpos)) {
        checkerr(err);
    }
    w.windstamp = ++mainglobals.usestamp;
    mainglobals.curwind = w;
    storecurrent();
    return 0;
}

} // namespace

SInt16 openwindow(form* destination, SInt16 shared, SInt16 hidden) {
    starfile* project = nullptr;
    SInt32 cardpos = 0, windnum = 0;
    if (SInt16 err = formtonums(destination, &project, &cardpos, &windnum, UInt16(shared))) return err;
    windloc open;
    if (haswind(project, windnum, &open)) {
        mainglobals.curwind = open;
        // thisvalue means the destination leaves the card open: a window already open stays on its
        // card, while a new window below starts at card 1.
        return cardpos == thisvalue ? 0 : gotocardpos(cardpos);
    }
    if (cardpos == thisvalue) cardpos = 1;
    SInt16 err = openprojectwindow(project, windnum, cardpos, hidden);
    if (err) dumpfile(project);
    return err;
}

SInt16 gotowindow(form* destination) {
    starfile* project = nullptr;
    SInt32 cardpos = 0, windnum = 0;
    if (SInt16 err = formtonums(destination, &project, &cardpos, &windnum, 0)) return err;
    // The current window is tested first, so curwind is used as it stands and not reloaded from
    // the list by haswind.
    if (project == mainglobals.curwind.proj && windnum == mainglobals.curwind.windid)
        return cardpos == thisvalue ? 0 : gotocardpos(cardpos);
    windloc open;
    if (haswind(project, windnum, &open)) {
        mainglobals.curwind = open;
        return cardpos == thisvalue ? 0 : gotocardpos(cardpos);
    }
    SInt16 err = openprojectwindow(project, windnum, cardpos == thisvalue ? 1 : cardpos, false);
    if (err) dumpfile(project);
    return err;
}

void drawedit(const windloc*, SInt16) {}

UInt32 uniqueid(Handle partlist, UInt32 wanted) {
    UInt32 highest = 0;
    bool used = false;
    for (Size i = 0; i < entrycount<spot>(partlist); ++i) {
        const UInt32 id = loadentry<spot>(partlist, i).id;
        highest = std::max(highest, id);
        used |= id == wanted;
    }
    // With ids 100 and 104 in the list, wanted 102 is returned as it is, while wanted 104 or 0
    // gives 105. An empty list gives 100, since 0 + 1 is raised to the minimum.
    if (wanted && !used) return wanted;
    return std::max<UInt32>(highest + 1, 100);
}

void getinterior(Rect* interior) {
    *interior = Rect{};
    // Without a current window the caller gets the empty rectangle set above.
    if (mainglobals.curwind.window) GetWindowPortBounds(mainglobals.curwind.window, interior);
}
