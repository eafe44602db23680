// Stand-in: the card display replaces this file.
#include "card/display_standin.h"

#include "platform/memory.h"
#include "storage/fieldtext.h"
#include "storage/records.h"
#include "storage/vir.h"

void updateword(const windloc* location) {
    UInt16 cardchanged = 0, backchanged = 0;
    if (testvir(location->proj, location->cardrec, &cardchanged) != noErr) return;
    testvir(location->proj, location->backrec, &backchanged);
    if (!cardchanged && !backchanged) return;
    UInt8* p = deref(location->card);
    if (!p || GetHandleSize(location->card) < Size(sizeof(cardrec))) return;
    cardrec card = loadrec<cardrec>(p);
    // The new handle is stored in the card record before the texts are gathered into it, so the
    // record owns it from the start.
    if (!card.backtext) {
        card.backtext = NewHandle(0);
        storerec(deref(location->card), card);
    }
    getbacktext(location->backspots, card.backtext);
    Handle alts = card.alts;
    getbacktextextras(location->backspots, &alts);
    // getbacktextextras gets the address of a copy and may put another handle there; the record is
    // rewritten only then.
    if (alts != card.alts) {
        card.alts = alts;
        storerec(deref(location->card), card);
    }
    // The texts live in the card, so the card is marked changed even when only the background was.
    changevir(location->proj, location->cardrec);
}

void getclut(starfile*, SInt32, Handle* slot) { *slot = Handle(); }

void getrecent(Handle* out) { *out = Handle(); }
