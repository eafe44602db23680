/*
 * Turns the tokens of an object reference into an objread and later gives back the cache records
 * behind it. readobj classifies the first tokens and hands them to the reader for that kind, which
 * leaves the card or menu levels to lowcard and lowmenu. scanobj adds references that are
 * themselves text: it tokenizes that text and feeds it to readobj again. The held bits of the
 * reference link both halves: release follows them, whether called by writeobj, by safewriteobj or
 * by a reader that fails halfway. The shared counters in balance record reads, writes, takes and
 * gives, so a reference that is never given back shows up as a difference.
 */
#include "script/objread.h"

#include "card/fieldactivation.h"
#include "card/history.h"
#include "card/navigation.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/destination.h"
#include "script/eval.h"
#include "script/hier.h"
#include "script/objtake.h"
#include "script/operands.h"
#include "script/partlookup.h"
#include "script/tokenizer.h"
#include "shell/menubar.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/noted.h"
#include "storage/recfields.h"
#include "storage/star.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <cstring>

namespace {

constexpr SInt32 windowindex = 1;
constexpr SInt32 menuindex = 2;
constexpr UInt32 menudiskroom = 40000;

objbalance balance{};

void failed(objread* ref);

bool ispartword(UInt16 t) { return t == tkbutton || t == tkfield || t == tkgraphic || t == tkpart; }

// The kind of the reference at the tokens, where it begins and whether a
// leading "the" was passed over.
struct classified {
    UInt16 kind = objnone;
    SInt32 start = 0;
    SInt32 the = 0;
};

// Looks at most four tokens ahead: "the", an ordinal, the noun and the word after it. That last
// word is read only behind "card" or "background".
classified classify(const atom* t) {
    classified c;
    const UInt16 t0 = t[0].token;
    SInt32 noun = 0;
    if (isordinal(t0) || t0 == tkprev || t0 == tknext || t0 == tkthis) {
        noun = 1;
    } else if (t0 == tkthe) {
        const UInt16 t1 = t[1].token;
        // "the" is accepted only before an ordinal other than "any", or before "next" or
        // "previous"; "the this card" and "the any card" yield objnone.
        if (!((isordinal(t1) && t1 != tkany) || t1 == tknext || t1 == tkprev)) return c;
        noun = 2;
        c.start = 1;
        c.the = 1;
    }
    switch (t[noun].token) {
    case tkitem: c.kind = objitem; break;
    case tkmenu: c.kind = objmenu; break;
    case tkbutton:
    case tkfield:
    case tkgraphic:
    case tkpart: c.kind = objpart; break;
    // "card" before a part word names the part's owner, not the object itself: "card button 3" is
    // a part, "card 3" a card. The background case works the same way.
    case tkcard: c.kind = ispartword(t[noun + 1].token) ? objpart : objcard; break;
    case tkbackground: c.kind = ispartword(t[noun + 1].token) ? objpart : objback; break;
    case tkwindow: c.kind = objwind; break;
    case tkproject: c.kind = objproj; break;
    case tksharedscript: c.kind = objshare; break;
    case tkhosteditor: c.kind = objapp; break;
    case tkobject: c.kind = objiota; break;
    default: break;
    }
    // Without a known noun the start and the "the" flag are cleared too, so that whichobj never
    // reports a skipped word for objnone.
    if (!c.kind) c = classified{};
    return c;
}

// A part level, optionally "of" a destination: the part list and index.
SInt16 readpart(hier* h, atom* t, const UInt8* text, Handle vars, SInt32* count, objread* ref) {
    UInt16 owner = 0, cls = 0;
    formpart selector{};
    SInt32 i = 0;
    if (SInt16 err = viewspot(h, t, text, vars, &i, &owner, &cls, &selector)) return err;
    SInt16 err = 0;
    // The "of" token itself is passed on to lowcard. The last argument is 0 here, where the words
    // of an owner follow; readobj passes 1 where the reference starts with the card or window
    // itself.
    if (t[i].token == tkof) {
        SInt32 used = 0;
        err = lowcard(h, t + i, text, vars, &used, ref, 0);
        i += used;
    } else if (ref) {
        // Without "of" the part lies in the current window. Its location is copied and nothing is
        // taken, so held stays 0 and a later release gives back no records.
        ref->location = mainglobals.curwind;
    }
    if (!err && ref) {
        const bool card = owner == objcard;
        ref->partlist = card ? ref->location.cardspots : ref->location.backspots;
        ref->partowner = UInt32(card ? ref->location.cardrec : ref->location.backrec);
        err = getspotoff(ref->partlist, cls, &selector, &ref->partindex);
        // lowcard may already have taken records for the owner, and a failed read must hold
        // nothing.
        if (err) failed(ref);
    }
    if (selector.name) DisposeHandle(selector.name);
    *count = i;
    return err;
}

// "item" selector ["of" menu]: the menu and the item's index in it.
SInt16 readitem(hier* h, atom* t, const UInt8* text, Handle vars, SInt32* count, objread* ref) {
    UInt16 level = 0;
    formpart selector{};
    SInt32 used = 0;
    if (SInt16 err = viewmenu(h, t, text, vars, &used, &level, &selector, 1)) return err;
    // Exits from here on go through done, because the selector may own a name handle.
    auto done = [&](SInt16 err) {
        if (selector.name) DisposeHandle(selector.name);
        return err;
    };
    if (level != levelitem) return done(errsyntax);
    SInt32 more = 0;
    SInt16 err = lowmenu(h, t + used, text, vars, &more, ref, 0);
    *count = used + more;
    if (err) return done(err);
    // With a null ref the words are parsed but the item is not looked up, so an item that does not
    // exist raises no error.
    if (ref) {
        const Handle items = ref->menu.items;
        const SInt32 n = itemcount(items);
        SInt32 index = -1;
        itemrec item;
        switch (selector.kind) {
        case sellast: index = n - 1; break;
        // The index is 0-based: 5 items give 2, the third; 4 items also give 2, the third. An
        // empty menu gives 0, which the n < 1 test below rejects.
        case selmiddle: index = n / 2; break;
        case selany:
            if (n > 0) {
                SInt32 r = 1;
                randomrange(n, &r);
                index = r - 1;
            }
            break;
        // Script numbers start at 1: in a menu of 4 items, 4 becomes index 3, while 0 and 5 become
        // -1 and end in errnomenuitem.
        case selnumber: index = selector.value >= 1 && selector.value <= n ? selector.value - 1 : -1; break;
        case selid:
            for (SInt32 i = 0; i < n && index < 0; ++i)
                if (getitem(items, i, &item) && item.id == UInt32(selector.value)) index = i;
            break;
        case selname: {
            Str255 wanted, name;
            handtostring(selector.name, wanted);
            // The loop stops at the first match, so among items of the same name the one nearest
            // the top wins. The search by ID above does the same.
            for (SInt32 i = 0; i < n && index < 0; ++i) {
                if (!getitem(items, i, &item)) continue;
                handtostring(item.name, name);
                if (myequalstring(name, wanted)) index = i;
            }
            break;
        }
        // The other selectors, such as none given, keep the index already in the reference. It
        // still has to pass the range check below, since the menu may have fewer items.
        default: index = n > 0 ? ref->itemindex : -1; break;
        }
        if (n < 1 || index < 0 || index >= n) {
            failed(ref);
            return done(errnomenuitem);
        }
        ref->itemindex = SInt16(index);
    }
    return done(0);
}

// "object" ["id"] selector "of" part: a field object.
SInt16 readiota(hier* h, atom* t, const UInt8* text, Handle vars, SInt32* count, objread* ref) {
    SInt32 i = t[1].token == tkid ? 2 : 1;
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, t + i, text, vars, &used, &value)) return err;
    // The selector is evaluated here only to learn how many tokens it covers, so that "of" and the
    // part can be read first. viewiota reads it again from t below, once the part is known.
    disposfred(&value);
    i += used;
    *count = i;
    if (t[i].token != tkof) return errnoof;
    ++i;
    SInt16 err = readpart(h, t + i, text, vars, &used, ref);
    i += used;
    *count = i;
    if (err) return err;
    if (ref) {
        formpart selector{};
        err = viewiota(h, t, text, vars, &used, &selector);
        spot part{};
        // Field objects exist only in parts of class 2, the fields, with style 300 or 301; any
        // other part gives errnoiota.
        if (!err && (!getspot(ref->partlist, ref->partindex, &part) || part.cls != 2 ||
                     (part.style != 300 && part.style != 301)))
            err = errnoiota;
        if (!err) err = getiotaoff(ref, &selector, &ref->itemindex);
        if (selector.name) DisposeHandle(selector.name);
        if (err) {
            failed(ref);
            return err;
        }
        ref->barflag = 1;
    }
    return 0;
}

