// User properties: the script getter and setter, the listing of names, and
// the object and list operations.
#include "properties/userprops.h"

#include "card/cardwindow.h"
#include "card/mouse.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/standins.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "properties/heldref.h"
#include "properties/properties.h"
#include "properties/windowprops.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "render/geometry.h"
#include "script/eval.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <cstddef>
#include <cstring>

namespace {

// Where an object keeps its list: a slot at an offset of a block, and the
// record to mark changed.
struct upropplace {
    // The relocatable block that holds the slot; it is borrowed from the object's reference, so
    // nothing here disposes of it.
    Handle block;
    // The slot is kept as a byte offset and not as a pointer, since the block may move between
    // finding the place and using it.
    Size offset = 0;
    starfile* project = nullptr;
    // Stays 0 for the project itself, whose list sits in its head block; markchanged passes it on
    // as it is.
    SInt32 record = 0;
};

// Fills p with the slot's place and returns false when the object can't be reached. For an item or
// a part the slot lies inside an array: part 2 has its slot at 2 * sizeof(spot) plus the offset of
// uprops within a spot. For the other kinds p is filled before the block is tested, so p counts
// only when the result is true.
bool placeof(const objread* ref, upropplace* p) {
    switch (ref->kind) {
    case objitem:
        if (!ref->menu.items || ref->itemindex < 0 || ref->itemindex >= entrycount<itemrec>(ref->menu.items)) return false;
        *p = {ref->menu.items, Size(ref->itemindex) * Size(sizeof(itemrec)) + Size(offsetof(itemrec, uprops)),
              ref->menu.project, SInt32(ref->menu.recid)};
        return true;
    case objmenu:
        *p = {ref->menu.menu, Size(offsetof(menurec, uprops)), ref->menu.project, SInt32(ref->menu.recid)};
        return p->block != Handle();
    case objpart:
        // The index must be checked before the offset is built from it, or the offset would point
        // outside the list of parts.
        if (!ref->partlist || ref->partindex < 0 || ref->partindex >= entrycount<spot>(ref->partlist)) return false;
        *p = {ref->partlist, Size(ref->partindex) * Size(sizeof(spot)) + Size(offsetof(spot, uprops)),
              ref->location.proj, SInt32(ref->partowner)};
        return true;
    case objcard:
        *p = {ref->location.card, Size(offsetof(cardrec, uprops)), ref->location.proj, ref->location.cardrec};
        return p->block != Handle();
    case objback:
        *p = {ref->location.back, Size(offsetof(backrec, uprops)), ref->location.proj, ref->location.backrec};
        return p->block != Handle();
    case objwind:
        *p = {ref->location.wind, Size(offsetof(windrec, uprops)), ref->location.proj, ref->location.windrec};
        return p->block != Handle();
    case objproj:
        *p = {ref->location.head, Size(offsetof(headrec, uprops)), ref->location.proj, 0};
        return p->block != Handle();
    default: return false;
    }
}

// Relies on the kinds from objitem to objwind being consecutive numbers. Callers test this first,
// so that a kind without lists can be answered differently from an object that can't be found.
bool haslists(UInt16 kind) { return (kind >= objitem && kind <= objwind) || kind == objproj; }

// Gives a null list when the block is too short to hold the slot, so that nothing past its end is
// read. The lookups by name or index turn a null list into errnosuchproperty.
Handle listof(const upropplace& p) {
    if (GetHandleSize(p.block) < p.offset + Size(sizeof(hslot))) return Handle();
    return loadrec<hslot>(derefread(p.block) + p.offset);
}

// The length byte is tested before the characters, so a one-letter name never reads stale bytes.
// "__textFont", under which a button keeps its font name, is hidden; "_a" is not.
bool hidden(ConstStr255Param name) { return name[0] >= 2 && name[1] == '_' && name[2] == '_'; }

// Makes no check of its own: the index must come from findprop or have passed validindex. The
// result can be null for an entry that has no value yet.
Handle valueat(Handle list, SInt16 index) { return loadentry<upropentry>(list, index).value; }

bool validindex(Handle list, SInt16 index) { return list && index >= 0 && index < entrycount<upropentry>(list); }

// An error of changevir goes to noteerr and not to the caller, so a setter still reports success
// once the value is in place.
void markchanged(const upropplace& p) {
    if (p.project) noteerr(changevir(p.project, p.record));
}

// The part's window is open on the card the reference was resolved on.
bool shown(const objread* ref) {
    const windloc& w = ref->location;
    if (!w.window || !IsValidWindowPtr(w.window)) return false;
    // The window's present location is asked for again, because the one in the reference dates
    // from when it was resolved and the window may have gone to another card since.
    windloc now{};
    return getwind(w.window, &now) && now.cardrec == w.cardrec;
}

// Redraws the part in its window when the window shows it.
void redrawpart(objread* ref) {
    if (!shown(ref)) return;
    Rect r{};
    calcspot(ref->partlist, ref->partindex, &r);
    // Negative insets enlarge the rectangle: edges at 10 and 50 become 7 and 53.
    InsetRect(&r, -3, -3);
    drawedit(&ref->location, &r);
}

// The native control of the part is given up, so that it is built again
// from the new content when the part is next drawn, and the part is redrawn.
void refreshcontrol(objread* ref) {
    spot s = loadentry<spot>(ref->partlist, ref->partindex);
    if (isversion4button(s) && spotcontrol(s)) {
        disposespotcontrol(&s);
        // The control was disposed of through a copy of the part, so the copy has to be stored
        // back before the redraw reads the list.
        storeentry(ref->partlist, ref->partindex, s);
    }
    redrawpart(ref);
}

bool isicondata(ConstStr255Param name) {
    static const UInt8 word[] = "\x08iconData";
    // The comparison ignores case but not diacritical marks, so "ICONDATA" matches too.
    return EqualString(name, word, false, true);
}

// The name word of a user-property form, read as an expression: a variable
// gives its value, a plain word that names nothing its own text.
SInt16 readname(hier* h, atom* tokens, const UInt8* text, Handle vars, Str255 name) {
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, tokens, text, vars, &used, &value)) return err;
    fredtostring(&value, name);
    disposfred(&value);
    return 0;
}

} // namespace

