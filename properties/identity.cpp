// Identity properties: the name, ID, number and kind of every object kind a
// reference can name, and renaming.
#include "card/cardwindow.h"
#include "commands/funumbr.h"
#include "commands/sysfun.h"
#include "externals/externalservices.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "properties/heldref.h"
#include "properties/properties.h"
#include "render/controls.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/objtext.h"
#include "script/partlookup.h"
#include "shell/menubar.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/packing.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace props {

namespace {

// The name or ID text of the reference in the form.
SInt16 identitytext(objread* ref, UInt16 word, SInt16 form, fred* value) {
    // The builders below append to a handle, not to the value, so the guard must free it on the
    // early errsyntax returns as well as at the end.
    HandleGuard out(NewHandle(0));
    if (!out.get()) return errnomemory;
    if (word == tkname) {
        // Form 0 means that no form word was given. A name then answers its abbreviated form.
        if (!form) form = nameabbrev;
        switch (ref->kind) {
        case objitem: builditemname(ref, form, out.get()); break;
        case objmenu: buildmenuname(ref, form, out.get()); break;
        case objpart: buildspotname(ref, form, out.get()); break;
        case objcard: buildcardname(ref, form, out.get()); break;
        case objback: buildbackname(ref, form, out.get()); break;
        case objwind: buildwindname(ref, form, out.get()); break;
        case objproj: buildfilename(ref->location.proj, form, out.get()); break;
        case objshare:
            if (!mainglobals.shareproj) return errsyntax;
            buildfilename(mainglobals.shareproj, form, out.get());
            break;
        case objiota: buildiotaname(ref, form, out.get()); break;
        case objapp: return errsyntax;
        // A kind without a builder is no error: the handle stays empty and the answer is empty
        // text.
        default: break;
        }
    } else {
        // The default form of an ID depends on the kind: short for parts and backgrounds,
        // abbreviated for the rest.
        if (!form) form = ref->kind == objpart || ref->kind == objback ? nameshort : nameabbrev;
        switch (ref->kind) {
        case objitem: builditemid(ref, form, out.get()); break;
        case objmenu: buildmenuid(ref, form, out.get()); break;
        case objpart: buildspotid(ref, form, out.get()); break;
        case objcard: buildcardid(ref, form, out.get()); break;
        case objback: buildbackid(ref, form, out.get()); break;
        case objwind: buildwindid(ref, form, out.get()); break;
        case objiota: buildiotaid(ref, form, out.get()); break;
        case objproj:
        case objshare:
        case objapp: return errsyntax;
        default: break;
        }
    }
    return handtonewfred(out.get(), value);
}

// Checks the opening words by hand, then has getfront read the same tokens again from the start to
// resolve the object. The local index serves only the check and is not passed on; the form word
// comes back from getfront.
SInt16 identity(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value, UInt16 word) {
    SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    // The range test needs the form tokens to have consecutive numbers, with tkshort the lowest
    // and tkabbreviated the highest.
    if (tokens[at].token >= tkshort && tokens[at].token <= tkabbreviated) ++at;
    if (tokens[at].token != word) return errsyntax;
    heldref held;
    UInt16 form = 0;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 1, &form)) return err;
    // Set only once getfront has succeeded, since the destructor of heldref gives back just the
    // references marked as held. The other getters and setters here follow the same order.
    held.held = true;
    return identitytext(&held.ref, word, SInt16(form), value);
}

// Writes the name into the handle slot at the offset of the block: a slot
// that must always hold a handle keeps an empty one, another is emptied.
SInt16 putname(Handle block, Size offset, ConstStr255Param name, bool always) {
    // The slot is named by block and offset, not by a pointer, because NewHandle and SetHandleSize
    // can move the block. It is dereferenced afresh for each read or write.
    Handle old = loadrec<hslot>(derefread(block) + offset);
    // Only an optional slot is cleared here. With always set, an empty name goes on below and
    // leaves a handle of size 0.
    if (!name[0] && !always) {
        if (old) DisposeHandle(old);
        storerec(deref(block) + offset, hslot(Handle()));
        return 0;
    }
    if (!old) {
        Handle h = NewHandle(0);
        if (!h) return errnomemory;
        // The new handle goes into the record before it is sized, so if SetHandleSize fails it is
        // still owned by the slot and does not leak.
        storerec(deref(block) + offset, hslot(h));
        old = h;
    }
    SetHandleSize(old, name[0]);
    // SetHandleSize returns nothing, so its failure shows only in MemError. The name handle then
    // still has its earlier size and text.
    if (MemError()) return errnomemory;
    if (name[0]) std::memcpy(deref(old), name + 1, name[0]);
    return 0;
}

