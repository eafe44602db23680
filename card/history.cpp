/*
 * Keeps three lists of card descriptions and turns an entry back into a place to go. Insertions
 * and removals both work at the front, so each list is a stack whose oldest entry is at the end.
 * addrecent describes the current card and adds it to the recent list; backcard moves the front
 * entry to the forth list and parses the next one, and forthcard parses from the forth list.
 * compush and compop do the same with the pushed list, compop also being able to put the text into
 * a container. Parsing only fills a form; of these routines compop alone goes there itself.
 */
#include "card/history.h"

#include "card/cardwindow.h"
#include "card/navigation.h"
#include "commands/putting.h"
#include "files/forms.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/chunks.h"
#include "script/destination.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/operands.h"
#include "script/run.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"

#include <cstring>

namespace {

// Entries follow each other without padding, so after a text of odd length the next length word
// starts at an odd offset.
UInt16 entrylength(const UInt8* p) { return loadrec<UInt16>(p); }

// The size of the first entry (length word and text), or 0 when the list is
// empty or the entry runs past the end.
Size firstentry(Handle list) {
    // A 7-byte list whose length word is 5 gives 7; with a length word of 9 the entry would need
    // 11 bytes, so the answer is 0.
    const Size size = list ? GetHandleSize(list) : 0;
    if (size < 2) return 0;
    const Size whole = 2 + Size(entrylength(deref(list)));
    return whole <= size ? whole : 0;
}

// A copy of the first entry's text, or null.
Handle firsttext(Handle list) {
    // An entry with no text has a whole size of 2 and gives an empty handle, not null, which is
    // why callers test for both.
    const Size whole = firstentry(list);
    if (!whole) return Handle();
    Handle h;
    if (PtrToHand(deref(list) + 2, &h, whole - 2) != noErr) return Handle();
    return h;
}

// Turns an entry's text into a go destination.
SInt16 parsedestination(hier* h, Handle vars, Handle text, form* destination) {
    // The text stays the caller's. The atoms belong to this function and are freed whether or not
    // buildform succeeds.
    Handle atoms;
    if (SInt16 err = tokenize(text, &atoms)) return err;
    SInt32 count = 0;
    HandleLock lock(atoms);
    SInt16 err = buildform(h, derefas<atom>(atoms), deref(text), vars, &count, destination, 1);
    DisposeHandle(atoms);
    return err;
}

// Frees the handle when it is set.
void dispose(Handle h) {
    if (h) DisposeHandle(h);
}

} // namespace

// A null text is stored as an entry of length 0. When the list cannot grow, it is left as it was.
void handinsert(Handle list, Handle text) {
    if (!list) return;
    const Size length = text ? GetHandleSize(text) : 0;
    if (length > 65535) return;
    const UInt16 word = UInt16(length);
    const Size old = GetHandleSize(list);
    SetHandleSize(list, old + 2 + length);
    if (MemError() != noErr) return;
    // The address is taken only after the resize, which may move the block. The old bytes then
    // shift up by the new entry's size, and memmove is needed because the two ranges overlap.
    UInt8* p = deref(list);
    std::memmove(p + 2 + length, p, std::size_t(old));
    storerec(p, word);
    if (length) std::memcpy(p + 2, deref(text), std::size_t(length));
}

void handcut(Handle list, Handle* out) {
    *out = Handle();
    if (!list) return;
    const Size whole = firstentry(list);
    if (!whole) {
        SetHandleSize(list, 0);
        return;
    }
    *out = firsttext(list);
    // The entry is removed even when firsttext could not copy it, so a null result does not mean
    // that the list is unchanged.
    const Size size = GetHandleSize(list);
    UInt8* p = deref(list);
    std::memmove(p, p + whole, std::size_t(size - whole));
    SetHandleSize(list, size - whole);
}

// One call drops one entry, and callers trim before inserting, so a list may exceed the limit by
// its newest entries.
void limitlist(Handle list) {
    if (!list) return;
    const Size size = GetHandleSize(list);
    if (size <= historylimit) return;
    // Walk to the last whole entry; a damaged tail goes with it.
    Size at = 0, last = 0;
    while (at + 2 <= size) {
        const Size whole = 2 + Size(entrylength(deref(list) + at));
        if (at + whole > size) break;
        last = at;
        at += whole;
    }
    // Entries of 4000, 4000 and 3000 bytes leave last at 8000, which cuts off the third. A single
    // oversized entry leaves last at 0 and empties the list.
    SetHandleSize(list, last);
}

