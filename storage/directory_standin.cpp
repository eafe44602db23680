// Stand-in: the directory entries module replaces this file.
#include "storage/directory_standin.h"

#include "storage/vir.h"

namespace {

// Copies entry n (1-based) of the leaves listed after the fixed part of a
// directory record; the list count is a u16 at countat.
template <class Entry>
SInt16 entryat(starfile* sf, Handle directory, Size fixedsize, Size countat, SInt32 n, Entry* out) {
    const UInt8* p = deref(directory);
    const Size size = GetHandleSize(directory);
    if (!p || size < fixedsize || n < 1) return 1;
    const UInt16 lists = loadrec<UInt16>(p + countat);
    SInt32 i = n - 1;
    for (UInt16 k = 0; k < lists; ++k) {
        const Size at = fixedsize + Size(k) * Size(sizeof(dirref));
        if (at + Size(sizeof(dirref)) > size) return 1;
        const dirref entry = loadrec<dirref>(deref(directory) + at);
        if (i >= SInt16(entry.count)) {
            i -= SInt16(entry.count);
            continue;
        }
        // A leaf that cannot be read counts as a missing entry.
        Handle leaf;
        if (getvir(sf, SInt32(entry.record), &leaf) != noErr) return 1;
        const Size offset = 2 + Size(i) * Size(sizeof(Entry));
        SInt16 answer = 1;
        if (offset + Size(sizeof(Entry)) <= GetHandleSize(leaf)) {
            *out = loadrec<Entry>(deref(leaf) + offset);
            answer = 0;
        }
        putvir(sf, SInt32(entry.record));
        return answer;
    }
    return 1;
}

} // namespace

SInt16 getbook(starfile* sf, Handle index, SInt32 n, book* out) {
    return entryat(sf, index, Size(sizeof(librec)), Size(offsetof(librec, rackcount)), n, out);
}

SInt16 getword(starfile* sf, Handle window, SInt32 n, word* out) {
    return entryat(sf, window, Size(sizeof(windrec)), Size(offsetof(windrec, pagecount)), n, out);
}

SInt16 getcardwordusernum(starfile* sf, Handle window, SInt32 n, UInt32* out) {
    word w;
    if (getword(sf, window, n, &w)) return 1;
    *out = w.cardid;
    return 0;
}

SInt16 getbackwordusernum(starfile* sf, Handle window, SInt32 n, UInt32* out) {
    word w;
    if (getword(sf, window, n, &w)) return 1;
    *out = w.backid;
    return 0;
}
