// Stand-in: the object reference texts replace this file.
#include "foundation/objtext.h"

#include "foundation/texthand.h"
#include "platform/memory.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/objread.h"

#include <cstring>

namespace {

// Each form shortens the text at a different point: for the ID builders, short stops after the
// bare number, abbreviated after the kind word and number, and long goes on to name the
// containers.
constexpr SInt16 formshort = 9001;
constexpr SInt16 formlong = 9002;
constexpr SInt16 formabbrev = 9003;

void add(Handle out, const char* s) { PtrAndHand(s, out, Size(std::strlen(s))); }
void addnumber(Handle out, SInt32 n) {
    Str255 s;
    longtostring(n, s);
    PtrAndHand(s + 1, out, s[0]);
}
// A null handle appends nothing, so the caller's surrounding words still come out.
void addhandle(Handle out, Handle h) {
    if (deref(h)) HandAndHand(h, out);
}

} // namespace

// Appends nothing without a project. The short form is the bare name; the other two put quotes
// round the path (long) or the name (abbreviated).
void buildfilename(starfile* project, SInt16 form, Handle out) {
    if (!project) return;
    if (form == formshort) {
        addhandle(out, project->namehandle);
        return;
    }
    add(out, "project \"");
    addhandle(out, form == formlong ? project->pathhandle : project->namehandle);
    add(out, "\"");
}

// Passes the long form on unchanged, so the project at the end is given by its path. With window
// ID 12, short gives 12, abbreviated gives window ID 12, and long adds the project after that.
void buildwindid(const objread* ref, SInt16 form, Handle out) {
    if (form != formshort) add(out, "window ID ");
    addnumber(out, ref->location.windidnum);
    if (form == formshort || form == formabbrev) return;
    add(out, " of ");
    buildfilename(ref->location.proj, form, out);
}

void buildbackid(const objread* ref, SInt16 form, Handle out) {
    if (form != formshort) add(out, "bkgnd ID ");
    addnumber(out, ref->location.backid);
    if (form == formshort || form == formabbrev) return;
    add(out, " of ");
    buildwindid(ref, form, out);
}

void buildcardid(const objread* ref, SInt16 form, Handle out) {
    if (form != formshort) add(out, "card ID ");
    addnumber(out, ref->location.cardid);
    if (form == formshort || form == formabbrev) return;
    add(out, " of ");
    buildwindid(ref, form, out);
}

void buildspotid(const objread* ref, SInt16 form, Handle out) {
    // An index outside the part list appends nothing, which also keeps loadentry within the list.
    if (ref->partindex < 0 || ref->partindex >= entrycount<spot>(ref->partlist)) return;
    const spot s = loadentry<spot>(ref->partlist, ref->partindex);
    // The card's part list is recognised by being the same handle, not by its contents; any other
    // list counts as the background's.
    bool oncard = ref->partlist == ref->location.cardspots;
    if (form != formshort) {
        add(out, oncard ? "card " : "bkgnd ");
        add(out, s.cls == 1 ? "button ID " : s.cls == 2 ? "field ID " : "graphic ID ");
    }
    addnumber(out, SInt32(s.id));
    if (form == formshort || form == formabbrev) return;
    add(out, " of ");
    if (oncard)
        buildcardid(ref, form, out);
    else
        buildbackid(ref, form, out);
}

// A menu belongs directly to a project, so its long form skips the window level that cards and
// backgrounds go through.
void buildmenuid(const objread* ref, SInt16 form, Handle out) {
    if (form != formshort) add(out, "menu ID ");
    addnumber(out, SInt32(ref->menu.idnum));
    if (form == formshort || form == formabbrev) return;
    add(out, " of ");
    buildfilename(ref->menu.project, form, out);
}

void builditemid(const objread* ref, SInt16 form, Handle out) {
    if (form != formshort) add(out, "item ID ");
    // itemindex counts from 0 and the text from 1, so index 0 is written as item ID 1.
    addnumber(out, ref->itemindex + 1);
    if (form == formshort || form == formabbrev) return;
    add(out, " of ");
    buildmenuid(ref, form, out);
}
