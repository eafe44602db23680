#include "storage/directory.h"

#include "shell/project.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Where a directory record keeps its list, and what its leaves hold.
struct shape {
    Size countat;     // the u16 number of list entries
    Size listat;      // the first {u16 count, u32 record id} entry
    Size entrysize;   // bytes of one leaf entry
    UInt16 leafkind;  // kind word of a leaf record
    Size limit;       // entries a leaf keeps after a split
};

constexpr shape pages{64, 66, sizeof(word), kindpage, 100};
constexpr shape racks{14, 16, sizeof(book), kindrack, 400};

// Entries of the list that lie inside the record.
Size listcount(Handle dir, const shape& d) {
    Size size = GetHandleSize(dir);
    if (size < d.listat) return 0;
    return std::min<Size>(loadrec<UInt16>(deref(dir) + d.countat), (size - d.listat) / Size(sizeof(dirref)));
}

dirref listentry(Handle dir, const shape& d, Size i) {
    return loadrec<dirref>(deref(dir) + d.listat + i * Size(sizeof(dirref)));
}

void setlistentry(Handle dir, const shape& d, Size i, const dirref& e) {
    storerec(deref(dir) + d.listat + i * Size(sizeof(dirref)), e);
}

void setlistcount(Handle dir, const shape& d, Size count) { storerec(deref(dir) + d.countat, UInt16(count)); }

// The leaf and the index in it of entry n (from 1); false when there is none.
bool locate(Handle dir, const shape& d, SInt32 n, SInt32* leaf, Size* index) {
    if (n < 1) return false;
    std::int64_t i = std::int64_t(n) - 1;
    for (Size k = 0, count = listcount(dir, d); k < count; ++k) {
        dirref e = listentry(dir, d, k);
        SInt16 entries = SInt16(e.count);
        if (i < entries) {
            *leaf = SInt32(e.record);
            *index = Size(i);
            return true;
        }
        i -= entries;
    }
    return false;
}

// Copies entry n out of (or into) its leaf.
int access(starfile* sf, Handle dir, const shape& d, SInt32 n, void* bytes, bool writing) {
    SInt32 leafid;
    Size index;
    if (!locate(dir, d, n, &leafid, &index)) return 1;
    Handle leaf;
    checkerr(getvir(sf, leafid, &leaf));
    Size at = 2 + index * d.entrysize;
    bool inside = at + d.entrysize <= GetHandleSize(leaf);
    if (inside && writing) {
        std::memcpy(deref(leaf) + at, bytes, size_t(d.entrysize));
        checkerr(changevir(sf, leafid));
    } else if (inside) {
        std::memcpy(bytes, deref(leaf) + at, size_t(d.entrysize));
    }
    checkerr(putvir(sf, leafid));
    return inside ? 0 : 1;
}

void markchanged(starfile* sf, SInt32 dirid) {
    if (dirid >= 0) checkerr(changevir(sf, dirid));
}

void inserthandle(Handle h, Size at, const void* bytes, Size count) {
    if (Munger(h, at, nullptr, 0, bytes, count) < 0) checkerr(memFullErr);
}

// Stores a new leaf holding the given entries and answers its record id.
SInt32 newleaf(starfile* sf, const shape& d, const void* entries, Size count) {
    Handle leaf = NewHandle(2 + count * d.entrysize);
    if (!leaf) checkerr(MemError());
    storerec(deref(leaf), d.leafkind);
    if (count) std::memcpy(deref(leaf) + 2, entries, size_t(count * d.entrysize));
    SInt32 id;
    checkerr(addvir(sf, &id, leaf));
    return id;
}

// Inserts a list entry {count, record} at list position i.
void insertlistentry(Handle dir, const shape& d, Size i, const dirref& e) {
    Size count = listcount(dir, d);
    SetHandleSize(dir, d.listat + count * Size(sizeof(dirref)));
    inserthandle(dir, d.listat + i * Size(sizeof(dirref)), &e, sizeof e);
    setlistcount(dir, d, count + 1);
}