// Reads a reference from a text of its own (a name, a value, a recent card).
SInt16 readtext(hier* h, Handle reference, Handle vars, objread* ref) {
    Handle copy;
    if (SInt16 err = handtonewh(reference, &copy)) return err;
    HandleGuard text(copy);
    HandleGuard atoms;
    if (SInt16 err = tokenize(text.get(), atoms.out())) return err;
    SInt32 used = 0;
    // The tokens used in this private text are dropped: the caller's count refers to the script,
    // where "me" is 1 token and "recent card" 2.
    return readobj(h, derefas<atom>(atoms.get()), deref(text.get()), vars, &used, ref);
}

void releasemenu(objread* ref) {
    starfile* sf = ref->menu.project;
    dropunwritable(sf, menudiskroom);
    objgive(sf, SInt32(ref->menu.recid));
    objgive(sf, menuindex);
    // The records are given back before the flush, so that their changes are included in it.
    // dumpfile comes last because sf must not be used after the file may have closed.
    noteerr(flushvir(sf));
    dumpfile(sf);
}

// Gives back the records of a card, background or window reference. The
// background texts of an open window are reloaded only while it still shows
// the card it showed when the reference was read.
void releasecard(objread* ref, bool checkcluts) {
    windloc& l = ref->location;
    starfile* sf = l.proj;
    updateword(&l);
    objgive(sf, l.cardrec);
    objgive(sf, l.backrec);
    // A reference that took the window records itself gives back three more: the window record,
    // the head record (0) and the window index. It then lets go of the file and skips the reload
    // below, which serves a window that was already open.
    if (ref->held & heldwindow) {
        objgive(sf, l.windrec);
        objgive(sf, 0);
        objgive(sf, windowindex);
        noteerr(flushvir(sf));
        dropcluts(&l, checkcluts);
        dumpfile(sf);
        return;
    }
    noteerr(flushvir(sf));
    dropcluts(&l, checkcluts);
    windloc open;
    if (haswind(sf, l.windid, &open) && open.windstamp == l.windstamp)
        loadbacktexts(l, open.backspots, open.card);
}

