/*
 * Finds, copies, inserts and removes fixed-size entries that are spread over leaf records, for two
 * kinds of directory that differ in their shape constants. The directory record lists its leaves
 * with a count for each, and a position is resolved by walking those counts, so a leaf and its
 * count must change together. Inserting does not look at the leaf limit; a bump call afterwards
 * moves an entry on from an overfull leaf. Removing can leave a leaf with count 0 in the list
 * until a drop call deletes it.
 */
#include "storage/directory.h"

#include "storage/records.h"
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

// The list starts right after its two-byte count: 64 + 2 = 66 for pages, 14 + 2 = 16 for racks.
constexpr shape pages{64, 66, sizeof(word), kindpage, 100};
constexpr shape racks{14, 16, sizeof(book), kindrack, 400};

// Entries of the list that lie inside the record.
Size listcount(Handle dir, const shape& d) {
    // The stored count is cut to the entries that fit, so a count too large for the record cannot
    // lead the walks past its end. A record too short to reach the list counts as empty.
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
    // With leaves of 100 and 40 entries, n = 120 gives i = 119, which passes the first leaf and
    // becomes 19, so the answer is index 19 of the second. A leaf with count 0 is passed over.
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

// Copies entry n out of (or into) its leaf: 0, 1 when there is no entry n,
// or the record cache's error.
int access(starfile* sf, Handle dir, const shape& d, SInt32 n, void* bytes, bool writing) {
    SInt32 leafid;
    Size index;
    if (!locate(dir, d, n, &leafid, &index)) return 1;
    RecordRef leaf;
    if (OSErr err = leaf.take(sf, leafid)) return err;
    // The first two bytes are the kind word; index 19 of a page starts at 2 + 19 * 64 = 1218.
    Size at = 2 + index * d.entrysize;
    // The list may count more entries than the leaf holds. Then nothing is copied, the leaf is
    // still given back, and the answer is 1 as for a missing entry.
    bool inside = at + d.entrysize <= GetHandleSize(leaf.get());
    if (inside && writing) {
        std::memcpy(deref(leaf.get()) + at, bytes, size_t(d.entrysize));
        if (OSErr err = leaf.changed()) return err;
    } else if (inside) {
        std::memcpy(bytes, derefread(leaf.get()) + at, size_t(d.entrysize));
    }
    if (OSErr err = leaf.release()) return err;
    return inside ? 0 : 1;
}

// A negative id stands for a directory whose caller marks it changed, as the rack calls pass -1.
OSErr markchanged(starfile* sf, SInt32 dirid) { return dirid >= 0 ? changevir(sf, dirid) : OSErr(noErr); }

// Munger with no search text and length 0 replaces nothing at the offset, which makes it a plain
// insertion; a negative result is taken as lack of memory.
OSErr inserthandle(Handle h, Size at, const void* bytes, Size count) {
    return Munger(h, at, nullptr, 0, bytes, count) < 0 ? OSErr(memFullErr) : OSErr(noErr);
}

// Stores a new leaf holding the given entries; its record id in id.
OSErr newleaf(starfile* sf, const shape& d, const void* entries, Size count, SInt32* id) {
    // With count 0 the leaf is just its kind word, which is how insert starts an empty directory.
    Handle leaf = NewHandle(2 + count * d.entrysize);
    if (!leaf) return MemError() ? MemError() : OSErr(memFullErr);
    storerec(deref(leaf), d.leafkind);
    if (count) std::memcpy(deref(leaf) + 2, entries, size_t(count * d.entrysize));
    return addvir(sf, id, leaf);
}

// Inserts a list entry {count, record} at list position i.
OSErr insertlistentry(Handle dir, const shape& d, Size i, const dirref& e) {
    Size count = listcount(dir, d);
    // Cuts off whatever follows the last counted entry, or lengthens a record too short to reach
    // the list, so that the insertion offset below lies inside the handle.
    SetHandleSize(dir, d.listat + count * Size(sizeof(dirref)));
    if (OSErr err = MemError()) return err;
    if (OSErr err = inserthandle(dir, d.listat + i * Size(sizeof(dirref)), &e, sizeof e)) return err;
    // The count rises after the insertion has succeeded; a failed one leaves the old count, which
    // still fits the list.
    setlistcount(dir, d, count + 1);
    return noErr;
}

OSErr insert(starfile* sf, Handle dir, SInt32 dirid, const shape& d, SInt32 position, const void* entry) {
    // The search below needs at least one leaf, so an empty directory first gets one with count 0.
    if (listcount(dir, d) == 0) {
        SInt32 first = 0;
        if (OSErr err = newleaf(sf, d, nullptr, 0, &first)) return err;
        if (OSErr err = insertlistentry(dir, d, 0, dirref{0, UInt32(first)})) return err;
        if (OSErr err = markchanged(sf, dirid)) return err;
    }
    // An entry that falls at the end of a leaf joins that leaf.
    Size count = listcount(dir, d);
    Size k = 0;
    // With counts 100 and 40, position 100 stays in the first leaf, at its end, while 101 becomes
    // 1 in the second, after its first entry. The loop stops at the last leaf whatever is left of
    // q, and a position beyond the end is then cut to that leaf's count, which appends.
    std::int64_t q = std::max<SInt32>(position, 0);
    for (; k + 1 < count; ++k) {
        Size entries = listentry(dir, d, k).count;
        if (q <= entries) break;
        q -= entries;
    }
    dirref e = listentry(dir, d, k);
    q = std::min<std::int64_t>(q, e.count);
    RecordRef leaf;
    if (OSErr err = leaf.take(sf, SInt32(e.record))) return err;
    // A leaf shorter than its count says gets the entry at its real end.
    Size at = std::min<Size>(2 + Size(q) * d.entrysize, GetHandleSize(leaf.get()));
    if (OSErr err = inserthandle(leaf.get(), at, entry, d.entrysize)) return err;
    if (OSErr err = leaf.changed()) return err;
    if (OSErr err = leaf.release()) return err;
    // The list follows once the leaf is stored. The count may now exceed the limit, such as 101 in
    // a page, which bump evens out.
    ++e.count;
    setlistentry(dir, d, k, e);
    return markchanged(sf, dirid);
}

// Moves one entry out of an overfull leaf per visit. Page counts 101 and 40 become 100 and 41;
// counts 101 and 100 become 100, 1 and 100. The last entry of a leaf becomes the first of the one
// after it, so the order over the whole directory stays the same.
OSErr bump(starfile* sf, Handle dir, SInt32 dirid, const shape& d) {
    Size n = listcount(dir, d);
    for (Size i = 0; i < n;) {
        dirref e = listentry(dir, d, i);
        if (Size(e.count) <= d.limit) {
            ++i;
            continue;
        }
        // The leaf's last entry comes out.
        RecordRef leaf;
        if (OSErr err = leaf.take(sf, SInt32(e.record))) return err;
        Size size = GetHandleSize(leaf.get());
        // A leaf without room for a single entry has nothing to move, and is reported before it is
        // changed.
        if (size < 2 + d.entrysize) return damaged(errrecord);
        std::vector<UInt8> moved(size_t(d.entrysize));
        // The smaller of the listed count and the entries really present decides which is last;
        // for 101 words it starts at 2 + 100 * 64 = 6402.
        Size last = 2 + (std::min<Size>(e.count, (size - 2) / d.entrysize) - 1) * d.entrysize;
        std::memcpy(moved.data(), derefread(leaf.get()) + last, moved.size());
        Munger(leaf.get(), last, nullptr, d.entrysize, "", 0);
        if (OSErr err = leaf.changed()) return err;
        if (OSErr err = leaf.release()) return err;
        // The count is lowered before a place for the moved entry is sought, so list and leaf
        // agree even if the next steps fail.
        --e.count;
        setlistentry(dir, d, i, e);
        if (OSErr err = markchanged(sf, dirid)) return err;

        Size now = listcount(dir, d);
        if (i + 1 >= now || Size(listentry(dir, d, i + 1).count) >= d.limit) {
            // A new leaf right after this one takes it.
            SInt32 fresh = 0;
            if (OSErr err = newleaf(sf, d, moved.data(), 1, &fresh)) return err;
            if (OSErr err = insertlistentry(dir, d, i + 1, dirref{1, UInt32(fresh)})) return err;
            if (OSErr err = markchanged(sf, dirid)) return err;
            // Steps over the new leaf too, which holds a single entry.
            i += 2;
            continue;
        }
        // The next leaf has room: it takes it at its start, and the walk ends.
        dirref next = listentry(dir, d, i + 1);
        RecordRef nextleaf;
        if (OSErr err = nextleaf.take(sf, SInt32(next.record))) return err;
        // Offset 2 puts the entry behind the kind word, in front of the leaf's other entries.
        if (OSErr err = inserthandle(nextleaf.get(), std::min<Size>(2, GetHandleSize(nextleaf.get())), moved.data(),
                                     d.entrysize))
            return err;
        if (OSErr err = nextleaf.changed()) return err;
        if (OSErr err = nextleaf.release()) return err;
        ++next.count;
        setlistentry(dir, d, i + 1, next);
        return markchanged(sf, dirid);
    }
    return noErr;
}

} // namespace

