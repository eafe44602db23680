/*
 * Converts lists of parts, items, user properties and alternate data, and the iotarec object,
 * between entries that own handles and a flat stored form. A stored list is its entries with marks
 * in the slots, then the blobs, then a u16 count. The writers append to an output; packinplace
 * puts the result in place of the list and frees what it owned, while fastlist appends it to
 * another handle. The readers build new entries aside and store them once everything has been
 * read. Writer and reader must agree on the blob order, since nothing in the stream names a blob.
 * The remaining functions look up, copy and measure the lists.
 */
#include "storage/partlists.h"

#include "foundation/callbacks.h"
#include "render/lists.h"
#include "render/pictinfo.h"
#include "storage/dupe.h"
#include "storage/packdetail.h"
#include "storage/packing.h"
#include "storage/paint.h"
#include "storage/records.h"
#include "storage/swap.h"

#include <algorithm>
#include <vector>

namespace packdetail {

// Grows by slack beyond the need, so that small writes do not each resize the handle. The capacity
// changes only after the resize has succeeded.
OSErr output::room(Size need) {
    if (need <= c - o) return noErr;
    SetHandleSize(h, o + need + slack);
    if (OSErr err = MemError()) return err;
    c = o + need + slack;
    return noErr;
}

OSErr output::bytes(const void* p, Size n) {
    if (n <= 0) return noErr;
    if (OSErr err = room(n)) return err;
    // The pointer is taken after room, because growing can move the block. For the same reason p
    // must not point into h.
    std::memcpy(deref(h) + o, p, size_t(n));
    o += n;
    return noErr;
}

// Three bytes of data take eight: the length 3, the bytes and one zero pad. The length leaves out
// the pad, and room is asked for the whole blob so that a failure writes no part of it.
OSErr output::blob(const void* p, Size n) {
    Size padded = n + (n & 1);
    if (OSErr err = room(padded + 4)) return err;
    UInt8* at = deref(h) + o;
    UInt32 length = UInt32(n);
    std::memcpy(at, &length, 4);
    if (n > 0) std::memcpy(at + 4, p, size_t(n));
    if (n & 1) at[4 + n] = 0;
    o += 4 + padded;
    return noErr;
}

OSErr output::blob(Handle data) { return blob(deref(data), deref(data) ? GetHandleSize(data) : 0); }

OSErr output::u16(UInt16 v) { return bytes(&v, 2); }

// The four length bytes are checked first, so the subtraction in the next test cannot go below
// zero. If the pad of a last odd blob is absent, o ends one past end and the next call answers
// false.
bool skipblob(const UInt8* base, Size end, Size& o) {
    if (!base || end - o < 4) return false;
    UInt32 length = loadrec<UInt32>(base + o);
    if (length > UInt32(end - o - 4)) return false;
    o += 4 + Size(length) + Size(length & 1);
    return true;
}

namespace {

UInt32 marker(Handle h) { return h ? storedslot : 0; }

// The stored copy of a part entry: slots as markers, run-time words clear.
spot storedentry(spot s) {
    // The entry is a copy, so the live part keeps its handles while the stored one says only which
    // are present.
    for (hslot* slot : {&s.name, &s.contents, &s.script, &s.blob82, &s.uprops, &s.blob90, &s.alts})
        *slot = Handle(marker(*slot));
    if (s.cls == 2) s.textrec = 0;
    if (isversion4button(s)) setspotcontrol(s, 0);
    return s;
}

// On reading, entries of other types are dropped together with their blobs.
bool knownalttype(UInt32 type) {
    return (type >= 1 && type <= 4) || (type >= 100 && type <= 109) || type == 200 || type == 201 ||
           (type >= 300 && type <= 303);
}

// The u16 count that ends a stored list, and the end of its blobs.
bool listcount(Handle list, Size entrysize, Size& count, Size& end) {
    // Success means that the entries fit in front of the count, so a caller may load all of them
    // without further checks.
    Size size = GetHandleSize(list);
    if (size < 2) return false;
    count = loadrec<UInt16>(deref(list) + size - 2);
    end = size - 2;
    return entrysize * count <= end;
}

} // namespace

OSErr writeprops(output& out, Handle list) {
    // Entries without a real name or value handle are removed, never written.
    Size n = entrycount<upropentry>(list);
    // Closes the gaps in the list itself. kept never passes i, so no entry is overwritten before
    // it has been looked at, and a removed entry's remaining valid handle is freed.
    Size kept = 0;
    for (Size i = 0; i < n; ++i) {
        upropentry e = loadentry<upropentry>(list, i);
        if (IsValidHandle(e.name) && IsValidHandle(e.value)) {
            storeentry(list, kept++, e);
            continue;
        }
        if (IsValidHandle(e.name)) DisposeHandle(e.name);
        if (IsValidHandle(e.value)) DisposeHandle(e.value);
    }
    if (kept < n) SetHandleSize(list, kept * Size(sizeof(upropentry)));
    // All entries are written before the first blob, since the reader finds the blobs from the
    // count times the entry size. Both slots are marked without a test because the pass above kept
    // only entries with two valid handles.
    for (Size i = 0; i < kept; ++i) {
        upropentry e = loadentry<upropentry>(list, i);
        e.name = Handle(storedslot);
        e.value = Handle(storedslot);
        if (OSErr err = out.bytes(&e, sizeof e)) return err;
    }
    for (Size i = 0; i < kept; ++i) {
        upropentry e = loadentry<upropentry>(list, i);
        if (OSErr err = out.blob(e.name)) return err;
        if (OSErr err = out.blob(e.value)) return err;
    }
    return out.u16(UInt16(kept));
}

OSErr writealts(output& out, Handle list, bool packing) {
    Size n = entrycount<altentry>(list);
    // Packing leaves out entries of type 0 or without data. The fast form keeps them, with an
    // absent mark where there is no data. Both loops must use this one test, or the blobs would no
    // longer line up with the entries.
    auto written = [&](const altentry& e) { return !packing || (e.type != 0 && e.data); };
    Size kept = 0;
    for (Size i = 0; i < n; ++i) {
        altentry e = loadentry<altentry>(list, i);
        if (!written(e)) continue;
        e.data = Handle(marker(e.data));
        if (OSErr err = out.bytes(&e, sizeof e)) return err;
        ++kept;
    }
    for (Size i = 0; i < n; ++i) {
        altentry e = loadentry<altentry>(list, i);
        if (!written(e) || !e.data) continue;
        if (OSErr err = out.blob(e.data)) return err;
    }
    return out.u16(UInt16(kept));
}

OSErr writespots(output& out, Handle list, bool packing, int depth) {
    if (depth > maxdepth) return damaged(errrecord);
    Size n = entrycount<spot>(list);
    for (Size i = 0; i < n; ++i) {
        spot s = storedentry(loadentry<spot>(list, i));
        if (OSErr err = out.bytes(&s, sizeof s)) return err;
    }
    // Blobs follow per part in the order contents, name, script, blob82, blob90, alts, uprops.
    // This is not the order in which storedentry lists the slots, and readspotsfrom depends on it.
    for (Size i = 0; i < n; ++i) {
        spot s = loadentry<spot>(list, i);
        if (s.contents) {
            // setlistmode gets a pointer to the loaded copy, so the copy is stored back to carry
            // its changes into the list. The fast form skips this step and the part stays in use.
            if (packing) {
                setlistmode(&s, false);
                storeentry(list, i, s);
            }
            OSErr err;
            if (s.style == stylegroup) {
                // The reader takes a nested list as a single blob, which is why its writer runs
                // inside wrapped.
                err = out.wrapped([&] { return writespots(out, s.contents, packing, depth + 1); });
            } else if (s.style == stylebitmap) {
                // A temporary: the packed image is copied into the output and freed, and the part
                // keeps its own bitmap.
                Handle image;
                err = packbits(s.contents, s.rect, spotcolorflag(s), &image);
                if (!err) err = out.blob(image);
                DisposeHandle(image);
            } else {
                err = out.blob(s.contents);
            }
            if (err) return err;
        }
        for (Handle h : {s.name, s.script, s.blob82, s.blob90}) {
            if (!h) continue;
            if (OSErr err = out.blob(h)) return err;
        }
        if (s.alts) {
            if (OSErr err = out.wrapped([&] { return writealts(out, s.alts, packing); })) return err;
        }
        if (s.uprops) {
            if (OSErr err = out.wrapped([&] { return writeprops(out, s.uprops); })) return err;
        }
    }
    return out.u16(UInt16(n));
}

OSErr writeitems(output& out, Handle items, bool) {
    Size n = entrycount<itemrec>(items);
    for (Size i = 0; i < n; ++i) {
        itemrec e = loadentry<itemrec>(items, i);
        // Name and script are marked as present even when null, and their blobs are written below
        // without a test; the other slots get a mark and a blob only if filled.
        e.name = Handle(storedslot);
        e.script = Handle(storedslot);
        for (hslot* slot : {&e.blob26, &e.uprops, &e.blob34, &e.blob38}) *slot = Handle(marker(*slot));
        if (OSErr err = out.bytes(&e, sizeof e)) return err;
    }
    for (Size i = 0; i < n; ++i) {
        itemrec e = loadentry<itemrec>(items, i);
        if (OSErr err = out.blob(e.name)) return err;
        if (OSErr err = out.blob(e.script)) return err;
        // User properties come last, although their slot is named between blob26 and blob34.
        // readitems takes them in the same order.
        for (Handle h : {e.blob26, e.blob34, e.blob38}) {
            if (!h) continue;
            if (OSErr err = out.blob(h)) return err;
        }
        if (e.uprops) {
            if (OSErr err = out.wrapped([&] { return writeprops(out, e.uprops); })) return err;
        }
    }
    return out.u16(UInt16(n));
}

// The list serves as source and destination at once. This works because readpropsfrom writes to
// the list only after the last blob has been read.
OSErr readprops(Handle list) {
    if (!list) return noErr;
    Size size;
    const UInt8* base = derefsize(list, &size);
    return readpropsfrom(base, size, &list);
}

OSErr readpropsfrom(const UInt8* base, Size size, Handle* into) {
    if (!base || size < 2) return damaged(errrecord);
    const Size count = loadrec<UInt16>(base + size - 2);
    const Size end = size - 2;
    if (Size(sizeof(upropentry)) * count > end) return damaged(errrecord);
    // A list made here is made before any text is read.
    const bool making = !*into;
    // Given a null handle, the function makes a list with room for every stored entry and removes
    // it again on an error. Given a list, it reuses that one.
    if (making) {
        *into = NewHandle(count * Size(sizeof(upropentry)));
        if (!*into) return MemError();
    }
    const Handle list = *into;
    stacklist<upropentry, 16> entries;
    // The first blob lies directly behind the entries.
    Size o = count * Size(sizeof(upropentry));
    for (Size i = 0; i < count; ++i) {
        upropentry e = loadrec<upropentry>(base + i * Size(sizeof(upropentry)));
        OSErr err = readblob(base, end, o, &e.name);
        if (!err) err = readblob(base, end, o, &e.value);
        // Frees the half-read entry and the finished ones. The source bytes have not been touched,
        // so the stored list is still whole.
        if (err) {
            DisposeHandle(e.name);
            for (auto& kept : entries) {
                DisposeHandle(kept.name);
                DisposeHandle(kept.value);
            }
            if (making) {
                DisposeHandle(list);
                *into = {};
            }
            return err;
        }
        if (!e.name || !e.value) {
            // A list that ends early: an entry without its name or value is
            // malformed, and such entries are never kept.
            DisposeHandle(e.name);
            continue;
        }
        entries.push_back(e);
    }
    // The entries take the list's start (a list read from its own block
    // only shrinks: nothing moves; one made here has room for them all).
    if (!entries.empty()) std::memcpy(deref(list), entries.begin(), entries.size() * sizeof(upropentry));
    // A list read in place still has its blobs and count behind the entries and must be cut. A new
    // one has the right size unless entries were dropped.
    if (!making || Size(entries.size()) < count) SetHandleSize(list, Size(entries.size() * sizeof(upropentry)));
    return noErr;
}

OSErr readalts(Handle list) {
    if (!list) return noErr;
    // Lists this short become empty without an error, unlike in the other readers, where a missing
    // count is damage.
    if (GetHandleSize(list) <= 9) {
        SetHandleSize(list, 0);
        return noErr;
    }
    // A count with a zero low byte that the list cannot hold is one stored
    // in native order: byte-swapped.
    const Size size = GetHandleSize(list);
    const UInt16 stored = loadrec<UInt16>(derefread(list) + size - 2);
    const Size end = size - 2;
    // Three entries stored the other way round read as 0x0300, or 768, which the list cannot hold;
    // the high byte then gives 3. The size test keeps a count that does fit from being swapped.
    const bool swapped = byteswap::nativealtcount(stored) && Size(sizeof(altentry)) * stored > end;
    const Size count = swapped ? Size(stored >> 8) : Size(stored);
    if (Size(sizeof(altentry)) * count > end) return damaged(errrecord);
    stacklist<altentry, 16> entries;
    Size o = count * Size(sizeof(altentry));
    for (Size i = 0; i < count; ++i) {
        altentry e = loadentry<altentry>(list, i);
        // No blob was written for this entry, so o stays where it is and the entry is dropped.
        if (!e.data) continue;
        const UInt8* base = deref(list);
        // The blob must still be passed over, or the next entry would receive its bytes.
        if (!knownalttype(e.type)) {
            // A blob that is not there leaves nothing to pass over.
            (void)skipblob(base, end, o);
            continue;
        }
        // Nothing has been stored back at this point, so freeing the new handles leaves the list
        // in its stored form.
        if (OSErr err = readblob(base, end, o, &e.data)) {
            for (auto& kept : entries) DisposeHandle(kept.data);
            return err;
        }
        entries.push_back(e);
    }
    for (Size i = 0; i < Size(entries.size()); ++i) storeentry(list, i, entries[size_t(i)]);
    SetHandleSize(list, Size(entries.size() * sizeof(altentry)));
    return noErr;
}

OSErr readitems(Handle items) {
    if (!items) return noErr;
    Size count, end;
    if (!listcount(items, sizeof(itemrec), count, end)) return damaged(errrecord);
    stacklist<itemrec, 16> made;
    // Adds the unfinished entry to the others so that one loop frees them all. dumprop treats
    // uprops as a list of entries, so a blob that is still raw bytes must be disposed of before
    // coming here, as the reading of uprops below does.
    auto fail = [&](itemrec& partial, OSErr err) {
        made.push_back(partial);
        for (auto& e : made) {
            for (Handle h : {e.name, e.script, e.blob26, e.blob34, e.blob38}) DisposeHandle(h);
            dumprop(e.uprops);
        }
        return err;
    };
    Size o = count * Size(sizeof(itemrec));
    for (Size i = 0; i < count; ++i) {
        itemrec stored = loadentry<itemrec>(items, i);
        itemrec e = stored;
        // The slots hold marks, not handles. They are cleared before the first read so that fail
        // frees only what was made here.
        e.name = e.script = e.blob26 = e.uprops = e.blob34 = e.blob38 = Handle{};
        const UInt8* base = deref(items);
        OSErr err = readblob(base, end, o, &e.name);
        if (!err) err = readblob(base, end, o, &e.script);
        if (!err && stored.blob26) err = readblob(base, end, o, &e.blob26);
        if (!err && stored.blob34) err = readblob(base, end, o, &e.blob34);
        if (!err && stored.blob38) err = readblob(base, end, o, &e.blob38);
        if (!err && stored.uprops) {
            err = readblob(base, end, o, &e.uprops);
            // The blob is read even if the properties are then discarded, which keeps o in step.
            // readprops accepts the null that is left.
            if (!err && theyMustDie(64)) {
                DisposeHandle(e.uprops);
                e.uprops = {};
            }
            if (!err) err = readprops(e.uprops);
            if (err) {
                DisposeHandle(e.uprops);
                e.uprops = {};
            }
        }
        if (err) return fail(e, err);
        made.push_back(e);
    }
    // Stored back only when every item has been read; until then the handle holds the stored form
    // unchanged.
    for (Size i = 0; i < count; ++i) storeentry(items, i, made[size_t(i)]);
    SetHandleSize(items, count * Size(sizeof(itemrec)));
    return noErr;
}

// Reads in place: the same handle supplies the bytes and receives the entries.
OSErr readspots(Handle list, int depth) {
    if (!list) return noErr;
    Size size;
    const UInt8* base = derefsize(list, &size);
    return readspotsfrom(base, size, &list, depth);
}

OSErr readspotsfrom(const UInt8* base, Size size, Handle* into, int depth) {
    // Bounds the recursion through nested groups, here as in writespots.
    if (depth > maxdepth) return damaged(errrecord);
    if (!base || size < 2) return damaged(errrecord);
    const Size count = loadrec<UInt16>(base + size - 2);
    const Size end = size - 2;
    if (spotsize * count > end) return damaged(errrecord);
    // A list made here is made before any part is read, so that its failure
    // leaves nothing to free; it goes again if a part cannot be read.
    const bool making = !*into;
    if (making) {
        *into = NewHandle(count * spotsize);
        if (!*into) return MemError();
    }
    const Handle list = *into;
    auto fail = [&](OSErr err) {
        if (making) {
            DisposeHandle(list);
            *into = {};
        }
        return err;
    };
    stacklist<spot, 16> made;
    // Room for all parts is taken once, as the count is known.
    made.reserve(size_t(count));
    Size o = count * spotsize;
    // The bytes read stay where they are while the parts' blobs are read
    // from them: only the handles made for the blobs are new.
    for (Size i = 0; i < count; ++i) {
        spot s = loadrec<spot>(base + i * spotsize);
        // Which slots the stored entry fills: their blobs follow in this order.
        const struct {
            Handle contents, name, script, blob82, blob90, alts, uprops;
        } stored{s.contents, s.name, s.script, s.blob82, s.blob90, s.alts, s.uprops};
        // On an error the slots are freed as handles, so the stored marks must be gone before
        // anything can fail.
        s.name = s.contents = s.script = s.blob82 = s.uprops = s.blob90 = s.alts = Handle{};
        OSErr err = noErr;
        // Does nothing once an error has occurred, so the calls below can follow one another
        // without tests and the first error is the one reported.
        auto read = [&](Handle storedslot, hslot* into) {
            if (!err && storedslot) err = readblob(base, end, o, into);
        };
        bool groupread = false, altsread = false, propsread = false;
        read(stored.contents, &s.contents);
        if (!err && s.contents) {
            // The group's blob is itself a stored list and is turned into entries in its own
            // handle. groupread records that it now owns handles, which decides how it is freed.
            if (s.style == stylegroup) {
                err = readspots(s.contents, depth + 1);
                groupread = !err;
            } else if (s.style == stylebitmap) {
                Handle image;
                // unpackbits sets image in either case, so the packed bytes can be freed at once;
                // after a failure the contents are null and the cleanup has no bitmap left to
                // free.
                err = unpackbits(s.contents, s.rect, spotcolorflag(s), &image);
                DisposeHandle(s.contents);
                s.contents = image;
            }
        }
        if (isfieldstyle(s.style)) s.textrec = 0;
        read(stored.name, &s.name);
        read(stored.script, &s.script);
        Size scriptsize = 0;
        if (!err && s.script) derefreadsize(s.script, &scriptsize);
        if (!err && s.script && scriptsize <= 24) {
            // A script that is only its tail is no script.
            DisposeHandle(s.script);
            s.script = {};
        }
        read(stored.blob82, &s.blob82);
        read(stored.blob90, &s.blob90);
        read(stored.alts, &s.alts);
        // A part without alternate data or user properties (most parts) calls no list reader.
        if (!err && s.alts) altsread = !(err = readalts(s.alts));
        read(stored.uprops, &s.uprops);
        // Discarded only after reading, so that o is already past this blob when the next part
        // begins.
        if (!err && s.uprops && theyMustDie(16)) {
            DisposeHandle(s.uprops);
            s.uprops = {};
        }
        if (!err && s.uprops) propsread = !(err = readprops(s.uprops));
        // A picture of the older form becomes picture info with the old contents as its picture.
        if (!err && s.style == 100 && s.cls == 0 && s.contents && !(s.flags & spotpictinfo)) {
            if (!New_PictInfoHandle(&s)) {
                err = errnomemory;  // the old picture stays in the contents, freed below with the rest
            } else {
                // The old contents now belong to the picture info, so the slot is cleared. The
                // flag keeps the part from being converted again when it is next read.
                adoptoldpicture(&s, s.contents);
                s.contents = {};
                s.flags |= spotpictinfo;
            }
        }
        if (err) {
            // Lists not yet read are still bytes; those read own their entries.
            if (groupread) (void)dumpspot(s.contents); else DisposeHandle(s.contents);  // the part is freed as far as it can be
            if (altsread) dumpalt(s.alts); else DisposeHandle(s.alts);
            if (propsread) dumprop(s.uprops); else DisposeHandle(s.uprops);
            for (Handle h : {s.name, s.script, s.blob82, s.blob90}) DisposeHandle(h);
            for (auto& part : made) (void)freepart(part);  // the part is freed as far as it can be
            return fail(err);
        }
        // A control value from the file means nothing in this run.
        if (isversion4button(s)) setspotcontrol(s, 0);
        made.push_back(s);
    }
    // The entries take the list's start (a list read from its own block
    // only shrinks: nothing moves; one made here has their size).
    if (count > 0) std::memcpy(deref(list), made.begin(), size_t(count) * sizeof(spot));
    // Cuts off the blobs and the count, which are now held in handles of their own.
    if (!making) SetHandleSize(list, count * spotsize);
    return noErr;
}

} // namespace packdetail

