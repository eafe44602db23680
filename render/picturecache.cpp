/*
 * Keeps decoded pictures in one process-wide array of records, found by a linear search on a text
 * key built from the object. Entries are copied out, changed and stored back. Lookups and
 * additions take a fresh stamp, which lets cleanpicts pick the entry unused for longest when the
 * cache is full or memory is short. Removal goes through killonepict, which frees what the entry
 * owns and shifts the later ones down, so an index is good only until the next removal.
 */
#include "render/picturecache.h"

#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "platform/memory.h"
#include "render/pictinfo.h"
#include "render/renderservices.h"
#include "state/mainglobals.h"
#include "storage/vir.h"

#include <cstdio>
#include <cstring>

namespace {

Size count() { return entrycount<pictbuffer>(mainglobals.pictbuffers); }
pictbuffer entryat(Size i) { return loadentry<pictbuffer>(mainglobals.pictbuffers, i); }
void storeat(Size i, const pictbuffer& e) { storeentry(mainglobals.pictbuffers, i, e); }

SInt32 nextstamp() { return SInt32(++mainglobals.usestamp); }

// The stored key of an entry without its trailing NULs, equal to key (case ignored).
bool keymatches(Handle stored, ConstStr255Param key) {
    Size size = 0;
    const UInt8* p = stored ? derefreadsize(stored, &size) : nullptr;
    if (!p) return false;
    while (size > 0 && p[size - 1] == 0) --size;
    return size == key[0] && equalchars(p, key + 1, SInt32(size));
}

// The first match in the order of adding wins. The walk costs one record copy per entry, and -1
// covers an empty cache too.
SInt16 findkey(ConstStr255Param key) {
    for (Size i = 0, n = count(); i < n; ++i)
        if (keymatches(entryat(i).key, key)) return SInt16(i);
    return -1;
}

Handle keyhandle(ConstStr255Param key) {
    Handle h = NewHandle(key[0]);
    if (h && key[0]) std::memcpy(deref(h), key + 1, key[0]);
    return h;
}

} // namespace

int get_id_from_spot(const spot* part, Str255 key, UInt32 owner) {
    key[0] = 0;
    if (Handle path = GetPictPathHandle(part->alts)) {
        Size size = 0;
        const UInt8* p = derefreadsize(path, &size);
        if (size > 255) size = 255;
        while (size > 0 && p[size - 1] == 0) --size;
        key[0] = UInt8(size);
        if (size) std::memcpy(key + 1, p, size_t(size));
        return 1;
    }
    // Only an object without a path gets here. An empty data handle gives no key, so such a
    // picture is never found in the cache.
    Handle data = GetPictDataHandle(part->alts);
    if (data && GetHandleSize(data) >= 1) {
        char b[96];
        // With 1200 bytes of data, handle 7 and owner 42 the key is "1200:7:42". The key follows
        // the handle and the size, not the contents, so data edited in place at the same size
        // still finds the old entry.
        int n = std::snprintf(b, sizeof b, "%ld:%lu:%lu", long(GetHandleSize(data)), (unsigned long)data.id,
                              (unsigned long)owner);
        n = std::min(n, 255);
        key[0] = UInt8(n);
        std::memcpy(key + 1, b, size_t(n));
        return 1;
    }
    return 0;
}

SInt16 findpictbuffer(const spot* part, pictbuffer* out) {
    if (!mainglobals.pictbuffers) return -1;
    Str255 key;
    if (!get_id_from_spot(part, key, part->id)) return -1;
    const SInt16 at = findkey(key);
    if (at < 0) return -1;
    pictbuffer e = entryat(at);
    e.stamp = nextstamp();
    storeat(at, e);
    if (out) *out = e;
    return at;
}

void killpictbuffer(const spot* part) {
    const SInt16 at = findpictbuffer(part, nullptr);
    if (at >= 0) killonepict(at);
}