int getbook(starfile* sf, Handle lib, SInt32 n, book* out) { return access(sf, lib, racks, n, out, false); }
int putbook(starfile* sf, Handle lib, SInt32 n, const book& in) {
    // access takes one writable pointer for both directions, so the constant input goes through a
    // copy.
    book copy = in;
    return access(sf, lib, racks, n, &copy, true);
}
namespace {

// Removes entry n (from 1) from its leaf and lowers the leaf's count in the
// directory's list.
int removeentry(starfile* sf, Handle dir, const shape& d, SInt32 n) {
    SInt32 leafid;
    Size index;
    if (!locate(dir, d, n, &leafid, &index)) return 1;
    RecordRef leaf;
    if (OSErr err = leaf.take(sf, leafid)) return err;
    const Size at = 2 + index * d.entrysize;
    if (at + d.entrysize > GetHandleSize(leaf.get())) return 1;
    Munger(leaf.get(), at, nullptr, d.entrysize, "", 0);
    if (OSErr err = leaf.changed()) return err;
    if (OSErr err = leaf.release()) return err;
    // locate gives the leaf's record id but not its place in the list, so the list is searched
    // again by id. The directory itself is not marked changed here.
    for (Size k = 0, count = listcount(dir, d); k < count; ++k) {
        dirref e = listentry(dir, d, k);
        if (SInt32(e.record) != leafid || e.count == 0) continue;
        --e.count;
        setlistentry(dir, d, k, e);
        break;
    }
    return 0;
}

// Deletes the first leaf whose count fell below 1 and its list entry.
int dropemptyleaf(starfile* sf, Handle dir, const shape& d) {
    // Handles one leaf per call, because removing a list entry shifts those behind it; the answer
    // 1 tells a caller that repeats the call to stop.
    for (Size k = 0, count = listcount(dir, d); k < count; ++k) {
        const dirref e = listentry(dir, d, k);
        if (SInt16(e.count) >= 1) continue;
        if (OSErr err = deletevir(sf, SInt32(e.record))) return err;
        Munger(dir, d.listat + k * Size(sizeof(dirref)), nullptr, Size(sizeof(dirref)), "", 0);
        setlistcount(dir, d, count - 1);
        return 0;
    }
    return 1;
}

} // namespace