using namespace packdetail;

namespace {

// Writes a list's stored form into a new handle and replaces the list's
// bytes by it. release() is taken after writing (the writer may have removed
// entries) and called once the list has room, to free what the list owned.
template <class Write, class Release>
OSErr packinplace(Handle list, Write&& write, Release&& release) {
    if (!list) return noErr;
    output out{NewHandle(GetHandleSize(list) + slack), 0, 0};
    if (!out.h) return MemError();
    // Capacity is taken from the handle itself, so room starts from its real size.
    out.c = GetHandleSize(out.h);
    HandleGuard guard(out.h);
    if (OSErr err = write(out)) return err;
    // The entries are copied now because resizing may cut them off, and their handles are known
    // nowhere else.
    auto owned = release();
    // The last step that can fail. Nothing has been freed yet, so on an error the list still owns
    // its handles.
    SetHandleSize(list, out.o);
    if (OSErr err = MemError()) return err;
    owned();
    std::memcpy(deref(list), deref(out.h), size_t(out.o));
    return noErr;
}

template <class T> std::vector<T> entriesof(Handle list) {
    std::vector<T> entries(size_t(entrycount<T>(list)));
    for (Size i = 0; i < Size(entries.size()); ++i) entries[size_t(i)] = loadentry<T>(list, i);
    return entries;
}

// What the entries of a list own, to be freed once the list is written.
auto ownedprops(Handle list) {
    return [entries = entriesof<upropentry>(list)] {
        for (const auto& e : entries) {
            DisposeHandle(e.name);
            DisposeHandle(e.value);
        }
    };
}

auto ownedalts(Handle list) {
    return [entries = entriesof<altentry>(list)] {
        for (const auto& e : entries) DisposeHandle(e.data);
    };
}

// The lambda is mutable because freepart is given entries that are not const.
auto ownedspots(Handle list) {
    return [entries = entriesof<spot>(list)]() mutable {
        for (auto& e : entries) (void)freepart(e);  // the part is freed as far as it can be
    };
}

template <class Write> OSErr fastlist(Handle destination, Size* offset, Size* capacity, Write&& write) {
    // A null destination counts as success and writes nothing.
    if (!destination) return noErr;
    output out{destination, *offset, *capacity};
    // Offset and capacity are handed back even after an error, because the destination may already
    // have grown and the caller's figures must match it.
    OSErr err = out.wrapped([&] { return write(out); });
    *offset = out.o;
    *capacity = out.c;
    return err;
}

OSErr packiotainplace(Handle object, bool legacy) {
    if (!object) return noErr;
    if (GetHandleSize(object) < Size(sizeof(iotarec))) return damaged(errrecord);
    // A copy of the record: both the writer and the release step use its handles, the latter after
    // the object has been resized.
    iotarec r = loadrec<iotarec>(deref(object));
    auto write = [&](output& out) -> OSErr {
        iotarec stored = r;
        // In the legacy form data and text have a blob whether or not they are null, and the mark
        // says so. The other three slots follow their handles in both forms.
        stored.data = Handle(legacy ? storedslot : marker(r.data));
        stored.text = Handle(legacy ? storedslot : marker(r.text));
        stored.extra = Handle(marker(r.extra));
        stored.alts = Handle(marker(r.alts));
        stored.uprops = Handle(marker(r.uprops));
        if (OSErr err = out.bytes(&stored, sizeof stored)) return err;
        if (legacy || r.data)
            if (OSErr err = out.blob(r.data)) return err;
        if (legacy || r.text)
            if (OSErr err = out.blob(r.text)) return err;
        if (r.extra)
            if (OSErr err = out.blob(r.extra)) return err;
        if (r.alts)
            if (OSErr err = out.wrapped([&] { return writealts(out, r.alts, true); })) return err;
        if (r.uprops)
            if (OSErr err = out.wrapped([&] { return writeprops(out, r.uprops); })) return err;
        return noErr;
    };
    return packinplace(object, write, [&] {
        return [r] {
            DisposeHandle(r.data);
            DisposeHandle(r.text);
            DisposeHandle(r.extra);
            dumpalt(r.alts);
            dumprop(r.uprops);
        };
    });
}

OSErr unpackiotainplace(Handle object, bool legacy) {
    if (!object) return noErr;
    Size size = GetHandleSize(object);
    if (size < Size(sizeof(iotarec))) return damaged(errrecord);
    iotarec stored = loadrec<iotarec>(deref(object));
    iotarec r = stored;
    r.data = r.text = r.extra = r.alts = r.uprops = Handle{};
    const UInt8* base = deref(object);
    Size o = sizeof(iotarec);
    OSErr err = noErr;
    auto read = [&](bool present, hslot* into) {
        if (!err && present) err = readblob(base, size, o, into);
    };
    // Legacy records are read without looking at these two marks. Skipping a blob here would hand
    // its bytes to the next slot.
    read(legacy || stored.data, &r.data);
    read(legacy || stored.text, &r.text);
    read(bool(stored.extra), &r.extra);
    bool altsread = false, propsread = false;
    read(bool(stored.alts), &r.alts);
    // Runs even without alternate data, since readalts accepts null. The flag then tells the
    // cleanup whether the handle holds entries or raw bytes.
    if (!err) altsread = !(err = readalts(r.alts));
    read(bool(stored.uprops), &r.uprops);
    if (!err) propsread = !(err = readprops(r.uprops));
    if (err) {
        for (Handle h : {r.data, r.text, r.extra}) DisposeHandle(h);
        if (altsread) dumpalt(r.alts); else DisposeHandle(r.alts);
        if (propsread) dumprop(r.uprops); else DisposeHandle(r.uprops);
        return err;
    }
    // The record is replaced only after all blobs have been read, then the handle is cut back to
    // the fixed part.
    storerec(deref(object), r);
    SetHandleSize(object, sizeof(iotarec));
    return noErr;
}

} // namespace