void release(objread* ref, bool checkcluts) {
    if (ref->held & heldmenu) releasemenu(ref);
    if (ref->held & heldcard) releasecard(ref, checkcluts);
    // Clearing held makes a second release harmless for the records, which would otherwise be put
    // back twice.
    ref->held = 0;
}

// A read that fails after it took records gives them back itself.
void failed(objread* ref) { release(ref, true); }

} // namespace

// --- taking and giving back ---------------------------------------------------

OSErr objtake(starfile* project, SInt32 id, Handle* record) {
    OSErr err = getvir(project, id, record);
    if (!err) ++balance.takes;
    return err;
}

void objgive(starfile* project, SInt32 id) {
    // Counted before the result is known: a give that fails still ends the caller's hold, so it
    // must match its take in the balance.
    ++balance.gives;
    const OSErr err = putvir(project, id);
    UInt16 changed = 0;
    if (err && testvir(project, id, &changed) == noErr && changed) {
        // Still taken and changed: its last user could not write it. The
        // record goes back to its stored form, and then back to the cache.
        Handle stored;
        if (noteerr(revertvir(project, id, &stored)) == noErr) noteerr(putvir(project, id));
    }
    noteerr(err);
}

void dropcluts(windloc* location, bool checked) {
    for (Handle* clut : {&location->cardclut, &location->backclut}) {
        // With checked false the handles are disposed untested, so they must still be live.
        // Clearing the fields, reached by address, keeps a second call from disposing them again.
        if (*clut && (!checked || IsValidHandle(*clut))) DisposeHandle(*clut);
        *clut = Handle();
    }
}