int deletebook(starfile* sf, Handle lib, SInt32 n) { return removeentry(sf, lib, racks, n); }
int deleteword(starfile* sf, Handle wind, SInt32 n) { return removeentry(sf, wind, pages, n); }
int dropemptyrack(starfile* sf, Handle lib) { return dropemptyleaf(sf, lib, racks); }
int dropemptypage(starfile* sf, Handle wind) { return dropemptyleaf(sf, wind, pages); }
int getword(starfile* sf, Handle wind, SInt32 n, word* out) { return access(sf, wind, pages, n, out, false); }
int putword(starfile* sf, Handle wind, SInt32 n, const word& in) {
    word copy = in;
    return access(sf, wind, pages, n, &copy, true);
}

int putwords(starfile* sf, Handle wind, std::span<const word> words) {
    const shape& d = pages;
    std::size_t done = 0;
    // Each page takes the next run of words up to its count: 150 words over pages of 100 and 60
    // fill the first and the first 50 places of the second, whose last ten stay as they were. No
    // words at all answer 0 without taking a page.
    for (Size k = 0, count = listcount(wind, d); k < count && done < words.size(); ++k) {
        const dirref e = listentry(wind, d, k);
        const Size entries = SInt16(e.count);
        if (entries <= 0) continue;
        RecordRef leaf;
        if (OSErr err = leaf.take(sf, SInt32(e.record))) return err;
        const Size n = std::min<Size>(entries, Size(words.size() - done));
        if (2 + n * d.entrysize > GetHandleSize(leaf.get())) return 1;
        std::memcpy(deref(leaf.get()) + 2, words.data() + done, std::size_t(n * d.entrysize));
        if (OSErr err = leaf.changed()) return err;
        if (OSErr err = leaf.release()) return err;
        done += std::size_t(n);
    }
    return done == words.size() ? 0 : 1;
}

int getwords(starfile* sf, Handle wind, std::vector<word>* words) {
    const shape& d = pages;
    words->clear();
    for (Size k = 0, count = listcount(wind, d); k < count; ++k) {
        const dirref e = listentry(wind, d, k);
        const Size entries = SInt16(e.count);
        if (entries <= 0) continue;
        RecordRef leaf;
        if (OSErr err = leaf.take(sf, SInt32(e.record))) return err;
        Size size = 0;
        const UInt8* bytes = derefreadsize(leaf.get(), &size);
        // Checked before the vector grows, so a short page adds no partial words to the result.
        if (2 + entries * d.entrysize > size) return 1;
        const std::size_t at = words->size();
        words->resize(at + std::size_t(entries));
        std::memcpy(words->data() + at, bytes + 2, std::size_t(entries * d.entrysize));
        if (OSErr err = leaf.release()) return err;
    }
    return 0;
}

int getcardwordusernum(starfile* sf, Handle wind, SInt32 n, UInt32* id) {
    word w;
    // On a failure id keeps its old value.
    if (const int status = getword(sf, wind, n, &w)) return status;
    *id = w.cardid;
    return 0;
}

int getbackwordusernum(starfile* sf, Handle wind, SInt32 n, UInt32* id) {
    word w;
    if (const int status = getword(sf, wind, n, &w)) return status;
    *id = w.backid;
    return 0;
}

OSErr sumutil(starfile* sf, Handle wind, SInt32 windid, SInt32 position, const word& entry) {
    return insert(sf, wind, windid, pages, position, &entry);
}

OSErr bumpage(starfile* sf, Handle wind, SInt32 windid) { return bump(sf, wind, windid, pages); }

OSErr addutil(starfile* sf, Handle lib, SInt32 position, const book& entry) {
    // The id -1 keeps insert from marking the index.
    return insert(sf, lib, -1, racks, position, &entry);
}

OSErr bumprack(starfile* sf, Handle lib) { return bump(sf, lib, -1, racks); }