// The name in the handle slot at the offset of the block.
void nameat(Handle block, Size offset, Str255 name) {
    // A missing handle reads as an empty name, and a text over 255 bytes is cut there, the most
    // that the length byte of a Str255 can count.
    const Handle h = loadrec<hslot>(derefread(block) + offset);
    const Size length = h ? std::min<Size>(GetHandleSize(h), 255) : 0;
    if (length > 0) std::memcpy(name + 1, derefread(h), std::size_t(length));
    name[0] = UInt8(length);
}

// The directory entry of a renamed card, background, window or menu is
// written (err, 0 when it was). One the project refused (it cannot be
// written) gives the record its old name back, as its file holds it, and is
// the statement's error; any other failure is noted.
SInt16 entrywritten(int err, Handle block, Size offset, ConstStr255Param old) {
    // A failure that is not a refusal is noted and answered as 0, so the caller carries on and the
    // new name stays in the record.
    if (!writerefused(err)) {
        noteerr(OSErr(err));
        return 0;
    }
    (void)putname(block, offset, old, true);  // short of memory, the record is read again once given back
    return SInt16(err);
}

// An empty name has key 0 without asking getkey, so unnamed objects share one key in the
// directory.
UInt32 keyof(ConstStr255Param name) {
    if (!name[0]) return 0;
    std::uint32_t key = 0;
    getkey(name, &key);
    return key;
}

void changed(starfile* project, SInt32 record) {
    if (project) noteerr(changevir(project, record));
}

// The pixel width of a name in the button's text font, size and style.
SInt16 namewidth(const spot& part, ConstStr255Param name) {
    // StringWidth measures in the font of the current port, so the port is switched to the part's
    // font, size and style and then put back. With no valid port nothing is switched or restored,
    // and the width comes from whatever setting is in force.
    GrafPtr port = GetQDPort();
    const bool valid = IsValidPort(port);
    const SInt16 font = valid ? GetPortTextFont(port) : 0, size = valid ? GetPortTextSize(port) : 0;
    const SInt16 face = valid ? SInt16(GetPortTextFace(port)) : 0;
    if (valid) {
        TextFont(spottextfont(part));
        TextSize(spottextsize(part));
        TextFace(spottextstyle(part));
    }
    const SInt16 width = StringWidth(name);
    if (valid) {
        TextFont(font);
        TextSize(size);
        TextFace(face);
    }
    return width;
}

// Wraps the C word as a Pascal string for findprop. The length goes into one byte, so the word may
// have at most 255 characters. A part with no property handle has no property.
bool hasprop(const spot& part, const char* word) {
    Str255 name;
    name[0] = UInt8(std::strlen(word));
    std::memcpy(name + 1, word, name[0]);
    SInt16 index = 0;
    return part.uprops && findprop(part.uprops, &index, name);
}

// Resident externals hear of a part renamed or renumbered in the current
// window's project.
void partchanged(const objread& ref) {
    if (ref.location.proj && ref.location.proj == mainglobals.curwind.proj) sendxrtnevent(nullptr, 2034, nullptr);
}