// --- in place ------------------------------------------------------------

OSErr packspot(Handle list) {
    return packinplace(
        list, [&](output& out) { return writespots(out, list, true, 0); }, [&] { return ownedspots(list); });
}

OSErr unpackspot(Handle list) { return readspots(list, 0); }

OSErr packprop(Handle list) {
    return packinplace(list, [&](output& out) { return writeprops(out, list); }, [&] { return ownedprops(list); });
}

OSErr unpackprop(Handle list) { return readprops(list); }

OSErr packalt(Handle list) {
    return packinplace(list, [&](output& out) { return writealts(out, list, true); }, [&] { return ownedalts(list); });
}

OSErr unpackalt(Handle list) { return readalts(list); }

OSErr packiota(Handle object) { return packiotainplace(object, false); }
OSErr unpackiota(Handle object) { return unpackiotainplace(object, false); }
OSErr packlegacyiota(Handle object) { return packiotainplace(object, true); }
OSErr unpacklegacyiota(Handle object) { return unpackiotainplace(object, true); }

OSErr fastspot(Handle destination, Size* offset, Size* capacity, Handle list) {
    // With packing off, setlistmode is not called and alternate entries without data are kept.
    return fastlist(destination, offset, capacity, [&](output& out) { return writespots(out, list, false, 0); });
}

