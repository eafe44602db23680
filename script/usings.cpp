/*
 * Keeps four lists of script levels, each slot holding an object's script under its long name.
 * usingscript writes the name, modifyusing uses it to pick a slot to fill or an entry to remove,
 * and checkhier finds the object of a stale slot again from the stored name. The name passes from
 * writename to modifyusing and fillslot in the shared handle targhand, so nothing may rewrite it
 * between those steps. Entries are packed against the high end of a list: an insertion takes the
 * highest empty slot, and a removal slides the lower slots up.
 */
#include "script/usings.h"

#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/path.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "storage/recfields.h"

namespace {

struct slotlist {
    usingslot* slots;
    SInt16 count;
};

// An unknown list gives null and a count of 0, so loops over it do nothing; code that indexes it
// tests the pointer first.
slotlist listof(SInt16 list) {
    switch (list) {
    case usefront: return {interp().paths.prehiers, prehiercount};
    case useeditfront: return {interp().paths.editprehiers, editprehiercount};
    case useback: return {interp().paths.posthiers, posthiercount};
    case useeditback: return {interp().paths.editposthiers, editposthiercount};
    default: return {nullptr, 0};
    }
}

void emptyslot(usingslot* slot) {
    slot->h = emptyhier;
    slot->h.slot = slot;
    slot->stale = 0;
}

// Moves slots 0 to index-1 up by one place and empties slot 0.
void closeup(usingslot* slots, SInt16 index) {
    // Runs downward so that each slot is copied before it is overwritten: for index 2, slot 1 goes
    // to 2, then 0 to 1.
    for (SInt16 i = index; i > 0; --i) {
        slots[i] = slots[i - 1];
        // The hier points back at the slot that holds it; without this the moved copy would still
        // point at its old place.
        slots[i].h.slot = &slots[i];
    }
    emptyslot(&slots[0]);
}

// Writes the object's long name into targhand; false for kinds that have
// no script of their own to insert.
bool writename(const objread* ref) {
    SetHandleSize(interp().paths.targhand, 0);
    switch (ref->kind) {
    case objitem: builditemid(ref, namelong, interp().paths.targhand); return true;
    case objmenu: buildmenuid(ref, namelong, interp().paths.targhand); return true;
    case objpart: buildspotid(ref, namelong, interp().paths.targhand); break;
    case objcard: buildcardid(ref, namelong, interp().paths.targhand); break;
    case objback: buildbackid(ref, namelong, interp().paths.targhand); break;
    case objwind: buildwindid(ref, namelong, interp().paths.targhand); break;
    case objproj: buildfilename(ref->location.proj, namelong, interp().paths.targhand); break;
    default: return false;
    }
    setranloctoread(ref);
    return true;
}

// Fills the slot from the script cache with the object's script, named by
// targhand; false for a kind without a script.
bool fillslot(usingslot* slot, const objread* ref) {
    Handle script;
    SInt32 kind;
    const windloc& l = ref->location;
    switch (ref->kind) {
    case objitem:
        script = itemscript(ref->menu.menu, ref->itemindex);
        kind = hieritem;
        break;
    case objmenu:
        script = recordscript(ref->menu.menu);
        kind = hierpart;
        break;
    case objpart: {
        spot part{};
        getspot(ref->partlist, ref->partindex, &part);
        script = part.script;
        kind = hierpart;
        break;
    }
    case objcard:
        script = recordscript(l.card);
        kind = hiercard;
        break;
    case objback:
        // The background level names itself after the window's long name.
        SetHandleSize(interp().paths.targhand, 0);
        // This replaces the name writename left in targhand, so after a background is filled the
        // handle no longer holds the background's own name.
        buildwindid(ref, namelong, interp().paths.targhand);
        (void)buildback(&slot->h);  // short of memory the level runs without its script
        slot->h.slot = slot;
        return true;
    case objwind:
        script = recordscript(l.wind);
        kind = hierwind;
        break;
    case objproj:
        script = recordscript(l.head);
        kind = hierproj;
        break;
    default: return false;
    }
    (void)makehier(script ? script : mainglobals.emptyscript, kind, interp().paths.targhand, &slot->h);  // short of memory the level runs without its script
    slot->h.slot = slot;
    return true;
}

void dropslot(usingslot* slots, SInt16 index) {
    if (index == 0)
        emptyslot(&slots[0]);
    else
        closeup(slots, index);
}

} // namespace