// Changes the name in the part list first, then what depends on it: the width of the button, its
// control, the screen, and last the externals. A failure of putname returns before any of these.
SInt16 renamepart(objread& ref, ConstStr255Param name) {
    if (!ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) return errnopart;
    Rect before{};
    // Taken before the name can change the width, so that the redraw at the end also covers the
    // area that a shrinking button leaves.
    calcspot(ref.partlist, ref.partindex, &before);
    const spot old = loadentry<spot>(ref.partlist, ref.partindex);
    Str255 oldname{};
    // The text must be copied out now. The loaded part is a copy, but its name is the same handle
    // that putname resizes and overwrites, so afterwards the old width could not be measured.
    if (Handle h = old.name) {
        oldname[0] = UInt8(std::min<Size>(GetHandleSize(h), 255));
        std::memcpy(oldname + 1, derefread(h), oldname[0]);
    }
    const Size offset = Size(ref.partindex) * Size(sizeof(spot)) + Size(offsetof(spot, name));
    // A part's name slot is optional: an empty name disposes of the handle and leaves the slot
    // null.
    if (SInt16 err = putname(ref.partlist, offset, name, false)) return err;
    // Only parts of class 1, the buttons, with the flag set and one of these four styles follow
    // the width of their name.
    const bool autowidth = old.cls == 1 && (old.flags & spotautowidth) &&
                           (old.style == 200 || old.style == 201 || old.style == 205 || old.style == 206);
    if (autowidth) {
        // The button grows or shrinks with its name, by its right edge.
        Rect r = old.rect;
        // Only the difference of the two text widths is added, so the margin around the name
        // stays. With edges 10 and 90, an old name 40 wide and a new one 55 wide, the right edge
        // becomes 90 + 55 - 40 = 105.
        r.right = SInt16(r.right + namewidth(old, name) - namewidth(old, oldname));
        // Keeps the rectangle from closing or turning over. With edges 10 and 40 and a name that
        // goes from 50 to 10 wide, the right edge comes to 0, so it is set to 14.
        if (r.right <= r.left) r.right = SInt16(r.left + 4);
        mapspot(ref.partlist, ref.partindex, &r, 1);
    }
    changed(ref.location.proj, SInt32(ref.partowner));
    // Read again from the list, because the earlier copy may hold a name handle that is now
    // disposed of, and the old rectangle. Storing that copy back would undo the rename.
    spot part = loadentry<spot>(ref.partlist, ref.partindex);
    // A control that shows the part's name is built again.
    const bool titled = part.style == 220 || part.style == 221 || (part.style == 206 && hasprop(part, "popupData")) ||
                        (part.style == 203 && hasprop(part, "radioData"));
    if (titled && isversion4button(part) && spotcontrol(part)) {
        disposespotcontrol(&part);
        // The control was disposed of through the local copy, so the entry has to be stored, or
        // the list would go on naming a control that is gone.
        storeentry(ref.partlist, ref.partindex, part);
    }
    // Only buttons are redrawn, and only while the window still shows the card on which the
    // reference was resolved.
    if (part.cls == 1 && spotshown(part) && showsref(ref)) {
        Rect after{}, both{};
        calcspot(ref.partlist, ref.partindex, &after);
        UnionRect(&before, &after, &both);
        drawedit(&ref.location, &both);
    }
    partchanged(ref);
    return 0;
}

