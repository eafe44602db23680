// clone, bringFront, sendBack, shuffleForward, shuffleBack, undo and redo.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/objectids.h"
#include "card/tools.h"
#include "clipboard/objectclip.h"
#include "commands/syscom.h"
#include "externals/externalservices.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/geometry.h"
#include "foundation/nomemory.h"
#include "foundation/system.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "properties/locations.h"
#include "render/geometry.h"
#include "render/selection.h"
#include "render/spot.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/operands.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Runs the script commands that clone parts, reorder them in layers and step the open field's undo
// history. The clone forms first copy the wanted parts into a temporary list, then append those
// records one at a time to the target list, where ownership passes over with each record. The
// layer commands put down the modes and the open field, then rewrite the records of the current
// list in a new order, since a part's place in the list is its layer. Clones and layer changes end
// by marking the owner changed, redrawing and sending hook 2034, while undo and redo offer their
// own hook before touching the text engine.
constexpr SInt16 hookundo = 2021, hookredo = 2023, hookchanged = 2034;

// The background's list while the background is being edited, else the card's. markcurrent picks
// its record by the same flag, so the two must keep the same choice or the wrong owner is marked.
Handle currentlist() {
    const windloc& w = mainglobals.curwind;
    return w.editback ? w.backspots : w.cardspots;
}

void markcurrent() {
    const windloc& w = mainglobals.curwind;
    if (w.proj) (void)changevir(w.proj, w.editback ? w.backrec : w.cardrec);
}

// Works in the port of the current window while it lasts.
struct windowport {
    GrafPtr saved{};
    windowport() {
        GetPort(&saved);
        // Without a valid window the port stays as it was; the destructor then merely sets the
        // same port again.
        if (WindowRef window = mainglobals.curwind.window; window && IsValidWindowPtr(window))
            SetPort(GrafPtr(GetWindowPort(window)));
    }
    ~windowport() {
        if (saved) SetPort(saved);
    }
};

// A part list freed with its parts at the end of a scope, unless released.
struct heldparts {
    Handle h;
    // NewHandle can fail and leave h null, so users test h before they fill the list.
    heldparts() : h(NewHandle(0)) {}
    // Copying is barred because two holders of one handle would both dump the same list.
    heldparts(const heldparts&) = delete;
    heldparts& operator=(const heldparts&) = delete;
    ~heldparts() {
        if (h) (void)dumpspot(h);
    }
};

// Calls writeobj on the reference at whichever return ends the scope. Code that must write it back
// sooner clears armed first and calls writeobj itself, so that it happens once.
struct refguard {
    objread* r;
    bool armed = true;
    ~refguard() {
        if (armed) writeobj(r);
    }
};

// The steps before the layer order changes: modes and the open field put
// down. done is set when the command must end with the status.
SInt16 putdownforlayers(bool* done) {
    *done = true;
    // The serial is raised and remembered so that the test below can tell whether another layer
    // command started while the modes and the field were being put down.
    ++mainglobals.layerserial;
    const UInt16 serial = mainglobals.layerserial;
    // Status -991 ends the command quietly: done is still true, and the caller returns 0 instead
    // of an error.
    if (SInt16 err = putdownmodes()) return err == -991 ? 0 : err;
    if (SInt16 err = putdownfield()) return err == -991 ? 0 : err;
    // Going on would reorder a list that another layer command has handled meanwhile, or one whose
    // field is still open, so the command ends with 0.
    if (mainglobals.layerserial != serial || mainglobals.fieldidx >= 0) return 0;
    *done = false;
    return 0;
}

// Redraws the area of every part, marks the owner changed and offers the hook.
void layerschanged(Handle list) {
    Rect bounds;
    calcbounds(list, &bounds, boundsall);
    // Empty bounds, as with no parts, or a missing window skip only the drawing; the mark and the
    // hook still follow.
    if (mainglobals.curwind.window && bounds.right > bounds.left && bounds.bottom > bounds.top)
        drawedit(&mainglobals.curwind, &bounds);
    markcurrent();
    (void)sendxrtnevent(WindowRef(), hookchanged, nullptr);
}

