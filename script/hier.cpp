// The script cache: a list of hier records in the order they were made,
// each holding one object's tokenized script.
#include "script/hier.h"

#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/context.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/path.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "storage/recfields.h"

#include <climits>
#include <cstring>

// Caches tokenized scripts so that an object's script is not tokenized again while its entry
// lasts. makehier finds an entry by kind and name or makes one, and hands out a copy of the
// record. Because entries shift when one is removed, the copy is tied to its entry by serial,
// which dumphier uses to give the use back. An entry with no uses stays until cleanhier picks it
// as the oldest or markhier retires it. inithiers must fill this record first, since empty levels
// and the using slots are copied from it.
hier emptyhier;

namespace {

// The number of leading bytes that codescript leaves alone and that makehier saves, blanks and
// restores.
constexpr std::size_t securedmark = 8;
constexpr int tokenroom = 1024;

// The pointer holds only until hierlist is resized, so fetch it again after appendentry or
// removeentry.
hier* entries() { return derefas<hier>(mainglobals.hierlist); }

// Serials and use stamps come from the same counter, so a larger stamp always means a later use
// than a smaller one.
UInt32 nextstamp() { return ++mainglobals.usestamp; }

void releasehandles(const hier& h) {
    if (h.script) DisposeHandle(h.script);
    if (h.atoms) DisposeHandle(h.atoms);
    if (h.name) DisposeHandle(h.name);
}

// Removes entry n, releasing its handles when asked.
void removeentry(int n, bool release) {
    hier* e = entries();
    int count = mainglobals.hiercount;
    if (!e || n < 0 || n >= count) return;
    if (release) releasehandles(e[n]);
    // With 5 entries and n = 1, the 3 after it move down. For the last entry nothing moves.
    std::memmove(&e[n], &e[n + 1], std::size_t(count - n - 1) * sizeof(hier));
    mainglobals.hiercount = SInt16(count - 1);
    SetHandleSize(mainglobals.hierlist, Size(count - 1) * Size(sizeof(hier)));
}

// A level without handlers for a script that could not be cached.
void emptylevel(SInt32 kind, hier* destination) {
    *destination = emptyhier;
    // The level borrows emptyhier's handles. Its serial of 0 matches no entry, so releasing the
    // level frees nothing.
    destination->kind = kind;
    destination->uses = 0;
    destination->serial = 0;
    destination->slot = nullptr;
}

// Tokenizes the working copy into the token array and fills the record's
// handler heads, text and tokens. False when memory ran out on the way.
bool tokenizeinto(Handle script, Handle atoms, hier* record) {
    // The size is taken before appendstop lengthens the text and is put back after atomize,
    // whether or not that succeeded.
    Size size = GetHandleSize(script);
    record->firston = -1;
    record->firstfunc = -1;
    if (appendstop(script) != 0) return false;
    OSErr err = atomize(script, atoms, record);
    SetHandleSize(script, size);
    // These are raw addresses, taken last because resizing a handle can move its block.
    record->text = deref(script);
    record->tokens = derefas<atom>(atoms);
    return err == 0;
}

// On false the list has not taken the record, and its handles remain the caller's to release.
bool appendentry(const hier& record) {
    Size size = Size(mainglobals.hiercount + 1) * Size(sizeof(hier));
    if (!mainglobals.hierlist) {
        if (nomemory(Size(sizeof(hier)))) return false;
        mainglobals.hierlist = NewHandle(size);
        if (!mainglobals.hierlist) return false;
    } else {
        if (nomemory(Size(sizeof(hier)))) return false;
        SetHandleSize(mainglobals.hierlist, size);
        if (MemError() != noErr) return false;
    }
    entries()[mainglobals.hiercount] = record;
    ++mainglobals.hiercount;
    return true;
}

// The index of the cache entry made with this serial, or -1.
int findserial(UInt32 serial) {
    if (serial == 0) return -1;
    hier* e = entries();
    for (int i = 0; i < mainglobals.hiercount; ++i)
        if (e[i].serial == serial) return i;
    return -1;
}

} // namespace

hier* hierentry(SInt16 n) {
    if (n < 0 || n >= mainglobals.hiercount) return nullptr;
    return &entries()[n];
}

