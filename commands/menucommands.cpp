// The menu commands of the language: insert and remove of menus and items,
// enable and disable, doMenu, popUp, protect and unprotect.
#include "card/cardwindow.h"
#include "commands/syscom.h"
#include "files/forms.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "properties/locations.h"
#include "script/destination.h"
#include "script/eval.h"
#include "script/hier.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/operands.h"
#include "shell/menubar.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/recfields.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>

namespace {

// The position handed to lowinsert when the statement names no reference menu: the largest SInt16,
// so it lies past any real place in the list.
constexpr SInt16 atlast = 32767;

// True while the current window has a plugin value set. Inserting or removing a whole menu,
// removing all menus without naming a project, and protection then fail with errrestrictedcommand;
// the item commands do not ask.
bool restricted() { return mainglobals.curwind.plugin != 0; }

// Puts standard text n into the result. The commands here use it when a protected menu stays,
// which is reported as text and not as an error number.
void setresult(SInt16 n) {
    // Short of memory the result keeps its earlier text.
    if (mainglobals.result) (void)stringtohand(resultstr(n), mainglobals.result);
}

// Owns a scanned reference until scope ends, so an early error return still passes it to writeobj.
// Code that calls writeobj itself must clear held straight after, or the destructor would do it a
// second time.
struct refguard {
    objread ref{};
    bool held = false;
    ~refguard() {
        if (held) writeobj(&ref);
    }
};

// A menu or item reference at t into g; on success g holds it.
SInt16 readmenu(hier* h, atom* t, const UInt8* text, Handle vars, SInt32* used, refguard& g, SInt32* item) {
    // scanmenu has already given back the reference when it fails, so held is set on success
    // alone.
    const SInt16 err = scanmenu(h, t, text, vars, used, &g.ref, item);
    g.held = err == 0;
    return err;
}

// The flags word of a menu record. Bit 0x1 marks the menu disabled, and bit 0x2 keeps it from
// being removed.
UInt32 menuflags(Handle menu) { return loadrec<menurec>(derefread(menu)).long2; }

// The bar is built from the menu list before it is drawn; callers change the list first and then
// call this once.
void rebuild() {
    buildmenubar();
    drawmenubar();
}

// Marks the item's long id, filed under hieritem, through markhier. The id is built from the live
// item, so this must run before the item's handles are disposed. The reference only borrows the
// caller's line and is therefore never passed to writeobj. Without memory for the name nothing is
// marked, and the removal goes on.
void noteitem(const menuline& line, SInt16 index) {
    objread ref{};
    ref.kind = objitem;
    ref.menu = line;
    ref.itemindex = index;
    HandleGuard name(NewHandle(0));
    if (!name.get()) return;
    builditemid(&ref, namelong, name.get());
    markhier(hieritem, name.get());
}

// --- items ---------------------------------------------------------------------------------------

// "insert item before|into|after reference".
SInt16 insertitem(hier* h, atom* t, const UInt8* text, Handle vars) {
    // The word after "item" gives the place. It is checked before the reference is read, so at
    // this point an error has nothing to release.
    const UInt16 where = t[1].token;
    if (where != tkbefore && where != tkinto && where != tkafter) return errsyntax;
    refguard g;
    SInt32 used = 0, item = 0;
    if (SInt16 err = readmenu(h, t + 2, text, vars, &used, g, &item)) return err;
    // "into" needs a menu as its target; an item reference is refused.
    if (where == tkinto && item) return errsyntax;
    if (!atend(t[2 + used].token)) return errextrawords;
    menuline& line = g.ref.menu;
    // A locked project leaves the statement without effect and without an error.
    if (islocked(line.project)) return 0;
    Handle items = line.items;
    const SInt32 count = itemcount(items);
    // Zero-based slot for the new item, with item counted from 1. Before item 3 gives slot 2 and
    // after item 3 gives slot 3. With a menu as the reference, "after" gives the end of the list,
    // while "before" and "into" give slot 0.
    SInt32 index = 0;
    if (where == tkbefore) index = item ? item - 1 : 0;
    else if (where == tkafter) index = item ? item : count;
    index = std::clamp<SInt32>(index, 0, count);
    itemrec fresh{};
    // New ids start at 100 and go one above the highest in the menu: an empty menu gives 100, and
    // items with ids 100 and 104 give 105. Ids below 100 have no influence.
    UInt32 highest = 99;
    for (SInt32 i = 0; i < count; ++i) {
        itemrec it{};
        if (const UInt32 id = getitem(items, i, &it) ? UInt32(it.id) : 0; id > highest) highest = id;
    }
    fresh.id = highest + 1;
    // The name and script are allocated before the list grows, so running short of memory leaves
    // the menu as it was.
    fresh.name = NewHandle(0);
    fresh.script = newscript(2);
    if (!fresh.name || !fresh.script) {
        if (fresh.name) DisposeHandle(fresh.name);
        if (fresh.script) DisposeHandle(fresh.script);
        return errnomemory;
    }
    const Size size = sizeof(itemrec);
    SetHandleSize(items, (count + 1) * size);
    if (MemError()) {
        DisposeHandle(fresh.name);
        DisposeHandle(fresh.script);
        return errnomemory;
    }
    // The list is dereferenced only after SetHandleSize, which may move the block. The memmove
    // then opens the gap: with 5 items and slot 2, the 3 records from slot 2 on move up to slot 3.
    UInt8* p = deref(items);
    std::memmove(p + (index + 1) * size, p + index * size, std::size_t((count - index) * size));
    storeentry(items, index, fresh);
    noteerr(changevir(line.project, SInt32(line.recid)));
    // line refers into g.ref, so the fields still needed are copied before the reference is given
    // back.
    const menuline copy = line;
    writeobj(&g.ref);
    g.held = false;
    // The place is passed as the count of items before the new one: inserting at slot 2 leaves
    // items 1 and 2 with their numbers, and the old item 3 becomes item 4.
    adjusthiers(copy.project, copy.number, SInt16(index), true);
    rebuild();
    if (isdockmenuline(&copy)) setdockmenuline(copy);
    return 0;
}

// "remove item n of menu": the item with everything it owns.
SInt16 removeitem(refguard& g, SInt32 item) {
    menuline& line = g.ref.menu;
    if (islocked(line.project)) return 0;
    // A protected menu keeps its items too. The statement succeeds and the result says why nothing
    // was removed.
    if (menuflags(line.menu) & 0x2) {
        setresult(resultmenukept);
        return 0;
    }
    Handle items = line.items;
    const SInt32 count = itemcount(items);
    if (item < 1 || item > count) return errnomenuitem;
    noteitem(line, SInt16(item - 1));
    itemrec it{};
    getitem(items, item - 1, &it);
    // The record's bytes are about to be overwritten, so what it owns is freed now; afterwards no
    // pointer to these handles would remain.
    for (Handle owned : {Handle(it.name), Handle(it.script), Handle(it.blob26), Handle(it.blob34), Handle(it.blob38)})
        if (owned) DisposeHandle(owned);
    if (it.uprops) dumprop(it.uprops);
    const Size size = sizeof(itemrec);
    UInt8* p = deref(items);
    // Closes the gap before the handle shrinks, since shrinking first would cut off the last
    // record. Removing item 2 of 5 moves 3 records from slot 2 to slot 1, and the list then holds
    // 4.
    std::memmove(p + (item - 1) * size, p + item * size, std::size_t((count - item) * size));
    SetHandleSize(items, (count - 1) * size);
    noteerr(changevir(line.project, SInt32(line.recid)));
    const menuline copy = line;
    writeobj(&g.ref);
    g.held = false;
    // Here the one-based number of the removed item is passed: removing item 3 leaves items 1 and
    // 2 alone, and the old item 4 becomes item 3.
    adjusthiers(copy.project, copy.number, SInt16(item), false);
    return 0;
}

// --- menus --------------------------------------------------------------------------------------------

// "item n of menu" whose menu has fewer than n items: the menu, with n as
// the item number (a submenu asked for such an item hangs from the menu's
// last item). False (and nothing held) for any other reference.
bool itembynumber(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref, SInt32* item) {
    if (tokens[0].token != tkitem) return false;
    UInt16 level = levelnone;
    formpart selector{};
    SInt32 used = 0;
    // Reads only the "item n" part. The selector is disposed of whether or not this succeeds, and
    // just its plain number fields are used afterwards.
    const SInt16 err = viewmenu(h, tokens, text, vars, &used, &level, &selector, 1);
    disposeformpart(&selector);
    if (err || level != levelitem || selector.kind != selnumber || selector.value < 1) return false;
    if (tokens[used].token != tkof || whichobj(tokens + used + 1, nullptr) != objmenu) return false;
    objread menu{};
    // The atom count is the sum of the item part, one for "of", and the menu. If the two parts
    // take 2 atoms each, the count is 5. The outputs are written only on success, and then the
    // caller must give the menu back through writeobj.
    SInt32 more = 0;
    if (readobj(h, tokens + used + 1, text, vars, &more, &menu)) return false;
    *ref = menu;
    *count = used + 1 + more;
    *item = selector.value;
    return true;
}

// "insert menu reference [before|after|into reference | as help]".
SInt16 insertwholemenu(hier* h, atom* t, const UInt8* text, Handle vars) {
    // Inserting a whole menu has three forms: with no reference it goes at the end of the bar, "as
    // help" gives it the help kind, and otherwise a second reference sets its place.
    if (restricted()) return errrestrictedcommand;
    refguard menu;
    SInt32 used = 0, item = 0;
    if (SInt16 err = readmenu(h, t, text, vars, &used, menu, &item)) return err;
    if (item) return errsyntax;
    atom* at = t + used;
    // A copy, because the set may be changed below while the reference is still held by its guard.
    const menuline inserted = menu.ref.menu;
    if (atend(at[0].token))
        return lowinsert(inserted.project, inserted.number, nullptr, 0, atlast, menuInBar, true);
    if (at[0].token == tkas) {
        if (at[1].token != tkhelp) return errsyntax;
        if (!atend(at[2].token)) return errextrawords;
        return lowinsert(inserted.project, inserted.number, nullptr, 0, atlast, menuInHelp, true);
    }
    const UInt16 where = at[0].token;
    if (where != tkbefore && where != tkafter && where != tkinto) return errsyntax;
    refguard reference;
    SInt32 refitem = 0;
    if (SInt16 err = readmenu(h, at + 1, text, vars, &used, reference, &refitem)) {
        // An item number past the end is accepted for "into" alone, where itembynumber reads the
        // same atoms again as a menu plus a number. If that fails as well, the first error is the
        // one reported.
        if (err != errnomenuitem || where != tkinto) return err;
        if (!itembynumber(h, at + 1, text, vars, &used, &reference.ref, &refitem)) return err;
        // itembynumber filled the reference without going through readmenu, so the guard has to be
        // told that it now holds one.
        reference.held = true;
    }
    if (refitem && where != tkinto) return errnointo;
    if (!atend(at[1 + used].token)) return errextrawords;
    const menuline parent = reference.ref.menu;
    menuline found{};
    SInt16 position = 0;
    // The reference menu must itself be in the set, since its position there is what the new place
    // is counted from.
    if (!hasmenu(parent.project, parent.number, &found, &position)) return errnomenu;
    // "into item n" hangs the menu from that item as a submenu, and the position passed is the
    // item number, not a place in the bar.
    if (where == tkinto && refitem)
        return lowinsert(inserted.project, inserted.number, parent.project, parent.number, SInt16(refitem), menuSubmenu,
                         true);
    if (where == tkinto) {
        // The menu leaves the set first and comes back at the reference's
        // place, which was checked above: a menu inserted into itself goes
        // back where it was.
        SInt16 old = 0;
        if (hasmenu(inserted.project, inserted.number, &found, &old)) {
            if (menuflags(found.menu) & 0x2) {
                setresult(resultmenukept);
            } else {
                deleteline(old);
                // Deleting an earlier entry moves the reference down by one: with the inserted
                // menu at 1 and the reference at 4, the reference is then at 3. For a menu
                // inserted into itself the two are equal, and the position stays.
                if (old < position) --position;
            }
        }
    } else if (where == tkafter) {
        // "before" uses the reference's own position, and "after" the next one.
        ++position;
    }
    return lowinsert(inserted.project, inserted.number, parent.project, parent.number, position, menuInBar, true);
}

// "remove all menus [of project]".
SInt16 removeall(hier* h, atom* t, const UInt8* text, Handle vars) {
    if (t[1].token != tkmenus) return errsyntax;
    if (atend(t[2].token)) {
        if (restricted()) return errrestrictedcommand;
        closemenus(false);
        rebuild();
        return 0;
    }
    if (t[2].token != tkof) return errextrawords;
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(h, t + 3, text, vars, &used, &ref)) return err;
    SInt16 err = 0;
    if (ref.kind != objproj) err = errsyntax;
    else if (!atend(t[3 + used].token)) err = errextrawords;
    // The project pointer is taken out before the reference is given back. Both checks end here
    // with a single writeobj, and nothing is removed when either failed.
    starfile* project = ref.location.proj;
    writeobj(&ref);
    if (err) return err;
    killprojmenus(project, false);
    reorderlines();
    rebuild();
    return 0;
}

} // namespace