// The cases share one order: put the name in the record, mark the record changed, then renew the
// name key in the directory, and touch menu bar or window title last. The old name is saved before
// putname overwrites it, since entrywritten needs it if the project refuses the write.
SInt16 rename(objread& ref, ConstStr255Param name) {
    windloc& w = ref.location;
    switch (ref.kind) {
    case objitem: {
        if (!ref.menu.items || ref.itemindex < 0 || ref.itemindex >= entrycount<itemrec>(ref.menu.items))
            return errnomenuitem;
        const Size offset = Size(ref.itemindex) * Size(sizeof(itemrec)) + Size(offsetof(itemrec, name));
        // An item's slot must hold a handle even for an empty name, unlike that of a part.
        if (SInt16 err = putname(ref.menu.items, offset, name, true)) return err;
        changed(ref.menu.project, SInt32(ref.menu.recid));
        // Only an item of a menu in the bar makes the bar be built again. The bar is not drawn
        // here, as an item's name does not show in it.
        if (ref.barflag) buildmenubar();
        return 0;
    }
    case objmenu: {
        if (!ref.menu.menu) return errnomenu;
        const Size at = Size(offsetof(menurec, name));
        Str255 old;
        nameat(ref.menu.menu, at, old);
        if (SInt16 err = putname(ref.menu.menu, at, name, true)) return err;
        changed(ref.menu.project, SInt32(ref.menu.recid));
        book b{};
        // An entry that cannot be read is passed over: the record keeps its new name and the
        // rename succeeds.
        if (getbook(ref.menu.project, ref.menu.index, ref.menu.number, &b) == 0) {
            b.namekey = keyof(name);
            // A refusal returns here, before the menu bar is built from the new name.
            if (SInt16 err =
                    entrywritten(putbook(ref.menu.project, ref.menu.index, ref.menu.number, b), ref.menu.menu, at, old))
                return err;
        }
        if (ref.barflag) {
            buildmenubar();
            drawmenubar();
        }
        return 0;
    }
    case objpart: return renamepart(ref, name);
    case objcard: {
        // Raised before anything is tried, so the serial goes up even when the rename then fails.
        // Backgrounds and windows do the same.
        ++mainglobals.newserial;
        const Size at = Size(offsetof(cardrec, name));
        Str255 old;
        nameat(w.card, at, old);
        if (SInt16 err = putname(w.card, at, name, true)) return err;
        changed(w.proj, w.cardrec);
        word entry{};
        // A card has one entry, found by its position in the window.
        if (getword(w.proj, w.wind, w.cardpos, &entry) == 0) {
            entry.cardkey = keyof(name);
            if (SInt16 err = entrywritten(putword(w.proj, w.wind, w.cardpos, entry), w.card, at, old)) return err;
        }
        return 0;
    }
    case objback: {
        ++mainglobals.newserial;
        const Size at = Size(offsetof(backrec, name));
        Str255 old;
        nameat(w.back, at, old);
        if (SInt16 err = putname(w.back, at, name, true)) return err;
        changed(w.proj, w.backrec);
        // A background has no entry of its own here: its key is repeated in the entry of each card
        // that uses it. The walk therefore covers the positions from 1 to the card count; if cards
        // 2 and 4 of five use the background, two entries are written.
        const UInt32 cards = loadrec<windrec>(derefread(w.wind)).cardcount;
        for (SInt32 n = 1; n <= SInt32(cards); ++n) {
            word entry{};
            if (getword(w.proj, w.wind, n, &entry) != 0) break;
            if (SInt32(entry.back) != w.backrec) continue;
            entry.backkey = keyof(name);
            if (SInt16 err = entrywritten(putword(w.proj, w.wind, n, entry), w.back, at, old)) return err;
        }
        return 0;
    }
    case objwind: {
        ++mainglobals.newserial;
        const Size at = Size(offsetof(windrec, name));
        Str255 old;
        nameat(w.wind, at, old);
        if (SInt16 err = putname(w.wind, at, name, true)) return err;
        changed(w.proj, w.windrec);
        book b{};
        // A window is listed as a menu is, in a book entry, found by library and window number.
        if (getbook(w.proj, w.lib, w.windid, &b) == 0) {
            b.namekey = keyof(name);
            if (SInt16 err = entrywritten(putbook(w.proj, w.lib, w.windid, b), w.wind, at, old)) return err;
        }
        // The title follows last, so a window keeps its old title when the project refused the new
        // name.
        if (w.window && IsValidWindowPtr(w.window)) SetWTitle(w.window, name);
        return 0;
    }
    case objproj:
    case objshare:
    case objapp: return errcantset;
    default: return 0;
    }
}

// Where an object keeps its script: a slot at an offset of a block.
struct scriptplace {
    // Not owned by the place. It may be null though the lookup returned 0, so users test it before
    // they load the slot.
    Handle block;
    Size offset = 0;
    starfile* project = nullptr;
    SInt32 record = 0;
    // The level that setscript hands to markhier. It stays 0 in the places of contents, which do
    // not use it.
    SInt32 level = 0;
};

// Works out only where the script slot lies and reads no script. For list entries the offset is
// the index times the entry size plus the offset of the field, so the index is checked first.
SInt16 scriptof(const objread& ref, scriptplace* p) {
    const windloc& w = ref.location;
    switch (ref.kind) {
    case objitem:
        if (!ref.menu.items || ref.itemindex < 0 || ref.itemindex >= entrycount<itemrec>(ref.menu.items))
            return errnomenuitem;
        *p = {ref.menu.items, Size(ref.itemindex) * Size(sizeof(itemrec)) + Size(offsetof(itemrec, script)),
              ref.menu.project, SInt32(ref.menu.recid), hieritem};
        return 0;
    case objmenu:
        *p = {ref.menu.menu, Size(offsetof(menurec, script)), ref.menu.project, SInt32(ref.menu.recid), hierpart};
        return 0;
    case objpart:
        if (!ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) return errnopart;
        *p = {ref.partlist, Size(ref.partindex) * Size(sizeof(spot)) + Size(offsetof(spot, script)), w.proj,
              SInt32(ref.partowner), hierpart};
        return 0;
    case objcard: *p = {w.card, Size(offsetof(cardrec, script)), w.proj, w.cardrec, hiercard}; return 0;
    case objback: *p = {w.back, Size(offsetof(backrec, script)), w.proj, w.backrec, hierback}; return 0;
    case objwind: *p = {w.wind, Size(offsetof(windrec, script)), w.proj, w.windrec, hierwind}; return 0;
    // The head belongs to no numbered record of its own kind, so the place carries record 0.
    case objproj: *p = {w.head, Size(offsetof(headrec, script)), w.proj, 0, hierproj}; return 0;
    case objshare:
        if (!mainglobals.shareproj || !mainglobals.sharehead) return errsyntax;
        *p = {mainglobals.sharehead, Size(offsetof(headrec, script)), mainglobals.shareproj, 0, hiershare};
        return 0;
    case objapp: return errsyntax;
    // Other kinds get an empty place: reading the script then answers empty text, and setting it
    // does nothing and succeeds.
    default: *p = {}; return 0;
    }
}

