#include "storage/packing.h"

#include "foundation/callbacks.h"
#include "foundation/namekey.h"
#include "storage/dupe.h"
#include "storage/layout.h"
#include "storage/packdetail.h"
#include "storage/partlists.h"
#include "storage/records.h"

#include <algorithm>

using namespace packdetail;
using storagelayout::blob;

namespace {

bool knownkind(UInt16 kind) { return kind <= kindback; }

UInt16 kindof(Handle record) {
    const UInt8* p = deref(record);
    return p && GetHandleSize(record) >= 2 ? loadrec<UInt16>(p) : UInt16(0xFFFF);
}

Handle slotat(const UInt8* fixed, UInt8 offset) { return loadrec<Handle>(fixed + offset); }

// Drop bit of each owner asked before its user properties are kept.
UInt32 dropbit(UInt16 kind) {
    switch (kind) {
    case kindhead: return 1;
    case kindwind: return 2;
    case kindback: return 4;
    case kindcard: return 8;
    case kindmenu: return 32;
    default: return 0;
    }
}

// Bytes of the directory list behind a fixed part.
Size directorybytes(const UInt8* record, UInt16 kind) {
    return kind == kindwind ? 6 * Size(loadrec<windrec>(record).pagecount) : 0;
}

// The stored form of an in-memory record of kind 0, 4-8.
OSErr writerecord(output& out, Handle record, UInt16 kind, bool packing) {
    const auto& layout = storagelayout::layoutof(kind);
    Size fixed = layout.fixedsize;
    Size size = GetHandleSize(record);
    if (size < fixed) return damaged(errrecord);
    Size directory = directorybytes(deref(record), kind);
    if (fixed + directory > size) return damaged(errrecord);
    UInt8 stored[sizeof(windrec)];
    std::memcpy(stored, deref(record), size_t(fixed));
    for (const auto& st : layout.steps) {
        bool present = st.always || slotat(stored, st.slot);
        storerec(stored + st.slot, present ? storedslot : UInt32(0));
    }
    if (OSErr err = out.bytes(stored, fixed)) return err;
    if (OSErr err = out.bytes(deref(record) + fixed, directory)) return err;
    for (const auto& st : layout.steps) {
        Handle h = slotat(deref(record), st.slot);
        if (!st.always && !h) continue;
        OSErr err = noErr;
        switch (st.what) {
        case blob::uprops: err = out.wrapped([&] { return writeprops(out, h); }); break;
        case blob::alts: err = out.wrapped([&] { return writealts(out, h, packing); }); break;
        case blob::spots: err = out.wrapped([&] { return writespots(out, h, packing, 0); }); break;
        case blob::items: err = out.wrapped([&] { return writeitems(out, h, packing); }); break;
        default: err = out.blob(h); break;
        }
        if (err) return err;
    }
    return noErr;
}

// A background stores empty fields: their texts live in each card.
void emptybackgroundfields(Handle record) {
    Handle list = loadrec<backrec>(deref(record)).spots;
    for (Size i = 0, n = entrycount<spot>(list); i < n; ++i) {
        spot s = loadentry<spot>(list, i);
        if (s.cls != 2) continue;
        if (s.contents) SetHandleSize(s.contents, 0);
        dumpalt(s.alts);
        s.alts = {};
        storeentry(list, i, s);
    }
}

// Reads the blob of one slot and turns a sub-list into its memory form.
// done tells whether a list was turned (so that cleanup frees its entries).
OSErr readslot(const UInt8* base, Size size, Size& o, const storagelayout::step& st, UInt16 kind, Handle* out,
               bool& done) {
    done = false;
    if (st.what == blob::spots || st.what == blob::uprops) {
        // Only a list's entries are copied out: the blobs behind them are
        // read straight from the record's bytes. A list that is not all
        // there is absent, as any blob is (readblob).
        *out = {};
        if (size - o < 4) return noErr;
        const UInt32 length = loadrec<UInt32>(base + o);
        if (length > UInt32(size - o - 4)) return noErr;
        const UInt8* list = base + o + 4;
        o += 4 + Size(length) + Size(length & 1);
        if (st.what == blob::spots) {
            if (OSErr err = readspotsfrom(list, Size(length), out, 0)) return err;
        } else if (!theyMustDie(dropbit(kind))) {
            if (OSErr err = readpropsfrom(list, Size(length), out)) return err;
        }
        done = true;
        return noErr;
    }
    if (OSErr err = readblob(base, size, o, out)) return err;
    switch (st.what) {
    case blob::alts:
        if (OSErr err = readalts(*out)) return err;
        break;
    case blob::items:
        if (OSErr err = readitems(*out)) return err;
        break;
    default: break;
    }
    done = true;
    return noErr;
}

} // namespace