// Reads a reference that must be a menu or an item. On success the caller owns it and must pass it
// to writeobj; on failure there is nothing to release. item is 0 for a menu and otherwise the
// item's number from 1.
SInt16 scanmenu(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref, SInt32* item) {
    *count = 0;
    *item = 0;
    *ref = objread{};
    if (SInt16 err = scanobj(h, tokens, text, vars, count, ref)) return err;
    if (ref->kind != objmenu && ref->kind != objitem) {
        // An object of another kind was read successfully, so it is given back and cleared here
        // before the error is returned.
        writeobj(ref);
        *ref = objread{};
        return errsyntax;
    }
    // itemindex counts from 0, so adding one leaves 0 free to mean that the reference is to a
    // menu.
    if (ref->kind == objitem) *item = ref->itemindex + 1;
    return 0;
}

// The atom after the command word chooses the form: "item" creates a new item, and anything else
// is read as a reference to an existing menu.
SInt16 insertmenu(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    atom* t = atoms + 1;
    if (t[0].token == tkitem) return insertitem(h, t, text, vars);
    return insertwholemenu(h, t, text, vars);
}

SInt16 removemenu(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    atom* t = atoms + 1;
    if (t[0].token == tkall) return removeall(h, t, text, vars);
    refguard g;
    SInt32 used = 0, item = 0;
    if (SInt16 err = readmenu(h, t, text, vars, &used, g, &item)) return err;
    // Trailing words are checked before anything is removed, so a faulty statement changes
    // nothing.
    if (!atend(t[used].token)) return errextrawords;
    if (item) {
        if (SInt16 err = removeitem(g, item)) return err;
    } else {
        if (restricted()) return errrestrictedcommand;
        menuline found{};
        SInt16 at = 0;
        const menuline line = g.ref.menu;
        // A menu that is not in the set is no error: nothing is deleted and the bar is simply
        // rebuilt.
        if (hasmenu(line.project, line.number, &found, &at)) {
            if (menuflags(found.menu) & 0x2) {
                setresult(resultmenukept);
            } else {
                // The reference is given back before its entry is deleted from the set. The
                // position found above is still valid, since nothing has changed the list in
                // between.
                writeobj(&g.ref);
                g.held = false;
                deleteline(at);
            }
        }
    }
    // Reached with the reference held when nothing was removed, as for a locked project, a
    // protected menu or a menu not in the set.
    if (g.held) {
        writeobj(&g.ref);
        g.held = false;
    }
    reorderlines();
    rebuild();
    return 0;
}

