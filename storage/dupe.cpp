/*
 * Frees and deep-copies records and part lists together with the handles they own. Freeing goes on
 * past errors and answers the first one; nested groups are put on a pending list and freed in a
 * loop. Copying starts from the bytes of the source, clears the owned slots and fills them one by
 * one, so a failure can free exactly what was made, and the caller's handle is replaced only when
 * the copy is complete. Copies of groups recurse down to a fixed depth.
 */
#include "storage/dupe.h"

#include "render/controls.h"
#include "storage/fieldtext.h"
#include "storage/layout.h"
#include "storage/packdetail.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "textengine/we.h"

#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

using namespace packdetail;
using storagelayout::blob;

namespace {

// Disposes a handle; nilHandleErr for one that is not (or no longer) valid,
// which is left alone.
OSErr release(Handle h) {
    if (!h) return noErr;
    if (!memory_detail::lookup(h)) return nilHandleErr;
    DisposeHandle(h);
    return noErr;
}

// For these styles textrec holds a text engine reference: freeing disposes it, and copying packs
// its text instead of sharing it.
bool usesnewtext(UInt16 style) { return style == 300 || style == 301; }

// The part lists of groups waiting to be freed.
using partlist = stacklist<Handle, 16>;

// Frees one part's handles and clears its slots. A group's child list is
// handed to pending instead of being freed here, so that lists nested to
// any depth are freed without recursion.
OSErr freepartinto(spot& s, partlist& pending) {
    OSErr result = noErr;
    if (usesnewtext(s.style) && s.textrec) {
        WEDispose(WEReference(s.textrec));
        s.textrec = 0;
    }
    if (s.contents) {
        // For a group, contents is a list of further parts, not plain data, and needs its own
        // walk.
        if (s.style == stylegroup)
            pending.push_back(s.contents);
        else
            keepfirst(result, release(s.contents));
    }
    for (Handle h : {s.name, s.script, s.blob82, s.blob90}) keepfirst(result, release(h));
    dumpalt(s.alts);
    dumprop(s.uprops);
    if (isversion4button(s) && spotcontrol(s)) disposespotcontrol(&s);
    // Cleared slots let the part be freed again without touching the same handles twice.
    s.name = s.contents = s.script = s.blob82 = s.uprops = s.blob90 = s.alts = Handle{};
    return result;
}

// Frees the part lists in pending, and every list they lead to.
OSErr drainlists(partlist& pending) {
    OSErr result = noErr;
    while (!pending.empty()) {
        Handle list = pending.back();
        // The list is taken off before its parts are freed, since these may push child lists onto
        // the same stack.
        pending.pop_back();
        if (!IsValidHandle(list)) {
            keepfirst(result, release(list));
            continue;
        }
        // The parts are freed where they lie: the list goes too.
        Size size;
        UInt8* parts = derefsize(list, &size);
        // Bytes after the last whole part are ignored.
        for (Size i = 0, n = size / spotsize; i < n; ++i)
            keepfirst(result, freepartinto(*reinterpret_cast<spot*>(parts + i * spotsize), pending));
        keepfirst(result, release(list));
    }
    return result;
}

OSErr freepartat(spot& s) {
    partlist pending;
    OSErr result = freepartinto(s, pending);
    keepfirst(result, drainlists(pending));
    return result;
}

void freeitems(Handle items) {
    for (Size i = 0, n = entrycount<itemrec>(items); i < n; ++i) {
        itemrec e = loadentry<itemrec>(items, i);
        for (Handle h : {e.name, e.script, e.blob26, e.blob34, e.blob38}) release(h);
        dumprop(e.uprops);
    }
    release(items);
}

OSErr dupespotat(Handle* list, int depth);

// Deep copy of one part's handles into copy (which starts as the entry).
// clone: also clears list fields' text records and the control word of
// buttons of style 203 and up. On an error copy owns nothing.
OSErr dupepart(const spot& source, spot& copy, int depth, bool clone) {
    copy = source;
    // From here on, a handle in these slots was made for the copy, which is what lets fail free
    // them.
    copy.name = copy.contents = copy.script = copy.blob82 = copy.uprops = copy.blob90 = copy.alts = Handle{};
    // The text record belongs to the source, so two parts must not dispose of it. Parts inside a
    // copied group come here with clone off, so the extra clearing applies to the outermost part
    // alone.
    if (usesnewtext(source.style) || (clone && isfieldstyle(source.style))) copy.textrec = 0;
    if (isversion4button(source) || (clone && source.cls == 1 && source.style >= 203)) setspotcontrol(copy, 0);
    // A text record or control value still in the copy was taken over from the source, so both are
    // zeroed before the rest is freed.
    auto fail = [&](OSErr err) {
        spot partial = copy;
        partial.textrec = 0;
        setspotcontrol(partial, 0);
        freepartat(partial);
        return err;
    };
    if (source.alts) {
        Handle h = source.alts;
        if (OSErr err = dupealt(&h)) return fail(err);
        copy.alts = h;
    }
    if (source.uprops) {
        copy.uprops = NewHandle(0);
        if (!copy.uprops) return fail(MemError());
        if (OSErr err = copyprop(source.uprops, copy.uprops)) return fail(err);
    }
    if (source.contents) {
        Handle h = source.contents;
        // A group with contents at the depth limit is refused as a bad record, which bounds the
        // recursion even for lists that lead back to themselves. The handle reaches the copy after
        // success only; until then h may still be the source's own.
        OSErr err = source.style == stylegroup ? (depth < maxdepth ? dupespotat(&h, depth + 1) : OSErr(errrecord))
                                                : HandToHand(&h);
        if (err) return fail(err);
        copy.contents = h;
    }
    if (usesnewtext(source.style) && source.textrec) {
        // The live text is what the copy carries, not the text last stored.
        if (!copy.contents) copy.contents = NewHandle(0);
        wenewpacktext(&copy, WEReference(source.textrec));
    }
    for (auto [from, to] : {std::pair{source.name, &copy.name}, std::pair{source.script, &copy.script},
                            std::pair{source.blob82, &copy.blob82}, std::pair{source.blob90, &copy.blob90}}) {
        if (!from) continue;
        Handle h = from;
        if (OSErr err = HandToHand(&h)) return fail(err);
        *to = h;
    }
    return noErr;
}

OSErr dupespotat(Handle* list, int depth) {
    if (!list || !*list) return noErr;
    Handle source = *list;
    Size n = entrycount<spot>(source);
    Handle copy = NewHandle(n * spotsize);
    if (!copy) return MemError();
    for (Size i = 0; i < n; ++i) {
        spot c;
        if (OSErr err = dupepart(loadentry<spot>(source, i), c, depth, false)) {
            // Entries from i on were not written yet, and dupepart has already freed its own part.
            // A failure at the third part therefore frees parts 0 and 1, then the list.
            for (Size j = 0; j < i; ++j) {
                spot made = loadentry<spot>(copy, j);
                freepartat(made);
            }
            DisposeHandle(copy);
            return err;
        }
        storeentry(copy, i, c);
    }
    *list = copy;
    return noErr;
}

// With legacy set, missing data and text become empty handles in the copy, while a missing extra
// stays null. The source record is not freed; on an error object still refers to it.
OSErr dupeiotaas(Handle* object, bool legacy) {
    if (!object || !*object) return noErr;
    if (GetHandleSize(*object) < Size(sizeof(iotarec))) return damaged(errrecord);
    iotarec source = loadrec<iotarec>(deref(*object));
    iotarec copy = source;
    copy.data = copy.text = copy.extra = copy.alts = copy.uprops = Handle{};
    auto fail = [&](OSErr err) {
        for (Handle h : {copy.data, copy.text, copy.extra}) release(h);
        dumpalt(copy.alts);
        dumprop(copy.uprops);
        return err;
    };
    for (auto [from, to, always] : {std::tuple{source.data, &copy.data, legacy},
                                    std::tuple{source.text, &copy.text, legacy},
                                    std::tuple{source.extra, &copy.extra, false}}) {
        if (!from && !always) continue;
        Handle h = from;
        if (!h) {
            *to = NewHandle(0);
            if (!*to) return fail(MemError());
            continue;
        }
        if (OSErr err = HandToHand(&h)) return fail(err);
        *to = h;
    }
    if (source.alts) {
        Handle h = source.alts;
        if (OSErr err = dupealt(&h)) return fail(err);
        copy.alts = h;
    }
    if (source.uprops) {
        copy.uprops = NewHandle(0);
        if (!copy.uprops) return fail(MemError());
        if (OSErr err = copyprop(source.uprops, copy.uprops)) return fail(err);
    }
    Handle record;
    // The new record has exactly the size of iotarec, so bytes beyond that in a longer source are
    // not carried over.
    if (OSErr err = PtrToHand(&copy, &record, sizeof copy)) return fail(err);
    *object = record;
    return noErr;
}

} // namespace