OSErr fastprop(Handle destination, Size* offset, Size* capacity, Handle list) {
    return fastlist(destination, offset, capacity, [&](output& out) { return writeprops(out, list); });
}

OSErr fastalt(Handle destination, Size* offset, Size* capacity, Handle list) {
    return fastlist(destination, offset, capacity, [&](output& out) { return writealts(out, list, false); });
}

// --- alternate data ------------------------------------------------------

namespace {
// Answers the first entry of the type, or -1. Get, set and delete all go through it, so a later
// duplicate is not seen until the first is removed.
Size findalt(Handle list, UInt32 type) {
    for (Size i = 0, n = entrycount<altentry>(list); i < n; ++i)
        if (loadentry<altentry>(list, i).type == type) return i;
    return -1;
}
} // namespace

// The handle still belongs to the list, so the caller must not dispose of it. Null means either no
// such entry or an entry without data.
Handle getaltdata(Handle list, UInt32 type) {
    Size i = findalt(list, type);
    return i < 0 ? Handle{} : Handle(loadentry<altentry>(list, i).data);
}

void setaltdata(Handle list, Handle data, UInt32 type) {
    if (!list) return;
    Size i = findalt(list, type);
    if (i >= 0) {
        altentry e = loadentry<altentry>(list, i);
        // Setting the handle that is already there must not free it.
        if (e.data != data) DisposeHandle(e.data);
        e.data = data;
        storeentry(list, i, e);
        return;
    }
    // The list owns data: a list that cannot take the entry frees it.
    altentry e{type, data};
    if (PtrAndHand(&e, list, sizeof e) != noErr) DisposeHandle(data);
}

