// Front and back scripts: the scripts inserted into the message path of
// every message, in front of the target's levels or behind them.
//
// Four lists of using slots (script/hier.h): 0 front (6 slots), 1 editor
// front (4), 2 back (6), 3 editor back (4). The slots in use sit together at
// the high end of a list; a new script takes the highest empty slot, so the
// script inserted last into a list sees a message first. A slot is named by
// the long name of the inserted object and holds one use of its cache entry.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct objread;
struct usingslot;

enum : SInt16 {
    usefront = 0,
    useeditfront = 1,
    useback = 2,
    useeditback = 3,
};

// Inserts (mode 1) the script of the object the reference names into the
// list, or removes it (mode 0). The slot to keep (may be null) is never removed.
void usingscript(SInt16 list, usingslot* keep, const objread* ref, SInt16 mode);
// Finds the slot of a name in the list: mode 1 answers the slot to fill or
// -1 (the name is there already, or the list is full); mode 0 removes the
// named slot and answers -1.
SInt16 modifyusing(SInt16 list, SInt16 slots, usingslot* keep, SInt16 mode, Handle name);
// Empties every slot of the list but the one to keep.
void killusings(SInt16 list, usingslot* keep);
// Resolves every stale slot again (the main loop's idle pass).
void checkusings();
void checkhier(SInt16 list, SInt16 index);
// The frontScripts (non-zero) or backScripts (0) function: the name of each
// slot in use, each followed by a return.
[[nodiscard]] SInt16 hiertofred(SInt16 which, fred* value);
