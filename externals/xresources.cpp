// The resource requests of external code: the current project's resources
// read, added, replaced, renumbered, renamed and deleted, written through at
// once. Changing an external's own resource keeps the project's list of
// externals in step.
#include "externals/xresources.h"

#include "externals/xcall.h"
#include "externals/xlookup.h"
#include "externals/xmodules.h"
#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/recfields.h"
#include "storage/records.h"
#include "storage/resbyteorder.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt32 resourceindex = 3;
constexpr UInt32 diskestimate = 30000;

// The record of request 5011, valid until the next such request.
#pragma pack(push, 1)
struct resourceinfo {
    // Packed to single bytes, so the layout is fixed: four 4-byte fields at offsets 0, 4, 8 and
    // 12, then the name with its length byte at offset 16.
    UInt32 type;
    UInt32 size;
    UInt32 id;
    UInt32 index;
    Str255 name;
};
#pragma pack(pop)
// Static because resourceinfoat hands out its address: the caller reads it after the request has
// returned, and the next successful request overwrites it.
resourceinfo theinfo;

ConstStringPtr pstr(VLWord w) {
    // A null argument word reads as a name of length 0, so callers can use the length byte without
    // testing the pointer.
    static const UInt8 empty[1] = {0};
    const auto* p = reinterpret_cast<ConstStringPtr>(w);
    return p ? p : empty;
}

starfile* current() { return mainglobals.curwind.proj; }

// The resource's record parts; false when it is none.
bool parts(Handle record, xresrec* out) {
    // The size is tested before the copy, since loadrec would otherwise read past the end of a
    // short record.
    if (!record || recordkind(record) != kindxres || GetHandleSize(record) < Size(sizeof(xresrec))) return false;
    *out = loadrec<xresrec>(derefread(record));
    // The caller gets a copy of the parts: a changed field reaches the record only through
    // storerec, while the name and data handles in it are still the record's own.
    return true;
}

void nameof(const xresrec& x, StringPtr out) {
    // The length must fit in one byte, so a text of 300 bytes is cut to 255; a missing name gives
    // length 0.
    const Size n = x.name ? std::min<Size>(GetHandleSize(x.name), 255) : 0;
    out[0] = UInt8(n);
    if (n) std::memcpy(out + 1, derefread(x.name), std::size_t(n));
}

// Position of the resource named by in1 (a name, or an ID when byid).
SInt32 locate(starfile* sf, Handle index, OSType type, VLWord which, bool byid) {
    return byid ? idtoindex(sf, index, type, UInt32(which)) : nametoindex(sf, index, type, pstr(which));
}

// Removes the first listed external of the kind named name (queued for
// unloading when loaded).
void unlist(starfile* sf, UInt8 kind, ConstStr255Param name) {
    xlist* list = xlistof(sf);
    if (!list) return;
    UInt32 key = 0;
    getkey(name, &key);
    for (auto it = list->entries.begin(); it != list->entries.end(); ++it) {
        // The key is a quick first test only. An entry that passes it still has its record read
        // and its full name compared, so a different name with an equal key is not removed.
        if (it->kind != kind || it->key != key) continue;
        RecordRef r;
        xresrec x;
        Str255 n;
        if (r.take(sf, SInt32(it->record)) != noErr || !parts(r.get(), &x)) continue;
        nameof(x, n);
        if (!myequalstring(n, name)) continue;
        if (it->code) (void)condemnaway(*it);  // unqueued, it stays loaded until the project closes
        // Erasing invalidates the iterator, which is why the function returns right after and
        // removes one entry at most.
        list->entries.erase(it);
        --loadedexternals;
        return;
    }
}

// One request's hold on the current project's resource index and on the
// entry it found there; what it took is given back on every path.
struct indexhold {
    starfile* sf = nullptr;
    RecordRef index;
    // Stays -1 until at() is called, then holds the position that putbook and deletebook are given
    // later.
    SInt32 n = -1;
    book entry{};

    // Takes the current project's index; a change is refused in a locked project.
    bool open(bool changing) {
        sf = current();
        // The tests run in this order so that the index is not taken at all without a project, or
        // for a change to a locked one.
        return sf && !(changing && islocked(sf)) && index.take(sf, resourceindex) == noErr;
    }
    // The entry at the position (none below 0).
    bool at(SInt32 position) {
        n = position;
        // A failed search arrives here as a negative position and is refused before getbook is
        // asked, so find() needs no test of its own.
        return n >= 0 && getbook(sf, index.get(), n, &entry) == 0;
    }
    // The entry of the resource of the type named by which (an ID when byid).
    bool find(OSType type, VLWord which, bool byid) { return at(locate(sf, index.get(), type, which, byid)); }
    // The entry's record, taken into r, and its parts.
    bool record(RecordRef& r, xresrec* x) { return r.take(sf, SInt32(entry.record)) == noErr && parts(r.get(), x); }
    // Gives the index back (marked changed when it changed) and writes the
    // project through; false when the index could not be given back.
    bool writethrough(bool changed) {
        // The change is marked before the index is given back, and both come before the flush.
        // With changed false only the release counts.
        if ((changed && index.changed() != noErr) || index.release() != noErr) return false;
        (void)flushvir(sf);  // met again at the next save
        return true;
    }
};