void deletealt(Handle list, UInt32 type) {
    Size i = findalt(list, type);
    if (i < 0) return;
    DisposeHandle(loadentry<altentry>(list, i).data);
    // With a null pattern Munger takes the given bytes at the offset without searching, and a
    // replacement of length 0 removes them. The replacement pointer must not be null, or Munger
    // would change nothing.
    Munger(list, i * Size(sizeof(altentry)), nullptr, sizeof(altentry), "", 0);
}

Size countalttype(Handle list, UInt32 type) {
    Size count = 0;
    for (Size i = 0, n = entrycount<altentry>(list); i < n; ++i) count += loadentry<altentry>(list, i).type == type;
    return count;
}

Size numberalthandles(Handle list) { return entrycount<altentry>(list); }

OSErr copyalt(Handle list, Handle destination) {
    if (!list || !destination) return nilHandleErr;
    Size n = entrycount<altentry>(list);
    // At first the destination shares the source's handles; the loop below gives each entry its
    // own copy.
    if (OSErr err = PtrToXHand(deref(list), destination, n * Size(sizeof(altentry)))) return err;
    OSErr result = noErr;
    for (Size i = 0; i < n; ++i) {
        altentry e = loadentry<altentry>(destination, i);
        if (!e.data) continue;
        Handle data = e.data;
        // After a failure the slot becomes null and the loop goes on, because an entry left alone
        // would still point to the source's data and two lists would own it. The first error is
        // returned.
        if (OSErr err = HandToHand(&data)) {
            data = {};
            if (!result) result = err;
        }
        e.data = data;
        storeentry(destination, i, e);
    }
    return result;
}