// Where an object keeps its contents text: the first of its record's spare
// slots (a part's is not its field text).
SInt16 contentsof(const objread& ref, scriptplace* p) {
    // The same lookup as scriptof for another slot, except that the shared project is refused
    // here, while its script can be reached.
    const windloc& w = ref.location;
    switch (ref.kind) {
    case objitem:
        if (!ref.menu.items || ref.itemindex < 0 || ref.itemindex >= entrycount<itemrec>(ref.menu.items))
            return errnomenuitem;
        *p = {ref.menu.items, Size(ref.itemindex) * Size(sizeof(itemrec)) + Size(offsetof(itemrec, blob26)),
              ref.menu.project, SInt32(ref.menu.recid), 0};
        return 0;
    case objmenu:
        if (!ref.menu.menu) return errnomenu;
        *p = {ref.menu.menu, Size(offsetof(menurec, blob30)), ref.menu.project, SInt32(ref.menu.recid), 0};
        return 0;
    case objpart:
        if (!ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) return errnopart;
        *p = {ref.partlist, Size(ref.partindex) * Size(sizeof(spot)) + Size(offsetof(spot, blob82)), w.proj,
              SInt32(ref.partowner), 0};
        return 0;
    case objcard: *p = {w.card, Size(offsetof(cardrec, blob40)), w.proj, w.cardrec, 0}; return 0;
    case objback: *p = {w.back, Size(offsetof(backrec, blob36)), w.proj, w.backrec, 0}; return 0;
    case objwind: *p = {w.wind, Size(offsetof(windrec, blob48)), w.proj, w.windrec, 0}; return 0;
    case objproj: *p = {w.head, Size(offsetof(headrec, blob26)), w.proj, 0, 0}; return 0;
    case objshare:
    case objapp: return errsyntax;
    default: *p = {}; return 0;
    }
}

// Replaces the handle in the slot by the value's text; empty text leaves
// no handle.
SInt16 contentutil(fred* value, const scriptplace& p) {
    // The text is made before the old handle is touched, so a failed conversion or a lack of
    // memory leaves the old contents in place.
    Handle fresh{};
    if (SInt16 err = fredtonewh(value, &fresh)) return err;
    if (nomemory(1024)) {
        // Not yet in any slot, so it has to be disposed of here.
        DisposeHandle(fresh);
        return errnomemory;
    }
    Handle old = loadrec<hslot>(derefread(p.block) + p.offset);
    // From here to the store below the slot names a disposed handle, so no return may come between
    // them.
    if (old) DisposeHandle(old);
    // A null slot and an empty text read the same in propcontents, so no handle of size 0 is kept.
    if (GetHandleSize(fresh) == 0) {
        DisposeHandle(fresh);
        fresh = Handle();
    }
    storerec(deref(p.block) + p.offset, hslot(fresh));
    return 0;
}

// The long ID text by which the script cache knows the object's scripts.
Handle longidtext(objread& ref) {
    // The caller owns the handle and must dispose of it. It is null when memory is short.
    Handle out = NewHandle(0);
    if (!out) return out;
    switch (ref.kind) {
    case objitem: builditemid(&ref, namelong, out); break;
    case objmenu: buildmenuid(&ref, namelong, out); break;
    case objpart: buildspotid(&ref, namelong, out); break;
    case objcard: buildcardid(&ref, namelong, out); break;
    case objback: buildbackid(&ref, namelong, out); break;
    case objwind: buildwindid(&ref, namelong, out); break;
    // Projects have no ID, as identitytext shows, so their long file name serves instead.
    case objproj: buildfilename(ref.location.proj, namelong, out); break;
    case objshare: buildfilename(mainglobals.shareproj, namelong, out); break;
    default: break;
    }
    return out;
}

} // namespace