// Serves both words and reads which one from the command atom. It changes a menu, all the items of
// a menu, one item, or a card or background part, and refuses other kinds.
SInt16 comenabdisab(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    const bool enable = atoms[0].token == tkenable;
    atom* t = atoms + 1;
    const bool allitems = t[0].token == tkall && t[1].token == tkitems && t[2].token == tkof;
    if (allitems) t += 3;
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(h, t, text, vars, &used, &ref)) return err;
    // Gives back the reference on each return below. It is declared after the scan succeeded, so a
    // failed scan does not reach writeobj.
    struct release {
        objread* r;
        ~release() { writeobj(r); }
    } guard{&ref};
    if (!atend(t[used].token)) return errmessagebox;
    if (allitems && ref.kind != objmenu) return errsyntax;
    // The flag means disabled, so enabling clears it and disabling sets it. With bit 0x1, flags
    // 0x4 become 0x5 when disabled and 0x4 again when enabled; other bits are kept.
    auto withbit = [enable](UInt32 flags, UInt32 bit) { return enable ? flags & ~bit : flags | bit; };
    switch (ref.kind) {
    case objmenu: {
        if (!ref.menu.menu) return errnomenu;
        // "all items of" sets the flag of each item and leaves the menu's own flag alone; without
        // it only the menu's flag changes.
        if (allitems) {
            for (SInt32 i = 0, n = itemcount(ref.menu.items); i < n; ++i) {
                itemrec it = loadentry<itemrec>(ref.menu.items, i);
                it.flags = withbit(it.flags, 0x1);
                storeentry(ref.menu.items, i, it);
            }
        } else {
            menurec m = loadrec<menurec>(derefread(ref.menu.menu));
            m.long2 = withbit(m.long2, 0x1);
            storerec(deref(ref.menu.menu), m);
        }
        noteerr(changevir(ref.menu.project, SInt32(ref.menu.recid)));
        // The bar is rebuilt only when the reference is marked as belonging to it.
        if (ref.barflag) rebuild();
        return 0;
    }
    case objitem: {
        // The index is checked against the current list before the record is read, because loading
        // and storing work directly on that slot.
        if (!ref.menu.items || ref.itemindex < 0 || ref.itemindex >= itemcount(ref.menu.items)) return errnomenuitem;
        itemrec it = loadentry<itemrec>(ref.menu.items, ref.itemindex);
        it.flags = withbit(it.flags, 0x1);
        storeentry(ref.menu.items, ref.itemindex, it);
        noteerr(changevir(ref.menu.project, SInt32(ref.menu.recid)));
        if (ref.barflag) buildmenubar();
        return 0;
    }
    case objpart: {
        Handle list = ref.partlist;
        spot part{};
        if (!getspot(list, ref.partindex, &part)) return errsyntax;
        part.flags = withbit(part.flags, 0x80);
        // The part was changed in a local copy, so it has to be put back before drawread is called
        // for the reference.
        putspot(list, ref.partindex, part);
        if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
        drawread(&ref);
        return 0;
    }
    default: return errsyntax;
    }
}