void insert(starfile* sf, Handle dir, SInt32 dirid, const shape& d, SInt32 position, const void* entry) {
    if (listcount(dir, d) == 0) {
        insertlistentry(dir, d, 0, dirref{0, UInt32(newleaf(sf, d, nullptr, 0))});
        markchanged(sf, dirid);
    }
    // An entry that falls at the end of a leaf joins that leaf.
    Size count = listcount(dir, d);
    Size k = 0;
    std::int64_t q = std::max<SInt32>(position, 0);
    for (; k + 1 < count; ++k) {
        Size entries = listentry(dir, d, k).count;
        if (q <= entries) break;
        q -= entries;
    }
    dirref e = listentry(dir, d, k);
    q = std::min<std::int64_t>(q, e.count);
    Handle leaf;
    checkerr(getvir(sf, SInt32(e.record), &leaf));
    Size at = std::min<Size>(2 + Size(q) * d.entrysize, GetHandleSize(leaf));
    inserthandle(leaf, at, entry, d.entrysize);
    checkerr(changevir(sf, SInt32(e.record)));
    checkerr(putvir(sf, SInt32(e.record)));
    ++e.count;
    setlistentry(dir, d, k, e);
    markchanged(sf, dirid);
}

void bump(starfile* sf, Handle dir, SInt32 dirid, const shape& d) {
    Size n = listcount(dir, d);
    for (Size i = 0; i < n;) {
        dirref e = listentry(dir, d, i);
        if (Size(e.count) <= d.limit) {
            ++i;
            continue;
        }
        // The leaf's last entry comes out.
        Handle leaf;
        checkerr(getvir(sf, SInt32(e.record), &leaf));
        Size size = GetHandleSize(leaf);
        if (size < 2 + d.entrysize) checkerr(errrecord);
        std::vector<UInt8> moved(size_t(d.entrysize));
        Size last = 2 + (std::min<Size>(e.count, (size - 2) / d.entrysize) - 1) * d.entrysize;
        std::memcpy(moved.data(), deref(leaf) + last, moved.size());
        Munger(leaf, last, nullptr, d.entrysize, "", 0);
        checkerr(changevir(sf, SInt32(e.record)));
        checkerr(putvir(sf, SInt32(e.record)));
        --e.count;
        setlistentry(dir, d, i, e);
        markchanged(sf, dirid);

        Size now = listcount(dir, d);
        if (i + 1 >= now || Size(listentry(dir, d, i + 1).count) >= d.limit) {
            // A new leaf right after this one takes it.
            insertlistentry(dir, d, i + 1, dirref{1, UInt32(newleaf(sf, d, moved.data(), 1))});
            markchanged(sf, dirid);
            i += 2;
            continue;
        }
        // The next leaf has room: it takes it at its start, and the walk ends.
        dirref next = listentry(dir, d, i + 1);
        Handle nextleaf;
        checkerr(getvir(sf, SInt32(next.record), &nextleaf));
        inserthandle(nextleaf, std::min<Size>(2, GetHandleSize(nextleaf)), moved.data(), d.entrysize);
        checkerr(changevir(sf, SInt32(next.record)));
        checkerr(putvir(sf, SInt32(next.record)));
        ++next.count;
        setlistentry(dir, d, i + 1, next);
        markchanged(sf, dirid);
        return;
    }
}

} // namespace

int getbook(starfile* sf, Handle lib, SInt32 n, book* out) { return access(sf, lib, racks, n, out, false); }
int putbook(starfile* sf, Handle lib, SInt32 n, const book& in) {
    book copy = in;
    return access(sf, lib, racks, n, &copy, true);
}
int getword(starfile* sf, Handle wind, SInt32 n, word* out) { return access(sf, wind, pages, n, out, false); }
int putword(starfile* sf, Handle wind, SInt32 n, const word& in) {
    word copy = in;
    return access(sf, wind, pages, n, &copy, true);
}

int getcardwordusernum(starfile* sf, Handle wind, SInt32 n, UInt32* id) {
    word w;
    if (getword(sf, wind, n, &w)) return 1;
    *id = w.cardid;
    return 0;
}

int getbackwordusernum(starfile* sf, Handle wind, SInt32 n, UInt32* id) {
    word w;
    if (getword(sf, wind, n, &w)) return 1;
    *id = w.backid;
    return 0;
}

void sumutil(starfile* sf, Handle wind, SInt32 windid, SInt32 position, const word& entry) {
    insert(sf, wind, windid, pages, position, &entry);
}

void bumpage(starfile* sf, Handle wind, SInt32 windid) { bump(sf, wind, windid, pages); }

void addutil(starfile* sf, Handle lib, SInt32 position, const book& entry) {
    insert(sf, lib, -1, racks, position, &entry);
}

void bumprack(starfile* sf, Handle lib) { bump(sf, lib, -1, racks); }