SInt16 propscript(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    scriptplace p;
    if (SInt16 err = scriptof(held.ref, &p)) return err;
    // A block that ends before the slot does is read as having no script, which keeps the load
    // inside the block.
    if (!p.block || GetHandleSize(p.block) < p.offset + Size(sizeof(hslot))) return textonewfred("", value);
    const Handle script = loadrec<hslot>(derefread(p.block) + p.offset);
    // A script that securescript does not report as plain reads as empty text, just like a missing
    // one, and not as an error.
    if (!script || securescript(script) != plainscript) return textonewfred("", value);
    // The editor's trailer is no part of the script.
    const Size size = GetHandleSize(script) - Size(sizeof(scripttrailer));
    // A handle with nothing beyond its trailer is an empty script. The test must come before the
    // cast below, where a negative size would turn into a huge one.
    if (size <= 0) return textonewfred("", value);
    return charstonewfred(derefread(script), UInt32(size), value);
}

// Replaces the text of the script but keeps its trailer: the trailer is saved, the value written
// into the handle, and the trailer put back. The handle itself stays the same when the object
// already had a script.
SInt16 setscript(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    heldvalue value;
    heldref held;
    if (SInt16 err = setprotocol(h, tokens, text, vars, &value.value, &held.ref)) return err;
    held.held = true;
    scriptplace p;
    if (SInt16 err = scriptof(held.ref, &p)) return err;
    // An object without a block has nowhere to keep a script, and the statement ends without an
    // error.
    if (!p.block) return 0;
    Handle script = loadrec<hslot>(derefread(p.block) + p.offset);
    if (!script) {
        script = newscript(0);
        if (!script) return errnomemory;
        // Stored at once, so the record owns the new script even if the conversion below fails.
        // The block is dereferenced after newscript, which may have moved it.
        storerec(deref(p.block) + p.offset, hslot(script));
    }
    scripttrailer trailer{};
    // Must come before fredtohand, which puts the value's text in the handle where the old text
    // and trailer were.
    getail(script, &trailer, sizeof trailer);
    const SInt16 err = fredtohand(&value.value, script);
    // Done before the error is looked at, so that a failed conversion also leaves a script that
    // ends in its trailer, as propscript expects when it takes the trailer off the size.
    putail(script, &trailer, sizeof trailer);
    if (err) return err;
    // A size no greater than the trailer means empty text. A part then gives up its handle, while
    // the other kinds keep a script of the trailer alone.
    if (held.ref.kind == objpart && GetHandleSize(script) <= Size(sizeof(scripttrailer))) {
        DisposeHandle(script);
        storerec(deref(p.block) + p.offset, hslot(Handle()));
    }
    changed(p.project, p.record);
    if (Handle name = longidtext(held.ref)) {
        // The cached scripts are marked by level and long ID only after the new text is in place.
        markhier(p.level, name);
        DisposeHandle(name);
    }
    return 0;
}

// Goes the way of propscript, but contents have no trailer and no plain test, so the whole handle
// is the answer.
SInt16 propcontents(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    scriptplace p;
    if (SInt16 err = contentsof(held.ref, &p)) return err;
    if (!p.block || GetHandleSize(p.block) < p.offset + Size(sizeof(hslot))) return textonewfred("", value);
    const Handle contents = loadrec<hslot>(derefread(p.block) + p.offset);
    if (!contents) return textonewfred("", value);
    return charstonewfred(derefread(contents), UInt32(GetHandleSize(contents)), value);
}

SInt16 setcontents(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    heldvalue value;
    heldref held;
    if (SInt16 err = setprotocol(h, tokens, text, vars, &value.value, &held.ref)) return err;
    held.held = true;
    scriptplace p;
    if (SInt16 err = contentsof(held.ref, &p)) return err;
    // A record too short to have the slot cannot take contents. The statement leaves it as it is
    // and succeeds.
    if (!p.block || GetHandleSize(p.block) < p.offset + Size(sizeof(hslot))) return 0;
    if (SInt16 err = contentutil(&value.value, p)) return err;
    // The project's head record is record 0.
    changed(p.project, p.record);
    return 0;
}