// Finds an item by its text and runs it as if it had been chosen. The text comes from an
// expression, and the first match wins.
SInt16 comdomenu(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, atoms + 1, text, vars, &used, &value)) return err;
    Str255 wanted;
    SInt16 err = fredtostring(&value, wanted);
    // The value is disposed of before the conversion error is looked at, so both outcomes free it.
    disposfred(&value);
    if (err) return err;
    if (!atend(atoms[1 + used].token)) return errextrawords;
    // Walks consecutive menu ids from first and stops at the first id without a menu, so a gap
    // ends the search. It returns true once a matching item has been run, whatever docommand
    // returned.
    auto search = [&](MenuID first, SInt32* result) {
        for (MenuID id = first;; ++id) {
            MenuRef menu = GetMenuHandle(id);
            if (!menu) return false;
            for (MenuItemIndex i = 1, n = CountMenuItems(menu); i <= n; ++i) {
                Str255 name;
                GetMenuItemText(menu, i, name);
                UInt8 skip = 0;
                while (skip < name[0] && name[1 + skip] == 0) ++skip;
                // Zero bytes at the start of an item's text are dropped before comparing: a text
                // of length 5 with two leading zeros is compared as its last 3 characters.
                if (skip) {
                    std::memmove(name + 1, name + 1 + skip, std::size_t(name[0] - skip));
                    name[0] = UInt8(name[0] - skip);
                }
                // Neither case nor diacritical marks count in the comparison.
                if (!EqualString(name, wanted, false, false)) continue;
                *result = docommand(SInt32((UInt32(UInt16(id)) << 16) | i));
                return true;
            }
        }
    };
    // The menus of the bar as it was last built: while lockMenus holds back
    // rebuilding, a menu inserted since is not among them.
    SInt32 result = 0;
    // Ids from 1 are searched first, and those from 1023 only when nothing matched there.
    if (search(1, &result) || search(1023, &result)) return SInt16(result);
    return errnomenuitem;
}