OSErr copyprop(Handle list, Handle destination) {
    if (!list || !destination) return nilHandleErr;
    // Empties the destination without freeing handles, so it must not own any. Unlike copyalt,
    // this stops at the first error and leaves the entries copied so far in the destination.
    SetHandleSize(destination, 0);
    for (Size i = 0, n = entrycount<upropentry>(list); i < n; ++i) {
        upropentry e = loadentry<upropentry>(list, i);
        if (!IsValidHandle(e.name) || !IsValidHandle(e.value)) continue;
        Handle name = e.name, value = e.value;
        if (OSErr err = HandToHand(&name)) return err;
        if (OSErr err = HandToHand(&value)) {
            DisposeHandle(name);
            return err;
        }
        e.name = name;
        e.value = value;
        // The destination did not take the entry, so its two copies have no owner and are freed
        // here.
        if (OSErr err = PtrAndHand(&e, destination, sizeof e)) {
            DisposeHandle(e.name);
            DisposeHandle(e.value);
            return err;
        }
    }
    return noErr;
}

// --- memory measures ------------------------------------------------------

UInt32 sizealt(Handle list) {
    if (!list) return 0;
    UInt32 total = UInt32(GetHandleSize(list));
    for (Size i = 0, n = entrycount<altentry>(list); i < n; ++i) total += UInt32(GetHandleSize(loadentry<altentry>(list, i).data));
    return total;
}