// The common bounds of parts, a line with no width or height counting one pixel.
Rect commonbounds(Handle list) {
    // Starts inside out, with top and left at the largest value and bottom and right at the
    // smallest, so the first part replaces all four sides. An empty list would return this
    // reversed rectangle, so callers make sure there is a part first.
    Rect all{32767, 32767, -32768, -32768};
    for (Size i = 0, n = spotcount(list); i < n; ++i) {
        spot s = getspot(list, i);
        Rect r = s.rect;
        if (s.style == styleline) {
            if (r.left == r.right) ++r.right;
            if (r.top == r.bottom) ++r.bottom;
        }
        if (r.top < all.top) all.top = r.top;
        if (r.left < all.left) all.left = r.left;
        if (r.bottom > all.bottom) all.bottom = r.bottom;
        if (r.right > all.right) all.right = r.right;
    }
    return all;
}

// Text that collects the long ID of each new part, one a line.
struct idtext {
    std::vector<UInt8> bytes;
    bool failed = false;
    void add(const windloc* location, Handle list) {
        Handle name = NewHandle(0);
        if (!name) {
            failed = true;
            return;
        }
        // Reads the last part of the list, so add must be called right after a part is appended
        // and before the next one.
        objread ref = partobjread(*location, list, SInt16(spotcount(list) - 1));
        buildspotid(&ref, 9002, name);
        // The return goes in front of every ID but the first, so the text has none at its end.
        if (!bytes.empty()) bytes.push_back('\r');
        const UInt8* p = derefread(name);
        bytes.insert(bytes.end(), p, p + GetHandleSize(name));
        DisposeHandle(name);
    }
    void setresult() const {
        Handle result = mainglobals.result;
        if (!result) return;
        // Replaces the whole former result. With no IDs collected the result becomes empty, and a
        // failed resize skips the copy.
        SetHandleSize(result, Size(bytes.size()));
        if (MemError() == noErr && !bytes.empty()) std::memcpy(deref(result), bytes.data(), bytes.size());
    }
};

// The copy prepared for its target: a free ID there, no native control.
spot prepared(spot s, Handle target) {
    // The ID is chosen against the target as it stands now. Each copy must therefore be appended
    // before the next is prepared, or two copies could be given the same ID.
    s.id = uniqueid(target, s.id);
    if (isversion4button(s)) setspotcontrol(s, 0);
    return s;
}

// Where clones go: the list, the window record of its card, what to mark.
struct destination {
    Handle list{};
    windloc location{};
    bool samecard = false;  // the current card (or its background) of the current window
    bool samewindow = false;
};

// The destination after "to"; error 2 for a reference of another kind.
SInt16 readdestination(hier* path, atom* a, const UInt8* text, Handle vars, SInt32* used, objread* ref,
                       destination* d) {
    // The reference may be partly filled even on an error, so the caller calls writeobj on it in
    // that case too.
    if (SInt16 err = scanobj(path, a, text, vars, used, ref)) return err;
    const windloc& w = ref->location;
    switch (ref->kind) {
    case objcard: d->list = w.cardspots; break;
    case objback: d->list = w.backspots; break;
    case objwind: d->list = w.editback ? w.backspots : w.cardspots; break;
    default: return errsyntax;
    }
    d->location = w;
    // Window, window record and project must all match the current window; samecard asks for the
    // same card record as well. A background reached through another card thus counts as a
    // different card.
    d->samewindow = w.window == mainglobals.curwind.window && w.windrec == mainglobals.curwind.windrec &&
                    w.proj == mainglobals.curwind.proj;
    d->samecard = d->samewindow && w.cardrec == mainglobals.curwind.cardrec;
    return 0;
}

// The options after the parts: "with message", "at" point, "to" destination.
struct cloneoptions {
    bool message = false;
    bool at = false;
    SInt32 h = 0, v = 0;
    bool to = false;
};