// Mode 0 removes the entry with this name, unless it is keep, and answers -1. Mode 1 answers the
// slot to fill, or -1 when the name is already listed or no slot is empty. Filling is left to the
// caller.
SInt16 modifyusing(SInt16 list, SInt16 slots, usingslot* keep, SInt16 mode, Handle name) {
    usingslot* s = listof(list).slots;
    if (!s) return -1;
    SInt16 found = -1, free = -1;
    for (SInt16 i = SInt16(slots - 1); i >= 0; --i) {
        if (equalhands(s[i].h.name, name)) {
            found = i;
            break;
        }
        // The scan runs from the top, so the first empty slot met is the highest: with 4 slots and
        // 2 and 3 taken, free is 1.
        if (free < 0 && s[i].h.kind == hiernone) free = i;
    }
    if (mode == 0) {
        if (found >= 0 && &s[found] != keep && s[found].h.kind != hiernone) {
            releasehierserial(s[found].h.serial);
            closeup(s, found);
        }
        return -1;
    }
    if (mode == 1) return found >= 0 ? SInt16(-1) : free;
    return -1;
}

void usingscript(SInt16 list, usingslot* keep, const objread* ref, SInt16 mode) {
    const slotlist l = listof(list);
    if (!l.slots) return;
    const windloc saved = mainglobals.curwind;
    // The object's location is current while its name and script are read; every path past this
    // point must reach the restore below.
    mainglobals.curwind = ref->location;
    if (writename(ref)) {
        const SInt16 slot = modifyusing(list, l.count, keep, mode, interp().paths.targhand);
        if (slot >= 0) fillslot(&l.slots[slot], ref);
    }
    mainglobals.curwind = saved;
}

void killusings(SInt16 list, usingslot* keep) {
    const slotlist l = listof(list);
    // Going upward matters: closeup changes only slots up to i, which have been examined already,
    // so no entry is skipped. A kept entry may move up a place when a higher one is removed.
    for (SInt16 i = 0; i < l.count; ++i) {
        usingslot* slot = &l.slots[i];
        if (slot == keep || slot->h.kind == hiernone) continue;
        releasehierserial(slot->h.serial);
        closeup(l.slots, i);
    }
}

// Reloads a stale slot from its object, or drops the entry when the object can't be named, found
// or filled. A slot that isn't stale is left alone.
void checkhier(SInt16 list, SInt16 index) {
    const slotlist l = listof(list);
    if (!l.slots || index < 0 || index >= l.count) return;
    usingslot* slot = &l.slots[index];
    if (!slot->stale) return;
    // A copy is needed because tokenize appends a return and a NUL to the handle it is given, and
    // because refilling the slot overwrites its hier.
    HandleGuard name;
    (void)handtonewh(slot->h.name, name.out());  // null when short: not resolved below
    releasehierserial(slot->h.serial);
    HandleGuard atoms;
    objread ref{};
    SInt32 count = 0;
    bool resolved = name && tokenize(name.get(), atoms.out()) == 0 &&
                    scanobj(nullptr, derefas<atom>(atoms.get()), deref(name.get()), Handle(), &count, &ref) == 0;
    if (resolved) {
        const windloc saved = mainglobals.curwind;
        mainglobals.curwind = ref.location;
        if (!writename(&ref) || !fillslot(slot, &ref)) resolved = false;
        writeobj(&ref);
        mainglobals.curwind = saved;
    }
    if (!resolved) {
        dropslot(l.slots, index);
        slot = &l.slots[0];
    }
    slot->stale = 0;
}

void checkusings() {
    // Ascending order again: dropping entry i moves up only entries that were already checked.
    for (SInt16 list : {usefront, useback, useeditfront, useeditback})
        for (SInt16 i = 0; i < listof(list).count; ++i) checkhier(list, i);
}

// Lists the names from slot 0 up, each followed by a return, skipping empty slots. As insertion
// fills downward, the latest entry comes first: A then B added to an empty list reads B, A.
SInt16 hiertofred(SInt16 which, fred* value) {
    const slotlist l = listof(which ? usefront : useback);
    HandleGuard text(NewHandle(0));
    if (!text) return errnomemory;
    for (SInt16 i = 0; i < l.count; ++i) {
        const hier& h = l.slots[i].h;
        if (h.kind == hiernone) continue;
        if (deref(h.name) && HandAndHand(h.name, text.get()) != noErr) return errnomemory;
        if (appendcharhand(text.get(), '\r')) return errnomemory;
    }
    return handtonewfred(text.get(), value);
}