UInt32 sizeprop(Handle list) {
    Size size = GetHandleSize(list);
    // A handle that is not a whole number of entries is not walked and measures 0.
    if (!list || size == 0 || size % Size(sizeof(upropentry)) != 0) return 0;
    UInt32 total = 0;
    // Measuring also removes entries with an invalid name or value. The index stays put after a
    // removal, because the next entry has moved into its place.
    for (Size i = 0; i < entrycount<upropentry>(list);) {
        upropentry e = loadentry<upropentry>(list, i);
        if (!IsValidHandle(e.name) || !IsValidHandle(e.value)) {
            if (IsValidHandle(e.name)) DisposeHandle(e.name);
            Munger(list, i * Size(sizeof(upropentry)), nullptr, sizeof(upropentry), "", 0);
            continue;
        }
        total += UInt32(GetHandleSize(e.name) + GetHandleSize(e.value));
        ++i;
    }
    // The list's size is read last, so removed entries are not counted.
    return total + UInt32(GetHandleSize(list));
}

namespace {
// Counts what a part owns but not its entry, which lies in the list's handle and is counted there.
// Groups at maxdepth add their contents handle without going into it.
UInt32 partsize(const spot& s, int depth) {
    UInt32 total = 0;
    for (Handle h : {s.name, s.script, s.blob82, s.blob90}) total += UInt32(GetHandleSize(h));
    if (s.style == stylegroup && s.contents && depth < maxdepth) {
        total += UInt32(GetHandleSize(s.contents));
        for (Size i = 0, n = entrycount<spot>(s.contents); i < n; ++i)
            total += partsize(loadentry<spot>(s.contents, i), depth + 1);
    } else {
        total += UInt32(GetHandleSize(s.contents));
    }
    return total + sizeprop(s.uprops) + sizealt(s.alts);
}
} // namespace