// Moves past the two words only when both are there and leaves message alone otherwise. Callers
// can therefore read once before and once after the "at" point without losing an earlier true.
SInt16 readwithmessage(atom* a, SInt32* c, bool* message) {
    if (a[*c].token != tkwith) return 0;
    if (a[*c + 1].token != tkmessage) return errsyntax;
    *c += 2;
    *message = true;
    return 0;
}

// Places the copies into the destination: 37 when the list cannot grow.
SInt16 placeinto(Handle copies, const destination& d, SInt16 dh, SInt16 dv, idtext* ids) {
    // Card and background are both unselected first, so that after the loop only the new parts are
    // selected.
    hilitespot(d.location.cardspots, hiliteunselect, 0);
    hilitespot(d.location.backspots, hiliteunselect, 0);
    for (Size i = 0, n = spotcount(copies); i < n; ++i) {
        spot s = prepared(getspot(copies, i), d.list);
        // Appends the record byte for byte, so for a moment both lists hold the same handles. If
        // this fails, the copies not yet moved still belong to the temporary list and are freed
        // with it.
        if (PtrAndHand(&s, d.list, sizeof s) != noErr) return errnomemory;
        // Without this blank record, the end of heldparts would free data that the destination's
        // part still uses.
        putspot(copies, i, spot{});  // the destination owns it now
        const SInt16 index = SInt16(spotcount(d.list) - 1);
        if (dh || dv) {
            Rect r = s.rect;
            OffsetRect(&r, dh, dv);
            mapspot(d.list, index, &r, 0);
        }
        selone(d.list, index);
        ids->add(&d.location, d.list);
    }
    return 0;
}

void markdestination(const objread& ref, const destination& d) {
    const windloc& w = d.location;
    if (!w.proj) return;
    // A window destination may have taken either list, so its card and background records are both
    // marked, and the window record below.
    if (ref.kind == objcard || ref.kind == objwind) (void)changevir(w.proj, w.cardrec);
    if (ref.kind == objback || ref.kind == objwind) (void)changevir(w.proj, w.backrec);
    if (ref.kind == objwind && w.windrec) (void)changevir(w.proj, w.windrec);
}

void redrawwindow(WindowRef window) {
    // The window's record is looked up afresh, so the drawing does not depend on a location read
    // before the change. A null or unknown window draws nothing.
    windloc w{};
    if (window && getwind(window, &w)) drawedit(&w, nullptr);
}

// Clones the copies to the destination named after "to".
SInt16 clonetodestination(hier* path, atom* a, const UInt8* text, Handle vars, Handle copies, bool message) {
    objread ref{};
    destination d;
    SInt32 used = 0;
    if (SInt16 err = readdestination(path, a, text, vars, &used, &ref, &d)) {
        writeobj(&ref);
        return err;
    }
    refguard guard{&ref};
    SInt32 c = used;
    cloneoptions o;
    o.message = message;
    if (SInt16 err = readwithmessage(a, &c, &o.message)) return err;
    if (a[c].token == tkat) {
        ++c;
        SInt32 n = 0;
        if (SInt16 err = getloc(path, a + c, text, vars, &n, &o.h, &o.v)) return err;
        c += n;
        o.at = true;
        if (SInt16 err = readwithmessage(a, &c, &o.message)) return err;
    }
    // Words the forms do not know end the command: nothing is cloned.
    if (!atend(a[c].token)) return 0;
    // Copies that stay on the same card, or go to the current window named as a window, move 5
    // right and 5 down so they do not hide their sources. On another card or in another window
    // they keep their coordinates.
    SInt16 dh = 5, dv = 5;
    if (o.at) {
        const Rect b = commonbounds(copies);
        // Moves the centre of the whole group to the point and keeps the parts' distances from
        // each other. Copies spanning 100 to 140 have their centre at 120, so h 200 gives dh 80
        // and they land at 180 to 220.
        dh = SInt16(o.h - (b.left + b.right) / 2);
        dv = SInt16(o.v - (b.top + b.bottom) / 2);
    } else if (!d.samewindow || ((ref.kind == objcard || ref.kind == objback) && !d.samecard)) {
        dh = dv = 0;
    }
    idtext ids;
    if (SInt16 err = placeinto(copies, d, dh, dv, &ids)) return err;
    markdestination(ref, d);
    SInt16 status = 0;
    // The status is kept rather than returned here, so the redraw, the hook and the result still
    // follow when the message reports an error.
    if (o.message) status = sendnewspotmessage(&d.location, d.list);
    const WindowRef window = d.location.window;
    guard.armed = false;
    writeobj(&ref);
    redrawwindow(window);
    (void)sendxrtnevent(WindowRef(), hookchanged, nullptr);
    ids.setresult();
    return status;
}