void killonepict(SInt16 index) {
    const Size n = count();
    if (index < 0 || index >= n) return;
    pictbuffer e = entryat(index);
    DisposeHandle(e.key);
    // Only kinds 2 and 3 own more than their key. The picture of a kind 1 entry belongs to the
    // project and must outlive the entry.
    if (e.kind == pictkindimage) DeleteTempBuffer(&e.image);
    if (e.kind == pictkindfile) DisposeHandle(e.picture);
    UInt8* p = deref(mainglobals.pictbuffers);
    std::memmove(p + index * Size(sizeof(pictbuffer)), p + (index + 1) * Size(sizeof(pictbuffer)),
                 size_t(n - index - 1) * sizeof(pictbuffer));
    SetHandleSize(mainglobals.pictbuffers, (n - 1) * Size(sizeof(pictbuffer)));
}

SInt16 countpictbuffers() { return SInt16(count()); }

int cleanpicts() {
    const Size n = count();
    if (n == 0) return 0;
    Size oldest = 0;
    // The strict comparison keeps the earlier of two entries with equal stamps.
    for (Size i = 1; i < n; ++i)
        if (entryat(i).stamp < entryat(oldest).stamp) oldest = i;
    killonepict(SInt16(oldest));
    return 1;
}

namespace {
// While memory is short the memory check frees the oldest picture.
[[maybe_unused]] const bool picturespurged = addmemorypurge([] { return cleanpicts() != 0; });
} // namespace

void purgepictbuffer() {
    while (cleanpicts()) {}
}

SInt16 addpictbuffer(pictbuffer* entry) {
    if (!mainglobals.pictbuffers) mainglobals.pictbuffers = NewHandle(0);
    entry->stamp = nextstamp();
    if (!mainglobals.pictbuffers ||
        PtrAndHand(entry, mainglobals.pictbuffers, Size(sizeof(pictbuffer))) != noErr) {
        // No room to keep it: the entry's own handles go with it.
        DisposeHandle(entry->key);
        if (entry->kind == pictkindimage) DeleteTempBuffer(&entry->image);
        if (entry->kind == pictkindfile) DisposeHandle(entry->picture);
        entry->key = {};
        return -1;
    }
    SInt16 at = SInt16(count() - 1);
    // With pictcache 5 the sixth entry lands at index 5 and one is dropped. The new entry holds
    // the newest stamp and sits last, so after the gap closes it is at index 4, read again from
    // the count.
    if (at >= mainglobals.pictcache) {
        cleanpicts();
        at = SInt16(count() - 1);
    }
    return at;
}

SInt16 swapictbuffer(const spot* part, UInt32 oldowner, UInt32 newowner, SInt16 rekey, bool windowopen) {
    Str255 key;
    if (!mainglobals.pictbuffers || !get_id_from_spot(part, key, oldowner)) return -1;
    const SInt16 at = findkey(key);
    if (at < 0) return -1;
    // The index returned after this removal only tells that an entry was there; it now belongs to
    // the following entry, if any.
    if (!windowopen) {
        killonepict(at);
        return at;
    }
    if (!rekey) return at;
    pictbuffer e = entryat(at);
    Str255 newkey;
    if (get_id_from_spot(part, newkey, newowner)) {
        // The old key is disposed only once the new one exists, so a failed allocation leaves the
        // entry under its old key.
        if (Handle h = keyhandle(newkey)) {
            DisposeHandle(e.key);
            e.key = h;
        }
    }
    e.stamp = nextstamp();
    storeat(at, e);
    return at;
}

int movepicts() {
    if (!mainglobals.pictbuffers) return 0;
    for (Size i = 0, n = count(); i < n; ++i) {
        pictbuffer e = entryat(i);
        if (e.kind == pictkindimage && e.image.pixmap) UnlockPixels(e.image.pixmap);
        MoveTempBuffer();
    }
    return 1;
}

void purgeold(starfile* project) {
    if (!project) return;
    while (killold(project)) {}
}