// Shows a menu at a point, runs the chosen item and leaves its text in the result. A menu not yet
// in the set is added for the duration and taken out again at the end.
SInt16 compopup(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    refguard g;
    SInt32 used = 0, item = 0;
    if (SInt16 err = readmenu(h, atoms + 1, text, vars, &used, g, &item)) return err;
    atom* t = atoms + 1 + used;
    if (t[0].token != tkat) return errnoat;
    SInt32 ph = 0, pv = 0;
    if (SInt16 err = getloc(h, t + 1, text, vars, &used, &ph, &pv)) return err;
    t += 1 + used;
    SInt32 shown = 1;
    if (t[0].token == tkwith) {
        if (t[1].token != tkitem) return errsyntax;
        fred value{};
        if (SInt16 err = expression(h, t + 2, text, vars, &used, &value)) return err;
        Str255 s;
        SInt16 err = fredtostring(&value, s);
        disposfred(&value);
        if (err) return err;
        if (stringtolong(s, &shown)) return errsyntax;
        t += 2 + used;
    }
    if (!atend(t[0].token)) return errextrawords;
    // Point stores the vertical coordinate first. The location is in the current window's
    // coordinates, while the pop-up needs screen coordinates; without a valid window the numbers
    // are used as they stand.
    Point where{SInt16(pv), SInt16(ph)};
    if (WindowRef w = mainglobals.curwind.window; w && IsValidWindowPtr(w)) {
        PortGuard port(GetWindowPort(w));
        LocalToGlobal(&where);
    }
    const menuline line = g.ref.menu;
    menuline found{};
    SInt16 at = 0;
    bool added = false;
    // hasmenu is asked again after the insertion, because the entry and its position are needed
    // below for the menu id.
    if (!hasmenu(line.project, line.number, &found, &at)) {
        if (SInt16 err = lowinsert(line.project, line.number, nullptr, 0, atlast, menuPopUp, false)) return err;
        added = hasmenu(line.project, line.number, &found, &at);
        if (!added) return errnomenu;
    }
    writeobj(&g.ref);
    g.held = false;
    // A copy of the entry shown as a pop-up, under the entry's own menu id.
    menuline popup = found;
    popup.kind = menuPopUp;
    // The id is the entry's position plus one, so entry 4 is shown as menu 5. The choice carries
    // this id in its high word, and docommand receives it unchanged.
    MenuRef shownmenu = loadmenu(popup, MenuID(at + 1));
    // The result is emptied beforehand, so dismissing the menu without a choice leaves it empty.
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
    SInt16 result = 0;
    // The starting item is kept within what SInt16 can hold: 0 becomes 1 and 40000 becomes 32767.
    const long choice = shownmenu ? PopUpMenuSelect(shownmenu, where.v, where.h, SInt16(std::clamp<SInt32>(shown, 1, 32767))) : 0;
    // The low word is the item number, and zero there means that nothing was chosen.
    if (choice && (choice & 0xFFFF)) {
        Str255 chosen;
        // The text is read before the command runs, since the command may change the menus. It
        // goes into the result afterwards and replaces what the command left there.
        GetMenuItemText(shownmenu, MenuItemIndex(choice & 0xFFFF), chosen);
        result = docommand(SInt32(choice));
        // Short of memory the result keeps its earlier text.
        if (mainglobals.result) (void)stringtohand(chosen, mainglobals.result);
    }
    if (added) {
        // The temporary entry is looked up again by kind, project and number, because the command
        // just run may have moved it. The loop stops after the deletion, which shifts the entries
        // behind it.
        for (SInt16 i = 0; i < currentnumlines(); ++i) {
            const menuline e = loadentry<menuline>(currentline(), i);
            if (e.kind != menuPopUp || e.project != line.project || e.number != line.number) continue;
            deleteline(i);
            break;
        }
    }
    rebuild();
    return result;
}

namespace {

// protect|unprotect [the|all] inserted menus [of project]
SInt16 protection(hier* h, atom* atoms, const UInt8* text, Handle vars, bool protect) {
    if (restricted()) return errrestrictedcommand;
    atom* t = atoms + 1;
    if (t[0].token == tkthe || t[0].token == tkall) ++t;
    if (t[0].token != tkinserted || t[1].token != tkmenus) return errsyntax;
    t += 2;
    if (t[0].token != tkof) {
        protectprojmenus(nullptr, protect);
        return atend(t[0].token) ? 0 : errextrawords;
    }
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(h, t + 1, text, vars, &used, &ref)) return err;
    SInt16 err = 0;
    if (!atend(t[1 + used].token)) err = errextrawords;
    else if (ref.kind != objproj) err = errsyntax;
    else protectprojmenus(ref.location.proj, protect);
    writeobj(&ref);
    return err;
}

} // namespace

SInt16 comprotect(hier* h, atom* atoms, const UInt8* text, Handle vars) { return protection(h, atoms, text, vars, true); }
SInt16 comunprotect(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    return protection(h, atoms, text, vars, false);
}