SInt16 proputilidx(Handle list, SInt16 index, fred* value) {
    if (!validindex(list, index)) return errnosuchproperty;
    return handtonewfred(valueat(list, index), value);
}

// Hands out the handle the list itself holds, not a copy, so the caller must not dispose of it.
SInt16 prophandutil(Handle list, ConstStr255Param name, Handle* out) {
    SInt16 index = 0;
    if (!list || !findprop(list, &index, name)) return errnosuchproperty;
    *out = valueat(list, index);
    return 0;
}

SInt16 prophandutilidx(Handle list, SInt16 index, Handle* out) {
    if (!validindex(list, index)) return errnosuchproperty;
    *out = valueat(list, index);
    return 0;
}

// Joins the names with commas, leaving out empty and hidden ones: "a", "__textFont" and "b" give
// "a,b".
SInt16 propuserutil(Handle list, fred* value) {
    Handle out = NewHandle(0);
    if (!out) return errnomemory;
    for (SInt16 i = 0; i < entrycount<upropentry>(list); ++i) {
        const Handle name = loadentry<upropentry>(list, i).name;
        const Size n = name ? GetHandleSize(name) : 0;
        if (!n) continue;
        const UInt8* p = derefread(name);
        if (n >= 2 && p[0] == '_' && p[1] == '_') continue;
        // The comma depends on what has been written so far and not on i, so skipped entries at
        // the start leave no leading comma.
        if (GetHandleSize(out)) (void)PtrAndHand(",", out, 1);  // short of memory the list is cut
        (void)HandAndHand(name, out);  // short of memory the list is cut
    }
    return givehandtofred(out, value) ? errnomemory : 0;
}

// Replaces the value inside its existing handle, so handles to it given out earlier stay the
// entry's own.
SInt16 modpropertyidx(Handle list, SInt16 index, fred* value) {
    if (!validindex(list, index)) return errnosuchproperty;
    Handle v = valueat(list, index);
    if (!v) {
        v = NewHandle(0);
        if (!v) return errnomemory;
        upropentry e = loadentry<upropentry>(list, index);
        e.value = v;
        // The new handle is stored in the entry before it is filled, so the list owns it even if
        // fredtohand then fails.
        storeentry(list, index, e);
    }
    return fredtohand(value, v);
}