UInt32 sizespot(Handle list, int mode) {
    if (!list) return 0;
    // The whole list handle is counted in every mode; the mode only decides whose handles are
    // added. A value other than sizeall and sizeselected means the unselected parts.
    UInt32 total = UInt32(GetHandleSize(list));
    for (Size i = 0, n = entrycount<spot>(list); i < n; ++i) {
        spot s = loadentry<spot>(list, i);
        bool chosen = mode == sizeall || (mode == sizeselected ? s.select != 0 : s.select == 0);
        if (chosen) total += partsize(s, 0);
    }
    return total;
}

UInt32 size1spot(Handle list, Size index) {
    if (!list || index < 0 || index >= entrycount<spot>(list)) return 0;
    // Includes the handle of the whole list, so adding this up over several parts counts the list
    // repeatedly.
    return UInt32(GetHandleSize(list)) + partsize(loadentry<spot>(list, index), 0);
}

void defaultspot(spot* part) {
    static const UInt8 drawing[12] = {0, 1, 0, 1, 0, 255, 0, 255, 0, 0, 0, 0};
    part->select = 1;
    part->flags = 0x08000007;
    std::memcpy(part->draw, drawing, sizeof drawing);
    std::memset(part->fillpat, 0x00, sizeof part->fillpat);
    std::memset(part->penpat, 0xFF, sizeof part->penpat);
    part->pen[0] = 1;
    part->pen[1] = 1;
    part->pen[2] = 0;
    part->pen[3] = 0;
    // Old handles are overwritten, not freed, so the part must not own any. rect, style and cls
    // are not set here.
    part->name = part->contents = part->script = part->blob82 = part->uprops = part->blob90 = part->alts = Handle{};
    part->textrec = 0;
}

OSErr packbits(Handle bitmap, const Rect& rect, UInt16 colour, Handle* out) {
    *out = colour ? packcolor(rect, bitmap) : packimage(rect, bitmap);
    // Null from the codec is reported as a memory error whatever the cause, also for a rectangle
    // beyond paintlimit or a bitmap too small for it.
    return *out ? noErr : memFullErr;
}

OSErr unpackbits(Handle packed, const Rect& rect, UInt16 colour, Handle* out) {
    *out = colour ? unpackcolor(rect, packed) : unpackimage(rect, packed);
    // A packed stream that ends early gives no error here, since the codec then returns an image
    // whose remaining rows are clear.
    return *out ? noErr : memFullErr;
}