void addstarx(VLXCmdBlock* b) {
    b->result = xresultfailed;
    starfile* sf = current();
    const OSType type = OSType(b->inargs[0]);
    const Handle data{UInt32(b->inargs[2])};
    if (!data || !IsValidHandle(data)) return;
    // An ID of 0 means the addition failed, and the block keeps its failed result.
    const UInt32 id = addres(type, pstr(b->inargs[1]), data, sf);
    if (!id) return;
    b->outargs[0] = VLWord(id);
    // The resource is in the project from here on, so a type that is not an external, or a project
    // without a list, ends with success.
    b->result = xresultdone;
    const UInt8 kind = xkindoftype(type);
    xlist* list = xlistof(sf);
    if (!kind || !list) return;
    // The new resource is not listed yet, so only an older entry of the same name can match here.
    unlist(sf, kind, pstr(b->inargs[1]));
    indexhold added;
    // The index is taken only after addres has changed it, and the new resource is looked up by
    // its ID to learn its record and name key.
    if (!added.open(false) || !added.at(idtoindex(sf, added.index.get(), type, id))) {
        b->result = xresultfailed;
        return;
    }
    xentry e;
    e.kind = kind;
    e.klass = kind == xkindcommand ? xclasscommand : xclassfunction;
    e.key = added.entry.namekey;
    e.record = added.entry.record;
    e.project = sf;
    list->entries.push_back(e);
    ++loadedexternals;
}

void getstarx(VLXCmdBlock* b, bool byid) {
    b->result = xresultfailed;
    indexhold hold;
    const OSType type = OSType(b->inargs[0]);
    RecordRef r;
    xresrec x;
    if (!hold.open(false) || !hold.find(type, b->inargs[1], byid) || !hold.record(r, &x)) return;
    const Size size = x.data ? GetHandleSize(x.data) : 0;
    // Widened to 64 bits before tripling: a size of 1,000,000,000 gives 3,000,000,000, more than a
    // signed 32-bit number holds.
    if (nomemory(std::int64_t(size) * 3)) return;
    Handle copy;
    // A resource without data yields an empty handle, not a failure.
    if (x.data ? handtonewh(x.data, &copy) : ptrtonewh(nullptr, 0, &copy)) return;
    // Converted in the copy, so the data held by the project's record keeps its stored form.
    endianswapimportedxres(copy, type, 0);
    b->outargs[0] = VLWord(copy.id);
    b->result = xresultdone;
}

void delstarx(VLXCmdBlock* b, bool byid) {
    b->result = xresultfailed;
    indexhold hold;
    const OSType type = OSType(b->inargs[0]);
    if (!hold.open(true) || !hold.find(type, b->inargs[1], byid)) return;
    starfile* sf = hold.sf;
    if (const UInt8 kind = xkindoftype(type)) {
        Str255 name;
        // By ID, the name has to come from the record, and it must be read while the record still
        // exists.
        if (byid) {
            RecordRef r;
            xresrec x;
            if (!hold.record(r, &x)) return;
            nameof(x, name);
        } else {
            // The length byte goes along with the text: a name of 3 characters copies 4 bytes.
            std::memcpy(name, pstr(b->inargs[1]), std::size_t(pstr(b->inargs[1])[0]) + 1);
        }
        // Done before the deletion, because unlist reads the listed record to compare names.
        unlist(sf, kind, name);
    }
    if (deletevir(sf, SInt32(hold.entry.record)) != noErr) return;
    if (deletebook(sf, hold.index.get(), hold.n) != 0) return;
    // Loaded after deletebook, so storing it back does not restore an older header. The count
    // stops at 0.
    librec l = loadrec<librec>(derefread(hold.index.get()));
    if (l.count) --l.count;
    storerec(deref(hold.index.get()), l);
    if (hold.writethrough(true)) b->result = xresultdone;
}

void altstarx(VLXCmdBlock* b, bool byid) {
    b->result = xresultfailed;
    starfile* sf = current();
    const Handle data{UInt32(b->inargs[2])};
    if (!sf || islocked(sf) || !data || !IsValidHandle(data)) return;
    const Size size = GetHandleSize(data);
    UInt32 estimate = 0;
    if (totalstar(sf, 20, &estimate) != noErr) estimate = 0;
    // The data, the project's estimate and a fixed margin must all fit: 10,000 bytes of data and
    // an estimate of 5,000 ask for 45,000. An estimate that cannot be made counts as 0.
    if (nodiskspace(sf, UInt32(size) + estimate + diskestimate)) return;
    indexhold hold;
    const OSType type = OSType(b->inargs[0]);
    RecordRef r;
    xresrec x;
    if (!hold.open(true) || !hold.find(type, b->inargs[1], byid) || !hold.record(r, &x) || !x.data) return;
    if (nomemory((std::int64_t(size) + GetHandleSize(x.data)) * 3)) return;
    // The new bytes go into the handle the record already refers to, so the record's parts need no
    // storing. The conversion that follows leaves the caller's handle alone.
    if (handtohand(data, x.data)) return;
    endianswapimportedxres(x.data, type, 1);
    if (r.changed() != noErr || r.release() != noErr) return;
    // Only the record changed; the index entry is the same, so the index is not marked.
    if (hold.writethrough(false)) b->result = xresultdone;
}