// Changes existing properties only; a name not in the list is an error. Code that needs a new one
// defines it first, as the button font setter does with lowdefineprop.
SInt16 modproperty(Handle list, ConstStr255Param name, fred* value) {
    SInt16 index = 0;
    if (!list || !findprop(list, &index, name)) return errnosuchproperty;
    return modpropertyidx(list, index, value);
}

SInt16 propkillifempty(Handle list, ConstStr255Param name) {
    SInt16 index = 0;
    if (!list || !findprop(list, &index, name)) return errnosuchproperty;
    const upropentry e = loadentry<upropentry>(list, index);
    // An entry that is kept also returns 0, so success doesn't tell whether it was removed. One
    // with a null value counts as kept, not as empty.
    if (!e.value || GetHandleSize(e.value) != 0) return 0;
    if (e.name) DisposeHandle(e.name);
    DisposeHandle(e.value);
    // Cuts the entry's bytes out by replacing them with none. Later entries move down by one, so
    // indexes above this one are no longer valid.
    Munger(list, Size(index) * Size(sizeof e), nullptr, sizeof e, "", 0);
    return 0;
}

SInt16 lowuserprophandidx(objread* ref, SInt16 index, Handle* out) {
    upropplace p;
    if (!haslists(ref->kind)) return errsyntax;
    if (!placeof(ref, &p)) return errnosuchproperty;
    return prophandutilidx(listof(p), index, out);
}

// Returns null alike for a kind without lists, an object that can't be found and an object with no
// list.
Handle userproplist(objread* ref) {
    upropplace p;
    return haslists(ref->kind) && placeof(ref, &p) ? listof(p) : Handle();
}

SInt16 lowuserprophand(objread* ref, ConstStr255Param name, Handle* out) {
    upropplace p;
    if (!haslists(ref->kind)) return errsyntax;
    if (!placeof(ref, &p)) return errnosuchproperty;
    return prophandutil(listof(p), name, out);
}

SInt16 lowuserprop(objread* ref, ConstStr255Param name, fred* value) {
    Handle h{};
    if (SInt16 err = lowuserprophand(ref, name, &h)) return err;
    return handtonewfred(h, value);
}

SInt16 lowuserpropidx(objread* ref, SInt16 index, fred* value) {
    Handle h{};
    if (SInt16 err = lowuserprophandidx(ref, index, &h)) return err;
    return handtonewfred(h, value);
}

// Shared and application objects are refused, while other kinds without lists return 0 with
// nothing changed.
SInt16 lowsetuserpropidx(objread* ref, SInt16 index, fred* value) {
    if (ref->kind == objshare || ref->kind == objapp) return errsyntax;
    if (!haslists(ref->kind)) return 0;
    upropplace p;
    if (!placeof(ref, &p)) return errnosuchproperty;
    if (SInt16 err = modpropertyidx(listof(p), index, value)) return err;
    markchanged(p);
    if (ref->kind == objpart && ismagicupropidx(ref, index)) refreshcontrol(ref);
    return 0;
}

SInt16 lowsetuserprop(objread* ref, ConstStr255Param name, fred* value) {
    if (ref->kind == objshare || ref->kind == objapp) return errsyntax;
    if (!haslists(ref->kind)) return 0;
    upropplace p;
    if (!placeof(ref, &p)) return errnosuchproperty;
    if (SInt16 err = modproperty(listof(p), name, value)) return err;
    markchanged(p);
    // The cursor over the tracked part follows a changed object cursor at once.
    static const UInt8 cursorword[] = "\x0cobjectcursor";
    // Done for every kind of object, before the return for those that aren't parts.
    if (EqualString(name, cursorword, false, true)) objectcursor(cursorsettoken);
    if (ref->kind != objpart) return 0;
    if (ismagicuprop(ref, name)) {
        refreshcontrol(ref);
    } else if (isicondata(name)) {
        const UInt16 style = loadentry<spot>(ref->partlist, ref->partindex).style;
        // Icon data needs no new control, only a redraw, and only in these two styles.
        if (style == 200 || style == stylepolybutton) redrawpart(ref);
    }
    return 0;
}