namespace packdetail {

OSErr freepart(spot& part) { return freepartat(part); }

// The layout of the kind tells where the handles lie in the fixed part and how to free each. The
// caller must have checked that the fixed part is complete.
OSErr freeslots(UInt8* fixed, UInt16 kind) {
    OSErr result = noErr;
    for (const auto& st : storagelayout::layoutof(kind).steps) {
        Handle h = loadrec<Handle>(fixed + st.slot);
        // The slot is zeroed before its handle is freed, so the record never keeps a handle that
        // is gone.
        storerec(fixed + st.slot, UInt32(0));
        if (!h) continue;
        switch (st.what) {
        case blob::uprops: dumprop(h); break;
        case blob::alts: dumpalt(h); break;
        case blob::spots: keepfirst(result, dumpspot(h)); break;
        case blob::items: freeitems(h); break;
        default: keepfirst(result, release(h)); break;
        }
    }
    return result;
}

} // namespace packdetail

OSErr dump(Handle record) {
    // An id with all bits set counts as no record, like null.
    if (!record || record.id == 0xFFFFFFFFu) return noErr;
    Size size;
    UInt8* p = derefsize(record, &size);
    if (!p || size < 2) return damaged(errrecord);
    UInt16 kind = loadrec<UInt16>(p);
    if (kind > kindback) return damaged(errrecord);
    // These kinds are freed as a single handle, with no slots to walk.
    if (kind == kindlib || kind == kindpage || kind == kindrack) return release(record);
    if (kind == kindxres) return dumpxres(record);
    // The slots are read at fixed offsets, so a record that is too short is refused with nothing
    // freed.
    if (size < storagelayout::layoutof(kind).fixedsize) return damaged(errrecord);
    OSErr result = freeslots(p, kind);
    // The record goes last, because p points into it while the slots are freed.
    keepfirst(result, release(record));
    return result;
}