OSErr pack(Handle record) {
    if (!record) return noErr;
    UInt16 kind = kindof(record);
    if (!knownkind(kind)) return damaged(errrecord);
    if (kind == kindlib || kind == kindpage || kind == kindrack) return noErr;
    if (kind == kindback && GetHandleSize(record) >= Size(sizeof(backrec))) emptybackgroundfields(record);
    output out{NewHandle(GetHandleSize(record) + slack), 0, 0};
    if (!out.h) return MemError();
    out.c = GetHandleSize(out.h);
    HandleGuard guard(out.h);
    if (OSErr err = writerecord(out, record, kind, true)) return err;
    // Keep the fixed part (and its slots) until the stored form replaces it.
    UInt8 fixed[sizeof(windrec)];
    std::memcpy(fixed, deref(record), storagelayout::layoutof(kind).fixedsize);
    SetHandleSize(record, out.o);
    if (OSErr err = MemError()) return err;
    (void)freeslots(fixed, kind);  // the slots are freed as far as they can be
    std::memcpy(deref(record), deref(out.h), size_t(out.o));
    return noErr;
}

OSErr fast(Handle record, Handle destination) {
    if (!record || !destination) return noErr;
    UInt16 kind = kindof(record);
    if (!knownkind(kind)) return damaged(errrecord);
    output out{destination, 0, GetHandleSize(destination)};
    OSErr err;
    if (kind == kindlib || kind == kindpage || kind == kindrack)
        err = out.bytes(deref(record), GetHandleSize(record));
    else
        err = writerecord(out, record, kind, false);
    if (err) return err;
    SetHandleSize(destination, out.o);
    return MemError();
}

OSErr unpack(Handle record) { return unpackat(record, 0); }

OSErr unpackat(Handle record, Size start) {
    if (!record) return noErr;
    Size whole;
    UInt8* block = derefsize(record, &whole);
    if (!block || start < 0 || whole - start < 2) return damaged(errrecord);
    const UInt8* base = block + start;
    Size size = whole - start;
    UInt16 kind = loadrec<UInt16>(base);
    if (!knownkind(kind)) return damaged(errrecord);
    if (kind == kindlib || kind == kindpage || kind == kindrack) {
        if (start > 0) {
            std::memmove(block, base, size_t(size));
            SetHandleSize(record, size);
        }
        return noErr;
    }
    const auto& layout = storagelayout::layoutof(kind);
    Size fixed = layout.fixedsize;
    if (size < fixed) return damaged(errrecord);
    Size directory = directorybytes(base, kind);
    if (fixed + directory > size) return damaged(errrecord);

    // Slots are filled in a copy of the fixed part; a slot whose blob is not
    // read stays 0, so the copy never holds a stored slot value.
    UInt8 built[sizeof(windrec)];
    std::memcpy(built, base, size_t(fixed));
    for (const auto& st : layout.steps) storerec(built + st.slot, UInt32(0));
    Size o = fixed + directory;
    for (const auto& st : layout.steps) {
        if (!st.always && !slotat(base, st.slot)) continue;
        Handle h;
        bool done;
        if (OSErr err = readslot(base, size, o, st, kind, &h, done)) {
            // A list that failed to turn is still bytes: it owns nothing.
            DisposeHandle(h);
            (void)freeslots(built, kind);  // the slots are freed as far as they can be
            return err;
        }
        storerec(built + st.slot, h);
    }
    // The blobs are copied out: the fixed part and the directory list take
    // the handle's start.
    block = deref(record);
    if (start > 0 && directory > 0) std::memmove(block + fixed, block + start + fixed, size_t(directory));
    std::memcpy(block, built, size_t(fixed));
    SetHandleSize(record, fixed + directory);
    return noErr;
}