void loadbacktexts(const windloc& location, Handle backspots, Handle card) {
    if (recordkind(card) != kindcard) return;
    // The put calls work on the current window, so curwind is swapped and then restored. Any exit
    // added in between must restore it as well.
    const windloc saved = mainglobals.curwind;
    mainglobals.curwind = location;
    const cardrec c = loadrec<cardrec>(deref(card));
    putbacktext(backspots, c.backtext);
    putbacktextextras(backspots, c.alts);
    mainglobals.curwind = saved;
}

objbalance objreadbalance() { return balance; }

// --- reading ------------------------------------------------------------------------

UInt16 whichobj(const atom* tokens, UInt16* skippedthe) {
    classified c = classify(tokens);
    if (skippedthe) *skippedthe = UInt16(c.the);
    return c.kind;
}

SInt16 readobj(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref) {
    *count = 0;
    const classified c = classify(tokens);
    if (c.kind == objnone) return errsyntax;
    if (ref) {
        ref->kind = c.kind;
        // Must be cleared before a reader runs: failed trusts these bits, and leftovers from an
        // earlier use would give back records this read never took.
        ref->held = 0;
    }
    atom* t = tokens + c.start;
    SInt32 used = 0;
    SInt16 err = 0;
    switch (c.kind) {
    case objshare:
    case objapp: used = 1; break;
    case objcard:
    case objback:
    case objwind:
    case objproj: err = lowcard(h, t, text, vars, &used, ref, 1); break;
    case objmenu: err = lowmenu(h, t, text, vars, &used, ref, 1); break;
    case objitem: err = readitem(h, t, text, vars, &used, ref); break;
    case objpart: err = readpart(h, t, text, vars, &used, ref); break;
    case objiota: err = readiota(h, t, text, vars, &used, ref); break;
    default: err = errsyntax; break;
    }
    // The tokens of the reference are counted also when it names nothing.
    *count = used + c.the;
    // For "the next card" the reader starts at "next"; if it uses 2 tokens, the count is 3, so the
    // caller continues behind the whole phrase.
    if (err) return err;
    if (ref) ++balance.reads;
    return 0;
}

SInt16 scanobj(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref) {
    *count = 0;
    const UInt16 t0 = tokens[0].token;
    if (t0 == tkrecent && tokens[1].token == tkcard) {
        *count = 2;
        HandleGuard recent;
        getrecent(recent.out());
        if (!recent || GetHandleSize(recent.get()) == 0) return errnocard;
        return readtext(h, recent.get(), vars, ref);
    }
    if (t0 == tkme) {
        *count = 1;
        if (!h || !h->name) return errsyntax;
        return readtext(h, h->name, vars, ref);
    }
    if (t0 == tkmessage || (t0 == tkthe && tokens[1].token == tkmessage)) return errmessagebox;
    const UInt16 kind = whichobj(tokens, nullptr);
    // A field object is not read directly here; its words go to factor below, like any other
    // operand.
    if (kind != objnone && kind != objiota) return readobj(h, tokens, text, vars, count, ref);
    // The value of an operand is the text of a reference.
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = factor(h, tokens, text, vars, &used, &value)) return err;
    HandleGuard atoms;
    SInt16 err = tokenizefred(&value, atoms.out());
    if (!err) {
        SInt32 inner = 0;
        // The atoms point into value.text, so value is disposed only after readobj returns. The
        // inner count is dropped because it measures that text, not the script: a variable holding
        // "card 3" counts as the variable's own tokens.
        err = readobj(h, derefas<atom>(atoms.get()), deref(value.text), vars, &inner, ref);
    }
    disposfred(&value);
    if (!err) *count = used;
    return err;
}

