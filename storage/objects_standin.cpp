// Stand-in: test worlds built as real project files through the record cache replace this file.
#include "storage/objects_standin.h"

#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/hier.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/partlists.h"
#include "storage/recfields.h"
#include "storage/star.h"

#include <cstring>

namespace {

// Both pointers own their starfile. The window entry's proj and mainglobals.shareproj only alias
// them, so disposeproject() is the one place that deletes.
starfile* project = nullptr;
starfile* shared = nullptr;

// The copy leaves out the terminating zero, since a handle carries its own size. Failure gives a
// null handle.
Handle textcopy(const char* text) {
    Handle h;
    if (ptrtonewh(text, SInt32(std::strlen(text)), &h)) return Handle();
    return h;
}

// Value-initialising T leaves each handle slot null and each count zero, so only the kind has to
// be set. T must be the layout that belongs to kind, because later readers choose the layout from
// the kind.
template <class T> Handle newrecord(UInt16 kind) {
    T fixed{};
    fixed.kind = kind;
    Handle h;
    if (PtrToHand(&fixed, &h, sizeof fixed) != noErr) return Handle();
    return h;
}

// Any kind but kindcard gets the background layout. The part list starts as an empty handle rather
// than a null one, so addpart() has something to append to.
Handle newpartrecord(UInt16 kind) {
    Handle h = kind == kindcard ? newrecord<cardrec>(kind) : newrecord<backrec>(kind);
    if (kind == kindcard) {
        cardrec c = loadrec<cardrec>(deref(h));
        c.spots = NewHandle(0);
        storerec(deref(h), c);
    } else {
        backrec b = loadrec<backrec>(deref(h));
        b.spots = NewHandle(0);
        storerec(deref(h), b);
    }
    return h;
}

// Answers the record's own list handle, not a copy: the window entry and the record then share one
// list, and parts added through either show in both.
Handle partsof(Handle record) {
    if (recordkind(record) == kindcard) return loadrec<cardrec>(deref(record)).spots;
    return loadrec<backrec>(deref(record)).spots;
}

// The name is stored as a Pascal string, length byte first: "Test" becomes 4 followed by its four
// letters. The length must therefore fit in one byte.
starfile* newproject(const char* name, const char* path) {
    auto* sf = new starfile{};
    sf->name[0] = UInt8(std::strlen(name));
    std::memcpy(sf->name + 1, name, sf->name[0]);
    sf->path = path;
    sf->namehandle = textcopy(name);
    sf->pathhandle = textcopy(path);
    return sf;
}

// Taking the pointer by reference lets it be nulled here, which makes a second call harmless.
void disposeproject(starfile*& sf) {
    if (!sf) return;
    DisposeHandle(sf->namehandle);
    DisposeHandle(sf->pathhandle);
    delete sf;
    sf = nullptr;
}

// Replaces the script slot of a record of any kind that has one.
void replacescript(Handle record, const char* text) {
    UInt8* p = deref(record);
    if (!p) return;
    // The script slot lies at a different place in each layout, so the lambda is instantiated once
    // per record type. It changes a copy of the fixed part and writes that back whole.
    auto swap = [&](auto fixed) {
        if (fixed.script) DisposeHandle(fixed.script);
        fixed.script = textcopy(text);
        storerec(p, fixed);
    };
    switch (recordkind(record)) {
    case kindhead: swap(loadrec<headrec>(p)); break;
    case kindwind: swap(loadrec<windrec>(p)); break;
    case kindcard: swap(loadrec<cardrec>(p)); break;
    case kindback: swap(loadrec<backrec>(p)); break;
    default: break;
    }
}

} // namespace

