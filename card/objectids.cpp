#include "card/objectids.h"

#include "storage/records.h"

#include <cstddef>

UInt32 uniqueid(Handle partlist, UInt32 wanted) {
    SInt32 candidate = 100;
    // Only each entry's id is read: a paste asks once a part it makes.
    const Size count = entrycount<spot>(partlist);
    const UInt8* entries = count ? derefread(partlist) : nullptr;
    for (Size i = 0; i < count; ++i) {
        const SInt32 id = SInt32(loadrec<UInt32>(entries + i * Size(sizeof(spot)) + offsetof(spot, id)));
        if (id >= candidate) candidate = id + 1;
        if (UInt32(id) == wanted) wanted = 0;
    }
    return wanted ? wanted : UInt32(candidate);
}