// held stays 0, so there are no records to give back. Passing the result to writeobj would still
// count a write without a matching read.
objread partobjread(const windloc& where, Handle parts, SInt16 index) {
    objread ref{};
    ref.kind = objpart;
    ref.location = where;
    ref.partlist = parts;
    ref.partindex = index;
    ref.partowner = UInt32(parts == where.backspots ? where.backrec : where.cardrec);
    return ref;
}

// Only for references whose read succeeded. After a failed read kind is still set, so a call would
// give back nothing but would count a write and upset the balance.
void writeobj(objread* ref) {
    if (ref->kind == objnone) return;
    ++balance.writes;
    release(ref, true);
}

void safewriteobj(objread* ref, UInt32, UInt32, SInt32) {
    // Whatever the evaluation did meanwhile, the reference gives back exactly
    // what it took; releasecard decides from the window's own stamp whether
    // its background texts may be reloaded.
    if (ref->kind == objnone) return;
    ++balance.writes;
    release(ref, false);
}

SInt16 sourceobject(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    objread r{};
    if (SInt16 err = readobj(h, tokens, text, vars, count, &r)) return err;
    SInt16 err = 0;
    spot part{};
    if (r.kind != objpart || !getspot(r.partlist, r.partindex, &part)) {
        err = errnopart;
    } else if (readisfield(&r)) {
        err = handtonewfred(WEGetText(mainglobals.fieldwe), value);
    } else if (part.cls != 2) {
        err = errnotfield;
    } else {
        WEReference live = r.location.window && (part.style == 300 || part.style == 301) ? getreadwerec(&r)
                                                                                          : WEReference();
        if (live && GetWERecDirtyFlag(live))
            err = handtonewfred(WEGetText(live), value);
        else
            err = datatotext(part.contents, value);
    }
    writeobj(&r);
    return err;
}

// The packed form is a 2-byte count, 20 bytes for each counted entry, the text, then 14 closing
// bytes. With count 1 and size 41 the text runs from 22 to 27, 5 bytes. Data too short for any
// text gives an empty value, not an error.
SInt16 datatotext(Handle packed, fred* value) {
    const UInt8* p = deref(packed);
    const Size size = p ? GetHandleSize(packed) : 0;
    if (size < 2) return charstonewfred(p, 0, value);
    const Size start = 2 + 20 * Size(loadrec<UInt16>(p));
    const Size end = size - 14;
    if (end <= start) return charstonewfred(p, 0, value);
    return charstonewfred(p + start, UInt32(end - start), value);
}

SInt16 grabstring(const atom* tokens, const UInt8* text, SInt32* count, StringPtr out) {
    SInt32 n = 0;
    while (!atend(tokens[n].token)) ++n;
    *count = n;
    out[0] = 0;
    if (n == 0) return 0;
    // The length runs to the offset of the ending token, so spaces and punctuation between the
    // tokens are kept as written: offsets 10 and 21 give 11 bytes. On errtoolong, out stays an
    // empty string.
    const SInt32 length = tokens[n].offset - tokens[0].offset;
    if (length > 254) return errtoolong;
    out[0] = UInt8(length > 0 ? length : 0);
    if (length > 0) std::memcpy(out + 1, text + tokens[0].offset, std::size_t(length));
    return 0;
}

SInt16 grabytes(const atom* tokens, const UInt8* text, SInt32* count, Handle* out) {
    *out = Handle();
    SInt32 n = 0;
    while (!atend(tokens[n].token)) ++n;
    *count = n;
    // Unlike grabstring this has no length limit. An empty statement gives length 0, with text
    // itself passed as the unused source.
    const SInt32 length = n == 0 ? 0 : tokens[n].offset - tokens[0].offset;
    return ptrtonewh(length > 0 ? text + tokens[0].offset : text, length > 0 ? length : 0, out);
}