// "clone objects" / "clone selected": the selected parts of the current card.
SInt16 cloneselected(hier* path, atom* a, const UInt8* text, Handle vars) {
    SInt32 c = 0;
    const windloc& w = mainglobals.curwind;
    const UInt32 backsize = sizespot(w.backspots, sizeselected);
    // While the background is edited, selected card parts are left out, both here and in the
    // copying below.
    const UInt32 cardsize = w.editback ? 0 : sizespot(w.cardspots, sizeselected);
    bool at = false, to = false;
    SInt32 h = 0, v = 0;
    if (a[c].token == tkat) {
        ++c;
        SInt32 n = 0;
        if (SInt16 err = getloc(path, a + c, text, vars, &n, &h, &v)) return err;
        c += n;
        if (!atend(a[c].token)) return errsyntax;
        at = true;
    } else if (a[c].token == tkto) {
        ++c;
        // What follows "to" is left unread here; clonetodestination parses it, including any "with
        // message".
        to = true;
    } else if (!atend(a[c].token)) {
        return errsyntax;
    }
    // Nothing selected is no error. It is tested after the words above are checked, but before a
    // "to" destination is read.
    if (backsize + cardsize == 0) return 0;
    // Widened to 64 bits before the multiplication, so that four times a large size cannot
    // overflow.
    if (nomemory(4 * (std::int64_t(backsize) + std::int64_t(cardsize)))) return errnomemory;
    heldparts copies;
    if (!copies.h) return errnomemory;
    // Background parts are copied before card parts, so they also come first, and so lower, among
    // the new parts.
    if (SInt16 err = clipcopyspot(w.backspots, copies.h, 1)) return err;
    if (!w.editback)
        if (SInt16 err = clipcopyspot(w.cardspots, copies.h, 1)) return err;
    if (spotcount(copies.h) == 0) return 0;
    if (to) return clonetodestination(path, a + c, text, vars, copies.h, false);
    // All copies go into this one list: outside background editing, clones of selected background
    // parts become card parts.
    Handle target = currentlist();
    windowport port;
    hilitespot(w.cardspots, hiliteunselect, 0);
    hilitespot(w.backspots, hiliteunselect, 0);
    SInt16 dh = 5, dv = 5;
    if (at) {
        const Rect b = commonbounds(copies.h);
        dh = SInt16(h - (b.left + b.right) / 2);
        dv = SInt16(v - (b.top + b.bottom) / 2);
    }
    idtext ids;
    bool complete = true;
    for (Size i = 0, n = spotcount(copies.h); i < n; ++i) {
        spot s = prepared(getspot(copies.h, i), target);
        Rect r = s.rect;
        OffsetRect(&r, dh, dv);
        if (PtrAndHand(&s, target, sizeof s) != noErr) {
            // Parts already placed stay in the list, so the marking, drawing and hook below still
            // run. Only then is the error returned, and the result keeps its former text.
            complete = false;
            break;
        }
        putspot(copies.h, i, spot{});
        const SInt16 index = SInt16(spotcount(target) - 1);
        mapspot(target, index, &r, 0);
        selone(target, index);
        ids.add(&mainglobals.curwind, target);
    }
    markcurrent();
    if (w.window) drawedit(&mainglobals.curwind, nullptr);
    (void)sendxrtnevent(WindowRef(), hookchanged, nullptr);
    if (!complete) return errnomemory;
    ids.setresult();
    return 0;
}