// Resolves the object first, because dofront leaves in the index where its words end and setvalue
// reads on from there. A number already taken is refused before anything is written.
SInt16 setid(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    heldref held;
    SInt32 at = 0;
    if (SInt16 err = dofront(h, tokens, text, vars, &at, &held.ref, 1)) return err;
    held.held = true;
    fred value{};
    if (SInt16 err = setvalue(h, tokens, text, vars, at, &value)) return err;
    SInt32 n = 0;
    // The error is held back for one line so that the value is disposed of on both paths.
    const SInt16 converr = fredtolong(&value, &n);
    disposfred(&value);
    if (converr) return converr;
    objread& ref = held.ref;
    windloc& w = ref.location;
    const UInt32 id = UInt32(n);
    // A number in use is no script error: the statement returns 0 and tells of it only through the
    // result.
    auto inuse = [] {
        // Short of memory the result keeps its earlier text.
        if (mainglobals.result) (void)stringtohand(resultstr(resultidinuse), mainglobals.result);
        return SInt16(0);
    };
    // Keeps the window's next ID above the ones given by hand, so that a later object does not get
    // the same number. With a next ID of 12, setting ID 40 raises it to 41, while setting ID 5
    // leaves it at 12.
    auto raisenext = [&] {
        windrec r = loadrec<windrec>(derefread(w.wind));
        if (r.nextid < id + 1) {
            r.nextid = id + 1;
            storerec(deref(w.wind), r);
        }
        changed(w.proj, w.windrec);
    };
    switch (ref.kind) {
    case objpart: {
        if (!ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) return errnopart;
        // The part itself is among those searched, so giving a part the ID it already has also
        // ends as a number in use. Only parts of the same list are compared.
        for (SInt16 i = 0; i < entrycount<spot>(ref.partlist); ++i)
            if (loadentry<spot>(ref.partlist, i).id == id) {
                partchanged(ref);
                return inuse();
            }
        spot part = loadentry<spot>(ref.partlist, ref.partindex);
        part.id = id;
        // loadentry gave a copy, so the new ID counts only once it is stored back.
        storeentry(ref.partlist, ref.partindex, part);
        changed(w.proj, SInt32(ref.partowner));
        if (w.wind) raisenext();
        partchanged(ref);
        return 0;
    }
    case objcard:
    case objback: {
        const bool card = ref.kind == objcard;
        // The number before the change picks out the entries to rewrite in the second pass.
        const UInt32 old = UInt32(card ? w.cardid : w.backid);
        const UInt32 cards = loadrec<windrec>(derefread(w.wind)).cardcount;
        // This pass only reads. It finishes before the second one writes, so a number in use is
        // found while the directory is still unchanged.
        for (SInt32 i = 1; i <= SInt32(cards); ++i) {
            word entry{};
            if (getword(w.proj, w.wind, i, &entry) != 0) break;
            if ((card ? entry.cardid : entry.backid) == id) return inuse();
        }
        for (SInt32 i = 1; i <= SInt32(cards); ++i) {
            word entry{};
            if (getword(w.proj, w.wind, i, &entry) != 0) break;
            // A card must match by number and by record, while a background is matched by number
            // alone, because it may stand in the entries of several cards and all of those have to
            // change.
            if (card && entry.cardid == old && SInt32(entry.card) == w.cardrec) entry.cardid = id;
            else if (!card && entry.backid == old) entry.backid = id;
            else continue;
            // An entry the project refuses to write keeps the old number, and
            // so does everything else: nothing of the change is kept.
            const int err = putword(w.proj, w.wind, i, entry);
            if (writerefused(err)) return SInt16(err);
            noteerr(OSErr(err));
        }
        raisenext();
        // An open window that shows the renumbered card or background keeps
        // the new number in its record.
        windloc* list = mainglobals.windlist ? derefas<windloc>(mainglobals.windlist) : nullptr;
        // The list is a plain pointer into a relocatable handle, so this loop must not call
        // anything that can move memory.
        for (SInt16 i = 0; list && i < mainglobals.windcount; ++i) {
            windloc e = list[i];
            if (e.proj != w.proj || e.windrec != w.windrec) continue;
            if (card && e.cardrec == w.cardrec) e.cardid = SInt32(id);
            else if (!card && e.backrec == w.backrec) e.backid = SInt32(id);
            else continue;
            list[i] = e;
            // The current window is a separate copy of its list entry, so it needs the new number
            // too, or it would go on with the old one.
            if (mainglobals.curwind.window == e.window) {
                if (card) mainglobals.curwind.cardid = SInt32(id);
                else mainglobals.curwind.backid = SInt32(id);
            }
        }
        return 0;
    }
    default: return errcantset;
    }
}

