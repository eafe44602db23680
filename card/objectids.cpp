#include "card/objectids.h"

#include "storage/records.h"

UInt32 uniqueid(Handle partlist, UInt32 wanted) {
    SInt32 candidate = 100;
    for (Size i = 0; i < entrycount<spot>(partlist); ++i) {
        const SInt32 id = SInt32(loadentry<spot>(partlist, i).id);
        if (id >= candidate) candidate = id + 1;
        if (UInt32(id) == wanted) wanted = 0;
    }
    return wanted ? wanted : UInt32(candidate);
}