// "clone" of one part named by reference.
SInt16 clonepart(hier* path, atom* a, const UInt8* text, Handle vars) {
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, a, text, vars, &used, &ref)) {
        writeobj(&ref);
        return err;
    }
    refguard guard{&ref};
    if (ref.kind != objpart) return errsyntax;
    SInt32 c = used;
    cloneoptions o;
    if (SInt16 err = readwithmessage(a, &c, &o.message)) return err;
    if (a[c].token == tkat) {
        ++c;
        SInt32 n = 0;
        if (SInt16 err = getloc(path, a + c, text, vars, &n, &o.h, &o.v)) return err;
        c += n;
        o.at = true;
        if (SInt16 err = readwithmessage(a, &c, &o.message)) return err;
    } else if (a[c].token == tkto) {
        ++c;
        o.to = true;
    }
    // Words left over are an error here, unlike after "to", where clonetodestination ends without
    // cloning.
    if (!o.to && !atend(a[c].token)) return errsyntax;
    const UInt32 size = size1spot(ref.partlist, ref.partindex);
    if (size == 0) return errsyntax;
    if (nomemory(4 * std::int64_t(size))) return errnomemory;
    heldparts copies;
    if (!copies.h) return errnomemory;
    if (OSErr err = clonespot(ref.partlist, ref.partindex, copies.h)) return SInt16(err);
    if (spotcount(copies.h) == 0) return 0;
    if (o.to) return clonetodestination(path, a + c, text, vars, copies.h, o.message);
    Handle list = ref.partlist;
    // The copy joins the list of its original, whose ID is taken there, so a free one is needed
    // before the append.
    spot s = prepared(getspot(copies.h, 0), list);
    Rect r = s.rect;
    if (o.at)
        loctorect(SInt16(o.h), SInt16(o.v), &r);
    else
        OffsetRect(&r, 5, 5);
    windloc location = ref.location;
    windloc open{};
    // The window's present record replaces the one in the reference when the window can be found;
    // the unselecting, marking and message below use it.
    if (location.window && getwind(location.window, &open)) location = open;
    hilitespot(location.cardspots, hiliteunselect, 0);
    hilitespot(location.backspots, hiliteunselect, 0);
    SInt16 status = 0;
    idtext ids;
    if (PtrAndHand(&s, list, sizeof s) == noErr) {
        putspot(copies.h, 0, spot{});
        const SInt16 index = SInt16(spotcount(list) - 1);
        mapspot(list, index, &r, 0);
        selone(list, index);
        ids.add(&location, list);
    } else {
        status = errnomemory;
    }
    // The list decides which record is marked: a part from the background marks the background,
    // any other the card.
    if (location.proj) (void)changevir(location.proj, list == location.backspots ? location.backrec : location.cardrec);
    guard.armed = false;
    writeobj(&ref);
    redrawwindow(location.window);
    // Sent only when the part was really appended, and after the window shows it.
    if (o.message && !status) status = sendnewspotmessage(&location, list);
    (void)sendxrtnevent(WindowRef(), hookchanged, nullptr);
    ids.setresult();
    return status;
}

// Steps the open field's undo history; a beep when it has nothing to step.
SInt16 undoredo(bool redo) {
    // A negative index means no field is open. The null reference then leads to the beep without
    // calling the text engine.
    WEReference we = mainglobals.fieldidx >= 0 ? mainglobals.fieldwe : WEReference();
    if (!we || (redo ? WERedo(we) : WEUndo(we)) != noErr) {
        // An empty history is answered with a beep and status 0, so a script goes on.
        VLBeep();
        return 0;
    }
    windowport port;
    if (mainglobals.fieldspots) invalspot(mainglobals.fieldspots, mainglobals.fieldidx);
    return 0;
}

} // namespace