void setstarid(VLXCmdBlock* b) {
    b->result = xresultfailed;
    indexhold hold;
    if (!hold.open(true)) return;
    starfile* sf = hold.sf;
    Handle index = hold.index.get();
    const OSType type = OSType(b->inargs[0]);
    const UInt32 from = UInt32(b->inargs[1]), to = UInt32(b->inargs[2]);
    // An ID already used by this type is refused, which also covers renumbering a resource to its
    // own ID.
    if (idtoindex(sf, index, type, to) >= 0) return;
    if (!hold.at(idtoindex(sf, index, type, from))) return;
    hold.entry.id = to;
    if (putbook(sf, index, hold.n, hold.entry) != 0) return;
    librec l = loadrec<librec>(derefread(index));
    // Keeps nextid above the ID just given: with nextid at 200, a new ID of 500 moves it to 501,
    // while 50 leaves it alone.
    if (to >= l.nextid) {
        l.nextid = to + 1;
        storerec(deref(index), l);
    }
    if (hold.writethrough(true)) b->result = xresultdone;
}

void setstarname(VLXCmdBlock* b) {
    b->result = xresultfailed;
    indexhold hold;
    const OSType type = OSType(b->inargs[0]);
    RecordRef r;
    xresrec x;
    if (!hold.open(true) || !hold.find(type, b->inargs[1], true) || !hold.record(r, &x)) return;
    if (nomemory(std::int64_t(x.data ? GetHandleSize(x.data) : 0) * 3)) return;
    ConstStringPtr name = pstr(b->inargs[2]);
    Handle text = x.name;
    // A resource without a name gets a new text handle, which must be stored in the record; an
    // existing text is replaced in place from 0 to its full size.
    if (!text) {
        if (ptrtonewh(name + 1, name[0], &text)) return;
        x.name = text;
        storerec(deref(r.get()), x);
    } else if (doinsert(name + 1, name[0], text, 0, SInt32(GetHandleSize(text)))) {
        return;
    }
    // The key in the index entry must follow the name, and so must the key of a listed external
    // below, since unlist compares keys first.
    getkey(name, &hold.entry.namekey);
    if (putbook(hold.sf, hold.index.get(), hold.n, hold.entry) != 0) return;
    if (xkindoftype(type))
        if (xlist* list = xlistof(hold.sf))
            for (xentry& e : list->entries)
                if (e.record == hold.entry.record) e.key = hold.entry.namekey;
    if (r.changed() != noErr || r.release() != noErr) return;
    if (hold.writethrough(true)) b->result = xresultdone;
}

void countresources(VLXCmdBlock* b) {
    indexhold hold;
    if (!hold.open(false)) {
        b->result = xresultfailed;
        return;
    }
    // Read from the index header, which delstarx keeps up to date, so no entries are scanned.
    b->outargs[0] = VLWord(loadrec<librec>(derefread(hold.index.get())).count);
}

void resourceinfoat(VLXCmdBlock* b) {
    b->result = xresultfailed;
    indexhold hold;
    if (!hold.open(false)) return;
    const OSType type = OSType(b->inargs[1]);
    // Starts at the given position, at least 1, and stops at the first match. If 4 and 5 are of
    // other types and 6 matches, a request from 4 reports index 6, and asking from 7 continues.
    // Running off the end leaves the failed result.
    for (SInt32 n = std::max<SInt32>(1, SInt32(b->inargs[0])); hold.at(n); ++n) {
        // Type 0 accepts every entry.
        if (type && hold.entry.type != type) continue;
        RecordRef r;
        xresrec x;
        if (!hold.record(r, &x)) return;
        theinfo.type = hold.entry.type;
        theinfo.size = x.data ? UInt32(GetHandleSize(x.data)) : 0;
        theinfo.id = hold.entry.id;
        theinfo.index = UInt32(n);
        nameof(x, theinfo.name);
        b->outargs[0] = VLWord(&theinfo);
        b->result = xresultdone;
        return;
    }
}

} // namespace

bool xresourcerequest(VLXCmdBlock* b) {
    switch (b->request) {
    case xreqaddresource: addstarx(b); return true;
    case xreqgetresourcebyname: getstarx(b, false); return true;
    case xreqgetresourcebyid: getstarx(b, true); return true;
    case xreqdeleteresourcebyname: delstarx(b, false); return true;
    case xreqdeleteresourcebyid: delstarx(b, true); return true;
    case xreqreplaceresourcebyname: altstarx(b, false); return true;
    case xreqreplaceresourcebyid: altstarx(b, true); return true;
    case xreqcountresources: countresources(b); return true;
    case xreqresourceinfo: resourceinfoat(b); return true;
    case xreqsetresourceid: setstarid(b); return true;
    case xreqsetresourcename: setstarname(b); return true;
    default: return false;
    }
}
