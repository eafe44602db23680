// Stand-in: the project container, the stored record kinds and their part lists replace this file.
#include "storage/objects_standin.h"

#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/hier.h"  // level kinds
#include "shell/mainglobals.h"

#include <cstring>

namespace {

Handle newrecord(SInt32 id) {
    Handle h = NewHandleClear(sizeof(standinrecord));
    derefas<standinrecord>(h)->id = id;
    return h;
}

Handle textcopy(const char* text) {
    Handle h;
    if (ptrtonewh(text, SInt32(std::strlen(text)), &h)) return Handle();
    return h;
}

void disposerecord(Handle record) {
    auto* r = derefas<standinrecord>(record);
    if (!r) return;
    if (r->script) DisposeHandle(r->script);
    if (r->name) DisposeHandle(r->name);
    DisposeHandle(record);
}

void disposeparts(Handle list) {
    for (SInt16 i = 0; standinspot* s = spotat(list, i); ++i) {
        if (s->script) DisposeHandle(s->script);
        if (s->name) DisposeHandle(s->name);
    }
    if (list) DisposeHandle(list);
}

starfile project{};
starfile shared{};

void setname(Handle* slot, const char* text) {
    if (*slot) DisposeHandle(*slot);
    *slot = textcopy(text);
}

} // namespace

Handle recordscript(Handle record) {
    auto* r = derefas<standinrecord>(record);
    return r ? r->script : Handle();
}

SInt32 recordid(Handle record) {
    auto* r = derefas<standinrecord>(record);
    return r ? r->id : 0;
}

Handle recordname(Handle record) {
    auto* r = derefas<standinrecord>(record);
    return r ? r->name : Handle();
}

Handle itemscript(Handle, SInt16) { return Handle(); }

standinspot* spotat(Handle partlist, SInt16 index) {
    auto* spots = derefas<standinspot>(partlist);
    if (!spots || index < 0 || Size(index + 1) * Size(sizeof(standinspot)) > GetHandleSize(partlist)) return nullptr;
    return &spots[index];
}

namespace standinworld {

void clear() {
    if (mainglobals.windlist && mainglobals.windcount > 0) {
        windloc w = derefas<windloc>(mainglobals.windlist)[0];
        for (Handle r : {w.head, w.wind, w.card, w.back}) disposerecord(r);
        disposeparts(w.cardspots);
        disposeparts(w.backspots);
    }
    if (mainglobals.windlist) DisposeHandle(mainglobals.windlist);
    mainglobals.windlist = Handle();
    mainglobals.windcount = 0;
    disposerecord(mainglobals.sharehead);
    mainglobals.sharehead = Handle();
    mainglobals.shareproj = nullptr;
    for (starfile* p : {&project, &shared}) {
        if (p->name) DisposeHandle(p->name);
        if (p->longname) DisposeHandle(p->longname);
        *p = starfile{};
    }
}

void reset() {
    clear();
    setname(&project.name, "Test");
    setname(&project.longname, "/test/Test.vl45");
    windloc w{};
    w.proj = &project;
    w.head = newrecord(0);
    w.windid = 1;
    w.windidnum = 1;
    w.wind = newrecord(1);
    w.cardpos = 1;
    w.cardid = 2051;
    w.card = newrecord(2051);
    w.cardspots = NewHandle(0);
    w.backid = 2050;
    w.back = newrecord(2050);
    w.backspots = NewHandle(0);
    w.window = 1;
    w.cardstamp = ++mainglobals.usestamp;
    w.windstamp = w.cardstamp;
    w.tool = 100;
    if (mainglobals.windlist) DisposeHandle(mainglobals.windlist);
    PtrToHand(&w, &mainglobals.windlist, sizeof w);
    mainglobals.windcount = 1;
    mainglobals.curwind = w;
    mainglobals.shareproj = nullptr;
    mainglobals.sharehead = Handle();
}

void setscript(SInt32 kind, const char* text) {
    Handle record;
    windloc& w = mainglobals.curwind;
    switch (kind) {
    case hiercard: record = w.card; break;
    case hierback: record = w.back; break;
    case hierwind: record = w.wind; break;
    case hierproj: record = w.head; break;
    case hiershare:
        if (!mainglobals.shareproj) {
            setname(&shared.name, "Home");
            setname(&shared.longname, "/test/Home.vl45");
            mainglobals.shareproj = &shared;
            mainglobals.sharehead = newrecord(0);
        }
        record = mainglobals.sharehead;
        break;
    default: return;
    }
    auto* r = derefas<standinrecord>(record);
    setname(&r->script, text);
}

SInt16 addpart(bool background, SInt16 cls, const char* script) {
    Handle list = background ? mainglobals.curwind.backspots : mainglobals.curwind.cardspots;
    SInt16 index = SInt16(GetHandleSize(list) / Size(sizeof(standinspot)));
    standinspot s{};
    s.script = textcopy(script);
    s.id = index + 1;
    s.cls = cls;
    PtrAndHand(&s, list, sizeof s);
    return index;
}

Handle cardparts() { return mainglobals.curwind.cardspots; }
Handle backparts() { return mainglobals.curwind.backspots; }
WindowRef window() { return mainglobals.curwind.window; }

} // namespace standinworld
