// Input as the user gives it: type, click at, drag from ... to, pick, and the
// built-in answers to the messages of contextual clicks and clicks on field
// objects.
#include "card/keys.h"
#include "card/tools.h"
#include "commands/clipservices.h"
#include "commands/findservices.h"
#include "commands/funforms.h"
#include "commands/syscom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "properties/locations.h"
#include "render/hittest.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/run.h"
#include "shell/menubar.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/records.h"

namespace {

// The modifier list after "with": optionKey, cmdKey and shiftKey, with or
// without commas between them, to the end of the statement. 2 for any other
// word.
SInt16 readmodifiers(const atom* a, UInt16* modifiers) {
    *modifiers = 0;
    for (; !atend(a->token); ++a) {
        switch (a->token) {
        case tkoptionkey: *modifiers |= optionKey; break;
        case tkcmdkey: *modifiers |= cmdKey; break;
        case tkshiftkey: *modifiers |= shiftKey; break;
        case tkcomma: break;
        default: return errsyntax;
        }
    }
    return 0;
}

// What follows a point or a text: nothing (modifiers 0) or a modifier list.
SInt16 readtail(const atom* a, UInt16* modifiers) {
    if (a->token == tkwith) return readmodifiers(a + 1, modifiers);
    *modifiers = 0;
    return atend(a->token) ? 0 : errextrawords;
}

SInt16 readpoint(hier* path, atom* a, const UInt8* text, Handle vars, SInt32* used, Point* pt) {
    SInt32 h = 0, v = 0;
    if (SInt16 err = getloc(path, a, text, vars, used, &h, &v)) return err;
    pt->h = SInt16(h);
    pt->v = SInt16(v);
    return 0;
}

// A click or drag under the current tool with the modifiers in the event.
// A handler of the click that went to another card or window (statmoved)
// has done what the click was for: the statement succeeded, and what
// follows it runs, as after "go".
SInt16 fakemouse(Point start, Point end, SInt16 mode, UInt16 modifiers) {
    mainglobals.event.modifiers = modifiers;
    mainglobals.clickloc = start;
    mainglobals.event.when = TickCount();
    FlushEvents(mUpMask, 0);
    const SInt16 was = mainglobals.fakeclick;
    mainglobals.fakeclick = 1;
    const SInt16 err = handletools(start, end, mode);
    mainglobals.fakeclick = was;
    return err == statmoved ? SInt16(0) : err;
}

} // namespace

SInt16 comtype(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    tempfred value;
    SInt32 used = 0;
    if (SInt16 err = expression(path, atoms + 1, text, vars, &used, &value.v)) return err;
    Str255 keys;
    if (SInt16 err = fredtostring(&value.v, keys)) return err;
    UInt16 modifiers = 0;
    if (SInt16 err = readtail(atoms + 1 + used, &modifiers)) return err;
    mainglobals.event.modifiers = modifiers;
    mainglobals.event.when = TickCount();
    if (keys[0] == 1 && (modifiers & cmdKey) && currentnumlines() > 0) {
        if (const long choice = MenuKey(CharParameter(keys[1])); choice >> 16) {
            const SInt16 err = docommand(SInt32(choice));
            return err > 0 || err == statexittop ? err : SInt16(0);
        }
    }
    for (int i = 1; i <= keys[0]; ++i)
        if (SInt16 err = charcase(keys[i]); err > 0 || err == statexittop) return err;
    return 0;
}

SInt16 comclick(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    clearfind();
    atom* a = atoms + 1;
    if (a->token != tkat) return errnoat;
    Point at{};
    SInt32 used = 0;
    if (SInt16 err = readpoint(path, a + 1, text, vars, &used, &at)) return err;
    UInt16 modifiers = 0;
    if (SInt16 err = readtail(a + 1 + used, &modifiers)) return err;
    return fakemouse(at, at, 1, modifiers);
}

SInt16 comdrag(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (a->token != tkfrom) return errnofrom;
    Point from{}, to{};
    SInt32 used = 0;
    if (SInt16 err = readpoint(path, ++a, text, vars, &used, &from)) return err;
    a += used;
    if (a->token != tkto) return errnoto;
    if (SInt16 err = readpoint(path, ++a, text, vars, &used, &to)) return err;
    UInt16 modifiers = 0;
    if (SInt16 err = readtail(a + used, &modifiers)) return err;
    return fakemouse(from, to, 2, modifiers);
}

SInt16 compick(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    EventRecord event = mainglobals.event;
    atom* a = atoms + 1;
    if (a->token == tkup) ++a;
    if (atend(a->token)) return 0;
    const windloc here = mainglobals.curwind;
    objread ref{};
    bool selected = a->token == tkselected;
    bool taken = false;
    if (selected) {
        if (!here.window) return 0;
        const Handle list = here.editback ? here.backspots : here.cardspots;
        // The event's place is global; the parts are in the coordinates of
        // the window's port as the click left it.
        Point at = event.where;
        {
            PortGuard guard(GetWindowPort(here.window));
            GlobalToLocal(&at);
        }
        SInt16 index = -1;
        for (SInt16 i = SInt16(entrycount<spot>(list) - 1); i >= 0 && index < 0; --i)
            if (ptinspot(list, i, at)) index = i;
        if (index < 0) return 0;
        ref.kind = objpart;
        ref.location = here;
        ref.partindex = index;
        ref.partowner = UInt32(here.editback ? here.backrec : here.cardrec);
        ref.partlist = list;
    } else {
        SInt32 used = 0;
        if (scanobj(path, a, text, vars, &used, &ref)) return 0;
        taken = true;
        if (ref.location.window != here.window || ref.kind != objpart) {
            writeobj(&ref);
            return 0;
        }
    }
    if (mainglobals.allowdnd && here.window) {
        GrafPtr port;
        GetPort(&port);
        if (selected) PickSelectedSpots(&event, &ref);
        else PickSpot(&event, &ref);
        // The drag may run handlers that change the working window.
        windloc record{};
        if (getwind(here.window, &record)) mainglobals.curwind = here;
        SetPort(port);
    }
    if (taken) writeobj(&ref);
    return 0;
}

SInt16 comcontextclick(hier*, atom*, const UInt8*, Handle) {
    mainglobals.contextclick = 0;
    return 0;
}

SInt16 comclickfieldobject(hier*, atom*, const UInt8*, Handle) {
    mainglobals.objclickcount = 0;
    return 0;
}

SInt16 comdblclickfieldobject(hier*, atom*, const UInt8*, Handle) {
    mainglobals.objclickcount = SInt16(mainglobals.objclickcount + 1);
    return 0;
}
