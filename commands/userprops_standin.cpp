// Stand-in: the properties commands replace this file.

#include "commands/userprops.h"
#include "foundation/namekey.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/standins.h"
#include "storage/records.h"

// Adds an entry with an empty value unless the name is already there. The name and value handles
// are made before the list is touched, so running out of memory for them leaves *list as it was.
void lowdefineprop(Handle* list, ConstStr255Param name) {
    VELMORA_STANDIN();
    SInt16 index;
    if (*list && findprop(*list, &index, name)) return;
    upropentry e{};
    UInt32 key = 0;
    getkey(name, &key);
    e.key = key;
    Handle n, v = NewHandle(0);
    if (!v || PtrToHand(name + 1, &n, name[0]) != noErr) {
        if (v) DisposeHandle(v);
        return;
    }
    e.name = n;
    e.value = v;
    if (!*list) *list = NewHandle(0);
    if (!*list || PtrAndHand(&e, *list, sizeof e) != noErr) {
        DisposeHandle(n);
        DisposeHandle(v);
    }
}

void lowundefineprop(Handle* list, ConstStr255Param name) {
    VELMORA_STANDIN();
    SInt16 index;
    if (!*list || !findprop(*list, &index, name)) return;
    // The entry is copied out first, because its two handles must still be reachable to be freed.
    const upropentry e = loadentry<upropentry>(*list, index);
    if (e.name) DisposeHandle(e.name);
    if (e.value) DisposeHandle(e.value);
    // A replacement of length 0 deletes the bytes: index 2 cuts one entry at offset 2 * sizeof e.
    Munger(*list, Size(index) * Size(sizeof e), nullptr, sizeof e, "", 0);
    if (GetHandleSize(*list) == 0) {
        DisposeHandle(*list);
        *list = Handle();
    }
}
