// The scripts of stored records as the message path reads them: the card,
// background, window and head records of a window location, the parts of a
// part list and the items of a menu. A missing record, a record too short for
// its kind or an index outside its list has no script (a null handle).
#pragma once

#include "platform/memory.h"
#include "storage/records.h"

template <class Record> inline Handle recordscript(Handle record) {
    Size size = 0;
    const UInt8* p = derefsize(record, &size);
    if (!p || size < Size(sizeof(Record))) return Handle();
    return loadrec<Record>(p).script;
}

inline Handle spotscript(Handle partlist, SInt16 index) {
    if (index < 0 || index >= entrycount<spot>(partlist)) return Handle();
    return loadentry<spot>(partlist, index).script;
}

inline Handle itemscript(Handle menu, SInt16 item) {
    Size size = 0;
    const UInt8* p = derefsize(menu, &size);
    if (!p || size < Size(sizeof(menurec))) return Handle();
    Handle items = loadrec<menurec>(p).items;
    if (item < 0 || item >= entrycount<itemrec>(items)) return Handle();
    return loadentry<itemrec>(items, item).script;
}
