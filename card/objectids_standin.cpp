// Stand-in: the object ids of the card display's creation tools replace this file.

#include "storage/records.h"

#include "card/objectids.h"
#include "platform/standins.h"
#include <algorithm>

UInt32 uniqueid(Handle partlist, UInt32 wanted) {
    VELMORA_STANDIN();
    UInt32 highest = 0;
    bool used = false;
    for (Size i = 0; i < entrycount<spot>(partlist); ++i) {
        const UInt32 id = loadentry<spot>(partlist, i).id;
        highest = std::max(highest, id);
        used |= id == wanted;
    }
    if (wanted && !used) return wanted;
    return std::max<UInt32>(highest + 1, 100);
}
