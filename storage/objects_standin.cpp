// Stand-in: the object model replaces this table.
#include "storage/objects_standin.h"

#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/hier.h"
#include "shell/mainglobals.h"
#include "storage/records.h"
#include "storage/star.h"

#include <cstring>

namespace {

starfile* project = nullptr;
starfile* shared = nullptr;

Handle textcopy(const char* text) {
    Handle h;
    if (ptrtonewh(text, SInt32(std::strlen(text)), &h)) return Handle();
    return h;
}

template <class Record> Handle newrecord(UInt16 kind) {
    Handle h = NewHandleClear(sizeof(Record));
    if (h) std::memcpy(deref(h), &kind, sizeof kind);
    return h;
}

starfile* newproject(const char* name, const char* path) {
    auto* p = new starfile{};
    p->name[0] = UInt8(std::strlen(name));
    std::memcpy(p->name + 1, name, p->name[0]);
    p->path = path;
    p->namehandle = textcopy(name);
    p->pathhandle = textcopy(path);
    return p;
}

void disposeproject(starfile*& p) {
    if (!p) return;
    if (p->namehandle) DisposeHandle(p->namehandle);
    if (p->pathhandle) DisposeHandle(p->pathhandle);
    delete p;
    p = nullptr;
}

// The record's script slot, read and written through a copy of the record.
template <class Record> void setrecordscript(Handle record, const char* text) {
    if (!deref(record)) return;
    Record r = loadrec<Record>(deref(record));
    if (Handle old = r.script) DisposeHandle(old);
    r.script = textcopy(text);
    storerec(deref(record), r);
}

template <class Record> void disposerecord(Handle record) {
    if (!deref(record)) return;
    Record r = loadrec<Record>(deref(record));
    if (Handle script = r.script) DisposeHandle(script);
    DisposeHandle(record);
}

void disposeparts(Handle list) {
    for (Size i = 0; i < entrycount<spot>(list); ++i)
        if (Handle script = loadentry<spot>(list, i).script) DisposeHandle(script);
    if (list) DisposeHandle(list);
}

} // namespace

namespace standinworld {

void clear() {
    if (mainglobals.windlist && mainglobals.windcount > 0) {
        windloc w = derefas<windloc>(mainglobals.windlist)[0];
        disposerecord<headrec>(w.head);
        disposerecord<windrec>(w.wind);
        disposerecord<cardrec>(w.card);
        disposerecord<backrec>(w.back);
        disposeparts(w.cardspots);
        disposeparts(w.backspots);
    }
    if (mainglobals.windlist) DisposeHandle(mainglobals.windlist);
    mainglobals.windlist = Handle();
    mainglobals.windcount = 0;
    disposerecord<headrec>(mainglobals.sharehead);
    mainglobals.sharehead = Handle();
    mainglobals.shareproj = nullptr;
    disposeproject(project);
    disposeproject(shared);
}

void reset() {
    clear();
    project = newproject("Test", "/test/Test.vl45");
    windloc w{};
    w.proj = project;
    w.head = newrecord<headrec>(kindhead);
    w.windid = 1;
    w.windidnum = 1;
    w.wind = newrecord<windrec>(kindwind);
    w.cardpos = 1;
    w.cardid = 2051;
    w.card = newrecord<cardrec>(kindcard);
    w.cardspots = NewHandle(0);
    w.backid = 2050;
    w.back = newrecord<backrec>(kindback);
    w.backspots = NewHandle(0);
    w.window = 1;
    w.cardstamp = ++mainglobals.usestamp;
    w.windstamp = w.cardstamp;
    w.tool = 100;
    PtrToHand(&w, &mainglobals.windlist, sizeof w);
    mainglobals.windcount = 1;
    mainglobals.curwind = w;
}

void setscript(SInt32 kind, const char* text) {
    // The world has one object of each kind: every cached script of the kind
    // is that object's, and it has changed.
    for (SInt16 i = mainglobals.hiercount - 1; i >= 0; --i)
        if (hier* h = hierentry(i); h && h->kind == kind) {
            Handle name = h->name;
            markhier(kind, name);
        }
    const windloc& w = mainglobals.curwind;
    switch (kind) {
    case hiercard: setrecordscript<cardrec>(w.card, text); break;
    case hierback: setrecordscript<backrec>(w.back, text); break;
    case hierwind: setrecordscript<windrec>(w.wind, text); break;
    case hierproj: setrecordscript<headrec>(w.head, text); break;
    case hiershare:
        if (!mainglobals.shareproj) {
            shared = newproject("Home", "/test/Home.vl45");
            mainglobals.shareproj = shared;
            mainglobals.sharehead = newrecord<headrec>(kindhead);
        }
        setrecordscript<headrec>(mainglobals.sharehead, text);
        break;
    default: break;
    }
}

SInt16 addpart(bool background, SInt16 cls, const char* script) {
    Handle list = background ? mainglobals.curwind.backspots : mainglobals.curwind.cardspots;
    const SInt16 index = SInt16(entrycount<spot>(list));
    spot s{};
    s.cls = UInt16(cls);
    s.style = UInt16(cls == 0 ? 100 : cls == 1 ? 200 : 300);
    s.id = UInt32(index + 1);
    s.script = textcopy(script);
    PtrAndHand(&s, list, sizeof s);
    return index;
}

Handle cardparts() { return mainglobals.curwind.cardspots; }
Handle backparts() { return mainglobals.curwind.backspots; }
WindowRef window() { return mainglobals.curwind.window; }

} // namespace standinworld
