// define and undefine: user properties of objects, and the list routine
// that other code uses to keep settings as user properties.
#include "commands/userprops.h"

#include "card/cardwindow.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "render/spot.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "state/mainglobals.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <cctype>

namespace {

constexpr SInt16 resultalreadydefined = 48, resultnotdefined = 49;

// 0 for a name a user property may have, else 18 or 97.
SInt16 checkname(ConstStr255Param name) {
    if (SInt16 err = badname(name)) return err;
    if (name[0] == 0 || name[1] == '0') return errbadname;
    for (int i = 1; i <= name[0]; ++i) {
        const UInt8 c = name[i];
        if (!isalphachar(c) && c != '_' && c != '.' && !std::isdigit(c)) return errbadname;
    }
    return 0;
}

// Runs the list operation on a list kept in an hslot; true when it changed.
SInt16 onslot(hslot* slot, SInt16 command, ConstStr255Param name, bool* changed) {
    Handle kept;
    const SInt16 err = comodproperty(Handle(*slot), &kept, changed, command, name);
    if (*changed) *slot = kept;
    return err;
}

// A record of the reference's location whose user properties sit at a
// fixed place: loaded, changed and stored back.
template <class R>
SInt16 onrecord(Handle record, starfile* project, SInt32 id, SInt16 command, ConstStr255Param name) {
    if (!record || GetHandleSize(record) < Size(sizeof(R))) return 0;
    R r = loadrec<R>(deref(record));
    bool changed = false;
    const SInt16 err = onslot(&r.uprops, command, name, &changed);
    if (!changed) return err;
    storerec(deref(record), r);
    if (SInt16 status = changevir(project, id)) return status;
    return err;
}

} // namespace

SInt16 comodproperty(Handle list, Handle* kept, bool* changed, SInt16 command, ConstStr255Param name) {
    *changed = false;
    *kept = list;
    const bool made = !list;
    if (made) {
        list = NewHandle(0);
        if (!list) {
            *kept = Handle();
            return errnopropertylist;
        }
    }
    SInt16 index = 0;
    const bool found = GetHandleSize(list) > 0 && findprop(list, &index, name);
    SInt16 status = 0;
    if (command == tkundefine) {
        if (found) {
            const upropentry e = loadentry<upropentry>(list, index);
            if (e.name) DisposeHandle(e.name);
            if (e.value) DisposeHandle(e.value);
            Munger(list, Size(index) * Size(sizeof e), nullptr, sizeof e, "", 0);
            *changed = true;
        } else {
            status = putresulttext(resultnotdefined);
        }
    } else if (found) {
        status = putresulttext(resultalreadydefined);
    } else {
        UInt32 key = 0;
        getkey(name, &key);
        Handle text, value = NewHandle(0);
        if (!value || PtrToHand(name + 1, &text, name[0]) != noErr) {
            if (value) DisposeHandle(value);
            if (made) DisposeHandle(list);
            *kept = made ? Handle() : list;
            return errnomemory;
        }
        upropentry e{};
        e.key = key;
        e.name = text;
        e.value = value;
        if (PtrAndHand(&e, list, sizeof e) != noErr) {
            DisposeHandle(text);
            DisposeHandle(value);
            if (made) DisposeHandle(list);
            *kept = made ? Handle() : list;
            return errnomemory;
        }
        *changed = true;
    }
    if (GetHandleSize(list) == 0) {
        DisposeHandle(list);
        *kept = Handle();
        if (!made) *changed = true;
        return status;
    }
    *kept = list;
    return status;
}

void lowdefineprop(Handle* list, ConstStr255Param name) {
    // The result stays what it was: the text a second definition would leave is undone.
    HandleGuard saved;
    if (mainglobals.result) (void)handtonewh(mainglobals.result, saved.out());  // without memory the result may change
    Handle kept;
    bool changed = false;
    (void)comodproperty(*list, &kept, &changed, tkdefine, name);  // a list that cannot grow keeps what it had
    if (changed) *list = kept;
    if (saved.get() && mainglobals.result) (void)handtohand(saved.get(), mainglobals.result);
}

void lowundefineprop(Handle* list, ConstStr255Param name) {
    SInt16 index = 0;
    if (!*list || !findprop(*list, &index, name)) return;
    Handle kept;
    bool changed = false;
    (void)comodproperty(*list, &kept, &changed, tkundefine, name);  // removing needs no memory
    if (changed) *list = kept;
}

SInt16 lowdefine(objread* ref, ConstStr255Param name, SInt16 command) {
    windloc& w = ref->location;
    switch (ref->kind) {
    case objpart: {
        spot part = getspot(ref->partlist, ref->partindex);
        bool changed = false;
        const SInt16 err = onslot(&part.uprops, command, name, &changed);
        if (!changed) return err;
        // A name the style keeps for its content starts the control over:
        // value 1 in the range 0 to 1, the native control built again.
        const bool magic = ismagicupropname(part.style, name);
        if (magic) {
            setspotctlvalue(part, 1);
            setspotctlminimum(part, 0);
            setspotctlmaximum(part, 1);
        }
        putspot(ref->partlist, ref->partindex, part);
        if (SInt16 status = changevir(w.proj, SInt32(ref->partowner))) return status;
        if (magic && w.window && IsValidWindowPtr(w.window)) lowflush(ref, 1);
        return err;
    }
    case objcard: return onrecord<cardrec>(w.card, w.proj, w.cardrec, command, name);
    case objback: return onrecord<backrec>(w.back, w.proj, w.backrec, command, name);
    case objwind: {
        windrec r = windowrecord(w);
        bool changed = false;
        const SInt16 err = onslot(&r.uprops, command, name, &changed);
        if (!changed) return err;
        storewindowrecord(w, r);
        if (SInt16 status = changevir(w.proj, w.windrec)) return status;
        return err;
    }
    case objproj: return onrecord<headrec>(w.head, w.proj, 0, command, name);
    // A menu keeps its list in its record, an item in its entry of the
    // record's item list; either way the menu record is what changed.
    case objmenu:
        return onrecord<menurec>(ref->menu.menu, ref->menu.project, SInt32(ref->menu.recid), command, name);
    case objitem: {
        const Handle items = ref->menu.items;
        if (!items || ref->itemindex < 0 || ref->itemindex >= entrycount<itemrec>(items)) return 0;
        itemrec item = loadentry<itemrec>(items, ref->itemindex);
        bool changed = false;
        const SInt16 err = onslot(&item.uprops, command, name, &changed);
        if (!changed) return err;
        storeentry(items, ref->itemindex, item);
        if (SInt16 status = changevir(ref->menu.project, SInt32(ref->menu.recid))) return status;
        return err;
    }
    case objshare:
    case objapp: return errsyntax;
    default: return 0;
    }
}

SInt16 comdefine(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    const SInt16 command = SInt16(atoms[0].token);
    atom* a = atoms + 1;
    if (a->token == tkthe && !atend(a[1].token) && a[1].token != tkof) ++a;
    // The name is an expression: a variable gives its value, a plain word
    // that names nothing its own text.
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, a, text, vars, &used, &value)) return err;
    Str255 name;
    SInt16 err = fredtostring(&value, name);
    disposfred(&value);
    if (err) return err;
    if ((err = checkname(name))) return err;
    a += used;
    if (a->token != tkof) return errnoof;
    objread ref{};
    if ((err = scanobj(path, a + 1, text, vars, &used, &ref))) return err;
    if (!atend(a[1 + used].token)) {
        writeobj(&ref);
        return errextrawords;
    }
    err = lowdefine(&ref, name, command);
    writeobj(&ref);
    return err;
}