UInt32 getsize(Handle record) {
    if (!record) return 0;
    UInt16 kind = kindof(record);
    if (!knownkind(kind)) return 0;
    UInt32 total = UInt32(GetHandleSize(record));
    if (kind == kindlib || kind == kindpage || kind == kindrack) return total;
    const auto& layout = storagelayout::layoutof(kind);
    if (GetHandleSize(record) < layout.fixedsize) return total;
    for (const auto& st : layout.steps) {
        Handle h = slotat(deref(record), st.slot);
        if (!h) continue;
        switch (st.what) {
        case blob::uprops: total += sizeprop(h); break;
        case blob::alts: total += sizealt(h); break;
        case blob::spots: total += sizespot(h, sizeall); break;
        case blob::items: {
            total += UInt32(GetHandleSize(h));
            for (Size i = 0, n = entrycount<itemrec>(h); i < n; ++i) {
                itemrec e = loadentry<itemrec>(h, i);
                for (Handle part : {e.name, e.script, e.blob26, e.blob34, e.blob38}) total += UInt32(GetHandleSize(part));
                total += sizeprop(e.uprops);
            }
            break;
        }
        default: total += UInt32(GetHandleSize(h)); break;
        }
    }
    return total;
}

// --- blob primitives ------------------------------------------------------

OSErr packobj(Handle record, Size* offset, Size* capacity, Handle data) {
    if (!data) return noErr;
    output out{record, *offset, *capacity};
    OSErr err = out.blob(data);
    *offset = out.o;
    *capacity = out.c;
    DisposeHandle(data);
    return err;
}

OSErr unpackobj(Handle record, Size* offset, Handle* out) {
    *out = {};
    if (!record) return noErr;
    return readblob(deref(record), GetHandleSize(record), *offset, out);
}

OSErr fastone(Handle destination, Size* offset, Size* capacity, Handle source) {
    output out{destination, *offset, *capacity};
    OSErr err = out.bytes(deref(source), GetHandleSize(source));
    *offset = out.o;
    *capacity = out.c;
    return err;
}

OSErr fastobj(Handle destination, Size* offset, Size* capacity, Handle data) {
    if (!data) return noErr;
    output out{destination, *offset, *capacity};
    OSErr err = out.blob(data);
    *offset = out.o;
    *capacity = out.c;
    return err;
}

void putail(Handle h, const void* bytes, Size count) { (void)PtrAndHand(bytes, h, count); }  // short of memory the tail is missing: callers do not check yet

void getail(Handle h, void* buffer, Size count) {
    Size size = GetHandleSize(h);
    if (count <= 0) return;
    if (!deref(h) || count > size) {
        std::memset(buffer, 0, size_t(count));
        return;
    }
    std::memcpy(buffer, deref(h) + size - count, size_t(count));
    SetHandleSize(h, size - count);
}

void buildhash(void* mask, Handle list) {
    for (Size i = 0, n = entrycount<spot>(list); i < n; ++i) {
        spot s = loadentry<spot>(list, i);
        Size size = GetHandleSize(s.contents);
        if (s.cls != 2 || !s.contents || size < 16) continue;
        const UInt8* text = deref(s.contents);
        Size runs = loadrec<UInt16>(text);
        Size start = 2 + 20 * runs;
        if (start + 14 > size) continue;
        hash(mask, text + start, size - start - 14);
    }
}

OSErr checkpassword() { return noErr; }
