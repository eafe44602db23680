/*
 * Lends out one card of the current window at a time, straight from its records. A successful take
 * holds the card and background records until the next take or the destructor gives them back.
 * Callers bracket the reading with savebacktexts and restorebacktexts, since each take overwrites
 * the texts in a background's part list.
 */
#include "commands/storedcards.h"

#include "platform/memory.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "storage/fieldtext.h"
#include "script/objtake.h"
#include "storage/recfields.h"
#include "storage/vir.h"

storedcard::~storedcard() { release(); }

void storedcard::release() {
    const windloc& w = location_;
    if (backtaken_) noteerr(putvir(w.proj, w.backrec));
    if (cardtaken_) noteerr(putvir(w.proj, w.cardrec));
    backtaken_ = cardtaken_ = false;
}

bool storedcard::take(SInt32 n, const word& entry) {
    // Must come before the location is overwritten: release finds the records to give back by the
    // numbers in it.
    release();
    const windloc& w = mainglobals.curwind;
    windloc& l = location_;
    l = w;
    Handle card{}, back{};
    if (getvir(w.proj, SInt32(entry.card), &card)) return false;
    l.cardrec = SInt32(entry.card);
    // Set at once, so that a failure on the background gives back the card alone.
    cardtaken_ = true;
    if (getvir(w.proj, SInt32(entry.back), &back)) {
        release();
        return false;
    }
    l.backrec = SInt32(entry.back);
    backtaken_ = true;
    if (recordkind(card) != kindcard || recordkind(back) != kindback) {
        release();
        return false;
    }
    l.cardpos = n;
    l.cardid = SInt32(entry.cardid);
    l.card = card;
    l.cardspots = partlistof(card);
    l.backid = SInt32(entry.backid);
    l.back = back;
    l.backspots = partlistof(back);
    loadbacktexts(l, l.backspots, card);
    return true;
}

void savebacktexts(const windloc& w) {
    if (!w.card || GetHandleSize(w.card) < Size(sizeof(cardrec))) return;
    cardrec c = loadrec<cardrec>(deref(w.card));
    if (!c.backtext) {
        // NewHandle may move the card's block, so the changed copy is stored through a fresh
        // deref.
        c.backtext = NewHandle(0);
        storerec(deref(w.card), c);
    }
    noteerr(getbacktext(w.backspots, c.backtext));
    Handle alts = c.alts;
    getbacktextextras(w.backspots, &alts);
    // The extras may come back under another handle; the record must then name that one.
    if (Handle(c.alts) != alts) {
        c.alts = alts;
        storerec(deref(w.card), c);
    }
}

void restorebacktexts(const windloc& w) {
    if (!w.card || GetHandleSize(w.card) < Size(sizeof(cardrec))) return;
    loadbacktexts(w, w.backspots, w.card);
}

bool fieldbytes(const spot& s, const UInt8** text, SInt32* length) {
    // On false, text and length stay as the caller set them.
    packedview v{};
    if (!s.contents || !readpacked(s.contents, &v)) return false;
    *text = v.text;
    *length = SInt32(v.length);
    return true;
}