namespace standinworld {

// The window entry is copied out before its list is disposed of, as it holds the only handles used
// here to reach the records. Entry 0 is enough because reset() makes just one.
void clear() {
    if (mainglobals.windlist && mainglobals.windcount > 0) {
        windloc w = derefas<windloc>(mainglobals.windlist)[0];
        for (Handle r : {w.head, w.wind, w.card, w.back}) (void)dump(r);  // the test world's records go as far as they can
    }
    if (mainglobals.windlist) DisposeHandle(mainglobals.windlist);
    mainglobals.windlist = Handle();
    mainglobals.windcount = 0;
    (void)dump(mainglobals.sharehead);  // the test world's records go as far as they can
    mainglobals.sharehead = Handle();
    mainglobals.shareproj = nullptr;
    disposeproject(project);
    disposeproject(shared);
}

void reset() {
    clear();
    project = newproject("Test", "/test/Test.vl45");
    // This entry is stored twice, in the window list and as curwind. Both copies hold the same
    // handles, so a change made to a record through curwind is also seen through the list.
    windloc w{};
    w.proj = project;
    w.head = newrecord<headrec>(kindhead);
    w.windid = 1;
    w.windidnum = 1;
    w.wind = newrecord<windrec>(kindwind);
    w.cardpos = 1;
    w.cardid = 2051;
    w.card = newpartrecord(kindcard);
    w.cardspots = partsof(w.card);
    w.backid = 2050;
    w.back = newpartrecord(kindback);
    w.backspots = partsof(w.back);
    w.window = WindowRef(1);
    // Card and window share one new stamp, so a world built later gets a different stamp from this
    // one.
    w.cardstamp = ++mainglobals.usestamp;
    w.windstamp = w.cardstamp;
    w.tool = 100;
    if (mainglobals.windlist) DisposeHandle(mainglobals.windlist);
    (void)PtrToHand(&w, &mainglobals.windlist, sizeof w);  // the test world's list
    mainglobals.windcount = 1;
    mainglobals.curwind = w;
    mainglobals.shareproj = nullptr;
    mainglobals.sharehead = Handle();
}

// Needs reset() first, since the records are found through curwind. An unknown kind changes
// nothing.
void setscript(SInt32 kind, const char* text) {
    Handle record;
    windloc& w = mainglobals.curwind;
    switch (kind) {
    case hiercard: record = w.card; break;
    case hierback: record = w.back; break;
    case hierwind: record = w.wind; break;
    case hierproj: record = w.head; break;
    case hiershare:
        // The shared project is made once and then reused until clear() nulls shareproj.
        if (!mainglobals.shareproj) {
            shared = newproject("Home", "/test/Home.vl45");
            mainglobals.shareproj = shared;
            mainglobals.sharehead = newrecord<headrec>(kindhead);
        }
        record = mainglobals.sharehead;
        break;
    default: return;
    }
    replacescript(record, text);
    // The world has one object of each kind: every cached script of the kind
    // is that object's, and it has changed.
    for (SInt16 i = SInt16(mainglobals.hiercount - 1); i >= 0; --i)
        if (hier* h = hierentry(i); h && h->kind == kind) markhier(kind, h->name);
}

// The index is the count before appending, and the ID is one more: the first part has index 0 and
// ID 1.
SInt16 addpart(bool background, SInt16 cls, const char* script) {
    Handle list = background ? mainglobals.curwind.backspots : mainglobals.curwind.cardspots;
    SInt16 index = SInt16(spotcount(list));
    spot s{};
    // The defaults go in first so that the assignments below override them.
    defaultspot(&s);
    s.style = cls == 1 ? 201 : cls == 2 ? 300 : 100;
    s.cls = UInt16(cls);
    s.id = UInt32(index + 1);
    // The entry is appended as plain bytes, so the script handle passes to the list and must not
    // be disposed of here.
    s.script = textcopy(script);
    (void)PtrAndHand(&s, list, sizeof s);  // the test world's list
    return index;
}

// These are the live lists, not copies, and they last only until the next clear() or reset().
Handle cardparts() { return mainglobals.curwind.cardspots; }
Handle backparts() { return mainglobals.curwind.backspots; }
WindowRef window() { return mainglobals.curwind.window; }

} // namespace standinworld