// Puts list in the part's slot in place of the one there, and writes the reference back on success
// and failure alike. On failure the list has not been attached.
SInt16 lowmoveuprops(objread* ref, Handle list) {
    upropplace p;
    if (ref->kind != objpart || !placeof(ref, &p)) {
        writeobj(ref);
        return errnopart;
    }
    spot s = loadentry<spot>(ref->partlist, ref->partindex);
    // The comparison keeps the part's own list from being disposed of when it is handed back to
    // the same part.
    if (Handle old = s.uprops; old && old != list) dumprop(old);
    s.uprops = list;
    if (readhasmagicuprops(ref)) {
        // The control starts again from the moved content.
        storerec(s.fillpat, SInt16(0));
        storerec(s.fillpat + 2, SInt16(0));
        storerec(s.fillpat + 4, SInt16(s.style == 205 ? 10 : 0));
    }
    storeentry(ref->partlist, ref->partindex, s);
    markchanged(p);
    // Must follow the storeentry above, because refreshcontrol loads the part from the list again.
    if (readhasmagicuprops(ref)) refreshcontrol(ref);
    writeobj(ref);
    return 0;
}

// Moves a property list between two parts of the same card or, for any kind but objcard, of the
// background.
SInt16 shuffleuprops(objread* ref, SInt16 from, SInt16 to) {
    const bool card = ref->kind == objcard;
    ref->partlist = card ? ref->location.cardspots : ref->location.backspots;
    ref->partowner = UInt32(card ? ref->location.cardrec : ref->location.backrec);
    const Handle parts = ref->partlist;
    const Size count = entrycount<spot>(parts);
    if (!parts || from < 0 || to < 0 || from >= count || to >= count || from == to) {
        writeobj(ref);
        return errnopart;
    }
    spot source = loadentry<spot>(parts, from);
    const Handle list = source.uprops;
    source.uprops = Handle();
    // The source gives up its list before the target takes it, so two parts never own the same
    // handle.
    storeentry(parts, from, source);
    // From here the reference stands for the target part, as lowmoveuprops accepts nothing but a
    // part.
    ref->kind = objpart;
    ref->partindex = to;
    return lowmoveuprops(ref, list);
}

// Doesn't filter hidden names, which lets buttonvalue read "__textFont" while userprop refuses it
// to scripts.
SInt16 proputil(Handle list, ConstStr255Param name, fred* value) {
    SInt16 index = 0;
    if (!list || !findprop(list, &index, name)) return errnosuchproperty;
    return handtonewfred(valueat(list, index), value);
}

SInt16 userprop(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    props::heldref held;
    if (SInt16 err = props::getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    const SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    Str255 name;
    if (SInt16 err = readname(h, tokens + at, text, vars, name)) return err;
    --mainglobals.upropserial;
    // A name of 31 characters passes and one of 32 fails. Hidden names get the same error as
    // missing ones, so a script can't tell them apart.
    if (name[0] > 31 || hidden(name)) return errnosuchproperty;
    if (!haslists(held.ref.kind)) return errsyntax;
    return lowuserprop(&held.ref, name, value);
}

namespace props {

SInt16 setuserprop(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    const SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    Str255 name;
    // The name is evaluated before setprotocol evaluates the value and resolves the object.
    if (SInt16 err = readname(h, tokens + at, text, vars, name)) return err;
    heldvalue value;
    heldref held;
    if (SInt16 err = setprotocol(h, tokens, text, vars, &value.value, &held.ref)) return err;
    held.held = true;
    return hidden(name) ? errnosuchproperty : lowsetuserprop(&held.ref, name, &value.value);
}

SInt16 propusers(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    if (!haslists(held.ref.kind)) return errsyntax;
    upropplace p;
    // An object whose list can't be reached gives empty text here, where the getter of a single
    // property gives an error.
    if (!placeof(&held.ref, &p)) return textonewfred("", value);
    return propuserutil(listof(p), value);
}

} // namespace props