// A hit never looks at script, so changed text shows only once the old entry is gone. Each success
// through the cache adds a use that must be given back by serial.
OSErr makehier(Handle script, SInt32 kind, Handle name, hier* destination) {
    hier* e = entries();
    for (int i = 0; i < mainglobals.hiercount; ++i) {
        hier& h = e[i];
        if (h.kind != kind || !equalmehands(h.name, name)) continue;
        // An idle entry's blocks may have moved since its last use, so both addresses are read
        // from the handles again.
        if (h.uses == 0) {
            h.text = deref(h.script);
            h.tokens = derefas<atom>(h.atoms);
        }
        ++h.uses;
        // A stamp of -1 means the entry is to go at its last release. A fresh stamp would cancel
        // that.
        if (h.stamp != -1) h.stamp = SInt32(nextstamp());
        *destination = h;
        return 0;
    }

    // A miss: copy and tokenize the script.
    const UInt8* source = deref(script);
    Size size = source ? GetHandleSize(script) : 0;
    OSErr result = 0;
    HandleGuard copy;
    // The product is widened first: three times 800 million is 2.4 billion, past the 32-bit limit
    // of 2,147,483,647.
    if (nomemory(3 * std::int64_t(size))) {
        result = errnomemory;
        copy.reset(NewHandle(0));
    } else {
        (void)handtonewh(script, copy.out());  // a copy that failed is null: reported below
    }
    HandleGuard atoms(NewHandle(script == mainglobals.emptyscript || result ? 0 : Size(tokenroom * sizeof(atom))));
    if (!copy || !atoms) {
        emptylevel(kind, destination);
        return errnomemory;
    }

    UInt8 mark[securedmark] = {};
    Size copysize = GetHandleSize(copy.get());
    bool marked = copysize >= Size(securedmark);
    if (marked) {
        // The bytes are saved now because the fill below overwrites them.
        std::memcpy(mark, deref(copy.get()), securedmark);
        switch (securescript(copy.get())) {
        case 0: break;
        case 2:
        case 3: {
            // The form must be settled before the fill changes the bytes. Filling with carriage
            // returns keeps the length, so token offsets still fit once the mark is restored.
            SInt16 form = securescript(copy.get()) == 2 ? 0 : 1;
            std::memset(deref(copy.get()), 13, securedmark);
            codescript(copy.get(), form);
            break;
        }
        default:
            // Any other answer gives a level without handlers and no error. Nothing is cached, and
            // the guards free both handles.
            emptylevel(kind, destination);
            return 0;
        }
    }

    hier record{};
    if (!tokenizeinto(copy.get(), atoms.get(), &record)) {
        emptylevel(kind, destination);
        return errnomemory;
    }
    if (marked) std::memcpy(deref(copy.get()), mark, securedmark);

    Handle namecopy;
    // Short of memory the level has no name, as a level made without one.
    if (name) (void)handtonewh(name, &namecopy);
    record.kind = kind;
    record.uses = 1;
    // From here the record owns the handles, so a failure must go through releasehandles.
    record.script = copy.release();
    record.atoms = atoms.release();
    record.name = namecopy;
    record.slot = nullptr;
    record.serial = nextstamp();
    record.stamp = SInt32(record.serial);
    if (!appendentry(record)) {
        releasehandles(record);
        emptylevel(kind, destination);
        return errnomemory;
    }
    *destination = record;
    // The new entry has one use and cannot be chosen. At most one entry goes, so the cache can
    // stay over its limit while the others are in use.
    if (mainglobals.hiercount > mainglobals.scriptcache) cleanhier();
    return result;
}

// Only entries without uses are candidates, and the lowest stamp loses: with idle stamps 15 and 20
// and a running 12, 15 goes. The result tells the memory purge whether anything was freed.
int cleanhier() {
    hier* e = entries();
    int victim = -1;
    SInt32 oldest = INT_MAX;
    for (int i = 0; i < mainglobals.hiercount; ++i)
        if (e[i].uses == 0 && e[i].stamp < oldest) {
            oldest = e[i].stamp;
            victim = i;
        }
    if (victim < 0) return 0;
    removeentry(victim, true);
    return 1;
}

namespace {
// While memory is short the memory check frees the least recently used
// script that no handler is running.
[[maybe_unused]] const bool scriptspurged = addmemorypurge([] { return cleanhier() != 0; });
} // namespace

void markhier(SInt32 kind, Handle name) {
    hier* e = entries();
    for (int i = 0; i < mainglobals.hiercount; ++i) {
        if (e[i].kind != kind || !equalhands(e[i].name, name)) continue;
        // An entry in use cannot be freed under its running handler, so it is only marked and
        // releasehierserial removes it later. The loop stops at the first match, so the shift
        // after a removal does no harm.
        if (e[i].uses < 1)
            removeentry(i, true);
        else
            e[i].stamp = -1;
        break;
    }
    if (!mainglobals.refreshinsertedscripts) return;
    auto mark = [name](usingslot* slots, int count) {
        for (int i = 0; i < count; ++i) {
            const hier& h = slots[i].h;
            if (!h.script) continue;
            const UInt8* n = deref(h.name);
            // A slot whose name starts with four 255 bytes goes stale whatever name was given.
            bool wild = n && GetHandleSize(h.name) >= 4 && n[0] == 255 && n[1] == 255 && n[2] == 255 && n[3] == 255;
            if (wild || equalhands(h.name, name)) slots[i].stale = 1;
        }
    };
    mark(interp().paths.prehiers, prehiercount);
    mark(interp().paths.posthiers, posthiercount);
    mark(interp().paths.editprehiers, editprehiercount);
    mark(interp().paths.editposthiers, editposthiercount);
}