SInt16 setname(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    heldvalue value;
    heldref held;
    if (SInt16 err = setprotocol(h, tokens, text, vars, &value.value, &held.ref)) return err;
    held.held = true;
    Str255 name;
    // The name passes through a Str255, so it can be no longer than 255 characters.
    fredtostring(&value.value, name);
    return rename(held.ref, name);
}

SInt16 propname(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    return identity(h, tokens, text, vars, count, value, tkname);
}

SInt16 propid(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    return identity(h, tokens, text, vars, count, value, tkid);
}

SInt16 propnumber(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // The counting forms ("the number of cards") belong to the function, and
    // so does its failure on one of them: an owner that cannot be read
    // ("the number of card fields of card id 99") answers its own error, not
    // that of reading the same words again as an object.
    const SInt16 counted = sysfun(h, tokens, text, vars, count, value);
    // Success, lack of memory and negative errors are final; only other positive errors may lead
    // to a second reading.
    if (counted == 0 || counted == errnomemory || counted < 0) return counted;
    // The index of the token after the word "number": 2 in "the number of", 1 in "number of". The
    // token after that begins the phrase that countedphrase judges.
    const SInt32 phrase = tokens[0].token == tkthe ? 2 : 1;
    const UInt16 after = tokens[phrase].token;
    if ((after == tkof || after == tkleftparen) && countedphrase(tokens + phrase + 1)) return counted;
    // The failed count is dropped, so the error position is set back to -1 before the words are
    // read again as an object.
    interp().errors.offset = -1;
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    objread& ref = held.ref;
    SInt32 number = 0;
    switch (ref.kind) {
    // The index counts from 0 and the number from 1, so the item at index 2 is item 3.
    case objitem: number = ref.itemindex + 1; break;
    case objmenu: number = ref.menu.number; break;
    case objpart: {
        if (!ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) return errnopart;
        const UInt16 cls = loadentry<spot>(ref.partlist, ref.partindex).cls;
        // A part is numbered among those of its own class, itself included. In a list with classes
        // 1, 2, 1, 1 the part at index 3 is number 3, as the part of class 2 does not count.
        for (SInt16 i = 0; i <= ref.partindex; ++i)
            if (loadentry<spot>(ref.partlist, i).cls == cls) ++number;
        break;
    }
    // Positions already count from 1, as the directory walks above show, so nothing is added.
    case objcard: number = ref.location.cardpos; break;
    case objback:
        // The reference carries a background's ID but not its number, which has to be looked up in
        // the window and can fail.
        if (SInt16 err = backidtobacknum(ref.location.proj, ref.location.wind, UInt32(ref.location.backid), &number))
            return err;
        break;
    case objwind: number = ref.location.windid; break;
    case objiota:
        number = iotanumber(&ref);
        // Zero stands for no number found, so it becomes an error and not an answer.
        if (!number) return errnoiota;
        break;
    default: return errsyntax;
    }
    return longtonewfred(number, value);
}

SInt16 propkind(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    const objread& ref = held.ref;
    const char* word = nullptr;
    switch (ref.kind) {
    case objitem: word = "item"; break;
    case objmenu: word = "menu"; break;
    case objpart: {
        if (!ref.partlist) return errnoproperty;
        const UInt16 cls = loadentry<spot>(ref.partlist, ref.partindex).cls;
        // Another class gives no word and ends in errnoproperty below, as do the kinds that the
        // switch does not list.
        word = cls == 0 ? "graphic" : cls == 1 ? "button" : cls == 2 ? "field" : nullptr;
        break;
    }
    case objcard: word = "card"; break;
    case objback: word = "background"; break;
    case objwind: word = "window"; break;
    case objproj: word = "project"; break;
    default: break;
    }
    if (!word) return errnoproperty;
    return textonewfred(word, value);
}

} // namespace props