OSErr dumpspot(Handle list) {
    if (!list) return noErr;
    partlist pending;
    pending.push_back(list);
    return drainlists(pending);
}

OSErr dumpxres(Handle record) {
    if (!record) return noErr;
    // Unlike dump, this does not look at the kind word; the size is the whole check.
    if (GetHandleSize(record) < Size(sizeof(xresrec))) return damaged(errrecord);
    OSErr result = freeslots(deref(record), kindxres);
    keepfirst(result, release(record));
    return result;
}

void dumprop(Handle list) {
    if (!list) return;
    Size size;
    const UInt8* entries = derefsize(list, &size);
    for (Size i = 0, n = size / Size(sizeof(upropentry)); i < n; ++i) {
        const upropentry e = loadrec<upropentry>(entries + i * Size(sizeof(upropentry)));
        release(e.name);
        release(e.value);
    }
    release(list);
}

// Errors from single handles are dropped here, as in dumprop, so a stale handle does not stop the
// rest from being freed.
void dumpalt(Handle list) {
    if (!list) return;
    for (Size i = 0, n = entrycount<altentry>(list); i < n; ++i) release(loadentry<altentry>(list, i).data);
    release(list);
}

void clearalt(void* entry) {
    spot s = loadrec<spot>(entry);
    dumpalt(s.alts);
    // Without this the entry would still lead to the freed list, and freeing the part later would
    // go through it again.
    s.alts = {};
    storerec(entry, s);
}