// An unknown serial, including the 0 of an empty level, is ignored.
void releasehierserial(UInt32 serial) {
    int i = findserial(serial);
    if (i < 0) return;
    hier& h = entries()[i];
    // At zero the entry stays cached for the next makehier unless it was marked. A count below
    // zero is set back to 0, the value that cleanhier and makehier test for.
    if (--h.uses > 0) return;
    if (h.stamp == -1)
        removeentry(i, true);
    else
        h.uses = 0;
}

// path must be an array ending in a level whose kind is above hierproj. That last level is
// released too. Levels with a slot are passed over.
void dumphier(hier* path) {
    for (hier* h = path;; ++h) {
        if (!h->slot) releasehierserial(h->serial);
        if (h->kind > hierproj) break;
    }
}

// Takes the entry out but leaves its handles alive for whoever still holds a copy of the record.
void killhier(SInt16 n) { removeentry(n, false); }

void inithiers() {
    hier& e = emptyhier;
    e = hier{};
    (void)handtonewh(mainglobals.emptyscript, &e.script);  // null when short: not tokenized below
    e.atoms = NewHandle(Size(sizeof(atom)));
    // Both handles are needed. Without them the record keeps the null text and tokens it was
    // cleared to.
    if (e.script && e.atoms) tokenizeinto(e.script, e.atoms, &e);
    (void)stringtonewh(reinterpret_cast<const unsigned char*>("\010indirect"), &e.name);  // null: no name
    auto fill = [](usingslot* slots, int count) {
        for (int i = 0; i < count; ++i) {
            // Every slot shares emptyhier's handles, so they must not be disposed through a slot.
            slots[i].h = emptyhier;
            slots[i].h.slot = &slots[i];
            slots[i].stale = 0;
        }
    };
    fill(interp().paths.prehiers, prehiercount);
    fill(interp().paths.posthiers, posthiercount);
    fill(interp().paths.editprehiers, editprehiercount);
    fill(interp().paths.editposthiers, editposthiercount);
}

// The name doubles as the cache key: for backid 2817 it reads "bkgnd ID 2817 of " followed by the
// text of targhand.
OSErr buildback(hier* destination) {
    const windloc& w = mainglobals.curwind;
    Handle name = NewHandle(0);
    if (!name) {
        emptylevel(hierback, destination);
        return errnomemory;
    }
    Str255 number;
    // Short of memory the level's name is cut, as below.
    (void)stringtohand(reinterpret_cast<const unsigned char*>("\011bkgnd ID "), name);
    longtostring(w.backid, number);
    (void)appendstringtohand(number, name);
    (void)appendstringtohand(reinterpret_cast<const unsigned char*>("\004 of "), name);
    (void)HandAndHand(interp().paths.targhand, name);  // short of memory the level's name is cut
    Handle script = recordscript(w.back);
    OSErr err = makehier(script ? script : mainglobals.emptyscript, hierback, name, destination);
    // makehier keeps its own copy of the name, so this one can go whatever the result.
    DisposeHandle(name);
    return err;
}

OSErr buildhome(hier* destination) {
    starfile* share = mainglobals.shareproj;
    // With no separate shared project the level is still made, but from the empty script.
    if (!share || share == mainglobals.curwind.proj) {
        (void)makehier(mainglobals.emptyscript, hiershare, Handle(), destination);  // an empty script always makes a level
        return 0;
    }
    Handle name = NewHandle(0);
    if (!name) {
        emptylevel(hiershare, destination);
        return errnomemory;
    }
    buildfilename(share, 9002, name);
    Handle script = recordscript(mainglobals.sharehead);
    OSErr err = makehier(script ? script : mainglobals.emptyscript, hiershare, name, destination);
    DisposeHandle(name);
    return err;
}

// The secured forms keep their body scrambled by a running exclusive-or; the
// same walk unscrambles it. Form 1 starts from another key.
void codescript(Handle script, SInt16 form) {
    UInt8* text = deref(script);
    if (!text) return;
    Size size = GetHandleSize(script);
    UInt8 key = form == 0 ? 0x5A : 0xA7;
    // A script no longer than the mark is left unchanged.
    for (Size i = Size(securedmark); i < size; ++i) {
        text[i] ^= key;
        // The key depends only on its previous value, not on the text, which is why the same walk
        // works both ways. Form 0 goes from 0x5A (90) to 1177, which kept to one byte is 0x99.
        key = UInt8(key * 13 + 7);
    }
}