SInt16 comclone(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (a[0].token == tkobjects) return cloneselected(path, a + 1, text, vars);
    // The word "objects" is optional after "selected"; one or two atoms are skipped so that
    // parsing starts at the options.
    if (a[0].token == tkselected) return cloneselected(path, a + (a[1].token == tkobjects ? 2 : 1), text, vars);
    return clonepart(path, a, text, vars);
}

SInt16 combring(hier*, atom* atoms, const UInt8*, Handle) {
    if (!atend(atoms[1].token)) return errsyntax;
    const bool front = atoms[0].token == tkbringfront;
    bool done = false;
    if (SInt16 status = putdownforlayers(&done); done) return status;
    Handle list = currentlist();
    if (!list) return 0;
    const Size n = spotcount(list);
    if (n > 0) {
        std::vector<spot> order;
        order.reserve(std::size_t(n));
        for (int pass = 0; pass < 2; ++pass) {
            // Two passes keep the order within each group. With A and C selected in A B C D,
            // bringing to front gives B D A C and sending to back gives A C B D; the end of the
            // list is the front.
            const bool wantselected = front ? pass == 1 : pass == 0;
            for (Size i = 0; i < n; ++i) {
                const spot s = getspot(list, i);
                if ((s.select != 0) == wantselected) order.push_back(s);
            }
        }
        // Each part matches exactly one pass, so order holds n records and fits the list without
        // resizing it.
        std::memcpy(deref(list), order.data(), order.size() * sizeof(spot));
    }
    windowport port;
    layerschanged(list);
    return 0;
}

SInt16 comshuffle(hier*, atom* atoms, const UInt8*, Handle) {
    if (!atend(atoms[1].token)) return errsyntax;
    const bool forward = atoms[0].token == tkshuffleforward;
    bool done = false;
    if (SInt16 status = putdownforlayers(&done); done) return status;
    Handle list = currentlist();
    const Size n = spotcount(list);
    if (n == 0) return 0;
    std::vector<spot> parts;
    for (Size i = 0; i < n; ++i) parts.push_back(getspot(list, i));
    if (forward) {
        // Goes from the front down so that neighbours move together. With A and B selected in A B
        // C, B changes with C first, then A with C, giving C A B. Selected parts already at the
        // front find no unselected part above them and stay.
        for (Size i = n - 1; i >= 0; --i) {
            if (!parts[std::size_t(i)].select) continue;
            for (Size j = i + 1; j < n; ++j)
                if (!parts[std::size_t(j)].select) {
                    std::swap(parts[std::size_t(i)], parts[std::size_t(j)]);
                    break;
                }
        }
    } else {
        // The mirror case runs upward from the back: with B and C selected in A B C, the steps
        // give B A C and then B C A.
        for (Size i = 0; i < n; ++i) {
            if (!parts[std::size_t(i)].select) continue;
            for (Size j = i - 1; j >= 0; --j)
                if (!parts[std::size_t(j)].select) {
                    std::swap(parts[std::size_t(i)], parts[std::size_t(j)]);
                    break;
                }
        }
    }
    std::memcpy(deref(list), parts.data(), parts.size() * sizeof(spot));
    windowport port;
    layerschanged(list);
    return 0;
}

SInt16 comundo(hier*, atom* atoms, const UInt8*, Handle) {
    // Only the bare command is offered to the hook, and a nonzero answer means it has been dealt
    // with. With further words the field's history is stepped directly.
    if (atend(atoms[1].token) && sendxrtnevent(WindowRef(), hookundo, nullptr)) return 0;
    return undoredo(false);
}

SInt16 comredo(hier*, atom* atoms, const UInt8*, Handle) {
    if (atend(atoms[1].token) && sendxrtnevent(WindowRef(), hookredo, nullptr)) return 0;
    return undoredo(true);
}