void addrecent() {
    if (mainglobals.lockrecent || (windowrecord(mainglobals.curwind).flags & windlockrecent)) return;
    Handle list = mainglobals.recent;
    if (!list) return;
    objread ref{};
    ref.location = mainglobals.curwind;
    Handle description = NewHandle(0);
    if (!description) return;
    buildcardid(&ref, namelong, description);
    if (GetHandleSize(list) > 0) {
        Handle first = firsttext(list);
        // Only the newest entry is compared, so going from A to B and back to A records A twice. A
        // front entry that cannot be read counts as the same card, and nothing is added.
        const bool same = !first || equalhands(first, description);
        dispose(first);
        if (same) {
            DisposeHandle(description);
            return;
        }
    }
    limitlist(list);
    handinsert(list, description);
    DisposeHandle(description);
}

void getrecent(Handle* out) {
    *out = Handle();
    Handle list = mainglobals.recent;
    const Size whole = firstentry(list);
    // A first entry that fills the whole list is the only one. The list itself is not changed.
    if (!whole || whole >= GetHandleSize(list)) return;
    *out = firsttext(list);
}

// The destination must hold a valid form on entry, since it is disposed first. With recent C, B, A
// the call leaves A there, puts C on the forth list and parses B.
SInt16 backcard(hier* h, Handle vars, form* destination) {
    disposeform(destination);
    *destination = form{};
    Handle current, previous;
    handcut(mainglobals.recent, &current);
    if (!current || GetHandleSize(current) == 0) {
        dispose(current);
        return 0;
    }
    handcut(mainglobals.recent, &previous);
    // With no earlier card the current entry goes back, so the recent list ends up as it began.
    if (!previous || GetHandleSize(previous) == 0) {
        handinsert(mainglobals.recent, current);
        dispose(current);
        dispose(previous);
        return 0;
    }
    limitlist(mainglobals.forthcards);
    handinsert(mainglobals.forthcards, current);
    DisposeHandle(current);
    // Arriving at the previous card puts it back at the front of the list.
    SInt16 err = parsedestination(h, vars, previous, destination);
    DisposeHandle(previous);
    return err;
}

// The entry is used up even when parsing it fails. The recent list is not touched here.
SInt16 forthcard(hier* h, Handle vars, form* destination) {
    disposeform(destination);
    *destination = form{};
    Handle next;
    handcut(mainglobals.forthcards, &next);
    if (!next || GetHandleSize(next) == 0) {
        dispose(next);
        return 0;
    }
    SInt16 err = parsedestination(h, vars, next, destination);
    DisposeHandle(next);
    return err;
}

SInt16 compush(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    Handle description;
    if (tokens[1].token == tkrecent && tokens[2].token == tkcard) {
        getrecent(&description);
        if (!description || GetHandleSize(description) == 0) {
            dispose(description);
            return 0;
        }
    } else {
        objread ref{};
        SInt32 count = 0;
        if (SInt16 err = scanobj(h, tokens + 1, text, vars, &count, &ref)) return err;
        if (ref.kind < objcard || ref.kind > objapp) {
            writeobj(&ref);
            return errsyntax;
        }
        description = NewHandle(0);
        if (description) buildcardid(&ref, namelong, description);
        writeobj(&ref);
        if (!description) return errnomemory;
        // count is the number of tokens the object took: an object of three tokens fills 1 to 3,
        // so token 4 must end the command.
        if (!atend(tokens[1 + count].token)) {
            DisposeHandle(description);
            return errextrawords;
        }
    }
    limitlist(mainglobals.pushed);
    handinsert(mainglobals.pushed, description);
    DisposeHandle(description);
    return 0;
}

SInt16 compop(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    if (tokens[1].token != tkcard) return errsyntax;
    Handle entry;
    // The entry is taken before the rest of the command is checked, so each error path below has
    // to free it.
    handcut(mainglobals.pushed, &entry);
    const int preposition = tokens[2].token;
    if (!atend(preposition)) {
        if (preposition != putinto && preposition != putbefore && preposition != putafter) {
            dispose(entry);
            return errsyntax;
        }
        objread ref{};
        SInt32 count = 0;
        if (SInt16 err = destination(h, tokens + 3, text, vars, &count, &ref, 1, 0)) {
            dispose(entry);
            return err;
        }
        if (!atend(tokens[3 + count].token)) {
            if (ref.contkind == 0) writeobj(&ref);
            disposfred(&ref.contvalue);
            dispose(entry);
            return errextrawords;
        }
        fred value{};
        SInt16 err = handtonewfred(entry ? entry : Handle(), &value);
        dispose(entry);
        if (err) {
            if (ref.contkind == 0) writeobj(&ref);
            disposfred(&ref.contvalue);
            return err;
        }
        return pututil(&ref, &value, UInt16(preposition));
    }
    if (!entry || GetHandleSize(entry) == 0) {
        dispose(entry);
        return 0;
    }
    form where{};
    SInt16 err = parsedestination(h, vars, entry, &where);
    DisposeHandle(entry);
    if (!err) err = gotowindow(&where);
    disposeform(&where);
    // statmoved reports a completed move, not a failure, so the command returns 0 for it.
    return err == statmoved ? 0 : err;
}