OSErr dupespot(Handle* list) { return dupespotat(list, 0); }

OSErr dupealt(Handle* list) {
    if (!list || !*list) return noErr;
    Handle source = *list;
    Size n = entrycount<altentry>(source);
    Handle copy;
    // A plain byte copy: at first its entries share the data handles of the source, and the loop
    // replaces them one at a time.
    if (OSErr err = PtrToHand(deref(source), &copy, n * Size(sizeof(altentry)))) return err;
    for (Size i = 0; i < n; ++i) {
        altentry e = loadentry<altentry>(copy, i);
        if (!e.data) continue;
        Handle data = e.data;
        if (OSErr err = HandToHand(&data)) {
            // Only entries before i own their data. Those from i on still hold the source's
            // handles, so dumpalt on the whole copy would free data the source needs.
            for (Size j = 0; j < i; ++j) release(loadentry<altentry>(copy, j).data);
            DisposeHandle(copy);
            return err;
        }
        e.data = data;
        storeentry(copy, i, e);
    }
    *list = copy;
    return noErr;
}

OSErr dupeiota(Handle* object) { return dupeiotaas(object, false); }
OSErr dupelegacyiota(Handle* object) { return dupeiotaas(object, true); }

// Appends a deep copy of part index (from 0) to destination. The part is built completely first,
// so a failed copy leaves destination unchanged.
OSErr clonespot(Handle source, Size index, Handle destination) {
    if (!source || !destination || index < 0 || index >= entrycount<spot>(source)) return paramErr;
    spot copy;
    if (OSErr err = dupepart(loadentry<spot>(source, index), copy, 0, true)) return err;
    if (OSErr err = PtrAndHand(&copy, destination, sizeof copy)) {
        // The part did not get into the list, so its handles have no other owner.
        freepartat(copy);
        return err;
    }
    return noErr;
}

namespace {
// Mode 2 matches every part, mode 1 the selected ones, and other modes none.
bool partmatches(const spot& s, SInt16 mode) { return mode == 2 || (mode == 1 && s.select != 0); }
} // namespace

OSErr copyspot(Handle from, Handle to, SInt16 mode) {
    if (!from || !to) return noErr;
    // The count is read once, so parts appended during the walk are not visited even if both lists
    // are the same. On an error the copies already appended stay.
    for (Size i = 0, n = entrycount<spot>(from); i < n; ++i)
        if (partmatches(loadentry<spot>(from, i), mode))
            if (OSErr err = clonespot(from, i, to)) return err;
    return noErr;
}

// Frees the matching parts but keeps the list handle, which mode 2 leaves with size 0. With five
// parts, two of them selected, mode 1 leaves three in the list and moves two to a temporary one.
OSErr dumpspot(Handle list, SInt16 mode) {
    if (!list) return noErr;
    const Size n = entrycount<spot>(list);
    std::vector<spot> kept, gone;
    for (Size i = 0; i < n; ++i) {
        const spot s = loadentry<spot>(list, i);
        (partmatches(s, mode) ? gone : kept).push_back(s);
    }
    if (gone.empty()) return noErr;
    Handle doomed{};
    // The one step that needs new handle memory comes before the list is touched, so its failure
    // leaves the list whole.
    if (OSErr err = PtrToHand(gone.data(), &doomed, Size(gone.size() * sizeof(spot)))) return err;
    // The list only shrinks, so keeping the rest cannot fail.
    if (!kept.empty()) std::memcpy(deref(list), kept.data(), kept.size() * sizeof(spot));
    SetHandleSize(list, Size(kept.size() * sizeof(spot)));
    // The form without a mode frees the temporary list along with the parts and their nested
    // lists.
    return dumpspot(doomed);
}
