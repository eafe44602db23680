// The object clipboard and the object forms of the edit commands.
#include "clipboard/objectclip.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/objectids.h"
#include "clipboard/cardclip.h"
#include "clipboard/clipboardservices.h"
#include "clipboard/gather.h"
#include "externals/externalservices.h"
#include "foundation/errors.h"
#include "foundation/geometry.h"
#include "foundation/nomemory.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/scrap.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "render/controls.h"
#include "render/geometry.h"
#include "render/lists.h"
#include "render/selection.h"
#include "render/spot.h"
#include "script/hier.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/path.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/partcolours.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps deep copies of selected parts in mainglobals.clipspots, with a colour table in clipclut,
// and moves them between windows, this clipboard and the system scrap. Copy and cut put down the
// modes and the open field, append the selected parts to the clipboard, then take the colour table
// and write a picture to the scrap. Cut and clear send delete messages before they remove parts,
// and a handler can stop the removal. Paste appends the copies to the current layer and gives them
// a place, IDs and colours. Copying appends, so the clipboard must be emptied beforehand. A change
// of mainglobals.layerserial tells running work that the parts changed beneath it.
constexpr Size cluttablesize = 2064;  // header and 256 entries
constexpr SInt16 hookchanged = 2034;  // objects changed

bool istextfield(const spot& s) { return s.style == stylerectfield || s.style == stylescrollfield; }
bool islistfield(const spot& s) { return s.style == stylelistfield || s.style == stylescrolllist; }
bool chosen(const spot& s, SInt16 mode) { return mode == 2 || (mode == 1 && s.select != 0) || (mode == 0 && !s.select); }

// The current port, given back at the end of a scope.
struct portsaver {
    GrafPtr port{};
    portsaver() { GetPort(&port); }
    ~portsaver() {
        if (port) SetPort(port);
    }
};

void setwindowport(const windloc* location) {
    if (location && location->window && IsValidWindowPtr(location->window))
        SetPort(GrafPtr(GetWindowPort(location->window)));
}

// Steps before parts are copied or deleted: the modes and the open field
// put down. done is set when the work must end with the status.
SInt16 putdownforedit(bool* done) {
    *done = true;
    // The status -991 means the work was called off rather than failed, so it becomes 0 while done
    // stays true, and the caller returns without copying or deleting.
    if (SInt16 err = putdownmodes()) return err == -991 ? 0 : err;
    const UInt16 serial = mainglobals.layerserial;
    if (SInt16 err = putdownfield()) return err == -991 ? 0 : err;
    // A moved serial means the layers changed while the field was being put down, and a fieldidx
    // of 0 or more means a field is still open. Either way the work ends quietly with 0, because
    // the caller's part lists may no longer be what it started from.
    if (mainglobals.layerserial != serial || mainglobals.fieldidx >= 0) return 0;
    *done = false;
    return 0;
}

// Copies the table in force for the card into the clipboard's colour table.
void takeclut(const windloc* location) {
    if (!mainglobals.colorworld || !mainglobals.clipclut) return;
    Handle source = clutinforce(location);
    const Size size = source ? GetHandleSize(source) : 0;
    if (size <= 0) return;
    // The clipboard table has one fixed size whatever the source holds: a source of 1040 bytes
    // leaves 1024 zero bytes behind it, and one of 3000 bytes is cut off at 2064. The pointers are
    // taken only after this call, since resizing can move a block.
    SetHandleSize(mainglobals.clipclut, cluttablesize);
    if (MemError() != noErr) return;
    UInt8* out = deref(mainglobals.clipclut);
    std::memset(out, 0, std::size_t(cluttablesize));
    std::memcpy(out, derefread(source), std::size_t(std::min(size, cluttablesize)));
    mainglobals.curclut = source;
}

// Marks the card and background records of the window changed.
void markboth(const windloc* location) {
    if (!location->proj) return;
    if (location->cardrec) (void)changevir(location->proj, location->cardrec);
    if (location->backrec) (void)changevir(location->proj, location->backrec);
}

void redraw(const windloc* location) {
    if (!location->window || !IsValidWindowPtr(location->window)) return;
    // The window's record is looked up afresh, so the drawing does not depend on the caller's
    // copy, which may be older than the edit.
    windloc current{};
    if (getwind(location->window, &current)) drawedit(&current, nullptr);
}

// The copy of the selected background and card parts into the clipboard.
SInt16 copyselected(const windloc* location, bool* copied) {
    *copied = false;
    // The size of what will be copied is added up in 64 bits and tested four times over before the
    // first part is cloned. While the background is edited, card parts are left out here, in the
    // copy below and in deleteselected, so the three must agree.
    std::int64_t need = std::int64_t(sizespot(location->backspots, sizeselected));
    if (!location->editback) need += std::int64_t(sizespot(location->cardspots, sizeselected));
    if (nomemory(4 * need)) return errnomemory;
    // Background parts go in before card parts, which sets the order in which a paste lays them
    // down. An error on the card list leaves the background copies in the clipboard.
    if (SInt16 err = clipcopyspot(location->backspots, mainglobals.clipspots, 1)) return err;
    if (!location->editback)
        if (SInt16 err = clipcopyspot(location->cardspots, mainglobals.clipspots, 1)) return err;
    *copied = entrycount<spot>(mainglobals.clipspots) > 0;
    return 0;
}

// Deletes the selected parts after their messages: the status that ended
// the work, else 0; deleted tells whether the parts went.
SInt16 deleteselected(const windloc* location, bool* deleted) {
    *deleted = false;
    if (location->window && !mainglobals.lockmessages) {
        // Both lists get their messages before any part is deleted, so a handler that stops the
        // work leaves all the parts in place. While the background is edited a null handle stands
        // for the card list, and sendelete answers 0 for it.
        for (Handle list : {location->backspots, location->editback ? Handle() : location->cardspots}) {
            const SInt16 status = sendelete(location->window, list);
            // A handler that changed the layers ends the work with 0, and deleted stays false.
            // Callers must therefore test deleted and not the status alone.
            if (status == -991) return 0;
            if (status) return status;
        }
    }
    clipdumpspot(location->backspots, 1, location);
    if (!location->editback) clipdumpspot(location->cardspots, 1, location);
    *deleted = true;
    return 0;
}

void offerchanged(const windloc* location) {
    // Only a change in the current window's project is announced; an edit in another project sends
    // nothing.
    if (location->proj && location->proj == mainglobals.curwind.proj)
        (void)sendxrtnevent(WindowRef(), hookchanged, nullptr);
}

} // namespace

SInt16 clipcopyspot(Handle source, Handle destination, SInt16 mode) {
    if (!source || !destination) return 0;
    // The refusal comes before any text is packed or any part cloned, so source and destination
    // are both untouched then.
    if (int err = nomemory(std::int64_t(sizespot(source, mode)))) return SInt16(err);
    // The first pass brings the stored parts up to date and the second clones them, because
    // clonespot works from the list entry and would miss text held only in a live record. The
    // count is taken once in each pass, so entries appended during the loop are not visited.
    for (Size i = 0, n = entrycount<spot>(source); i < n; ++i) {
        spot s = loadentry<spot>(source, i);
        if (!chosen(s, mode) || !istextfield(s) || !s.textrec) continue;
        // The live record's text is packed into the stored part; the
        // record keeps its changed state.
        const WEReference we(s.textrec);
        // Packing the text must not make an edited field look saved, so a set dirty flag is read
        // beforehand and put back afterwards.
        const SInt32 changed = GetWERecDirtyFlag(we);
        (void)putdownspotwerec(&s, 0);
        if (changed) SetWERecDirtyFlag(we, changed);
        storeentry(source, i, s);
    }
    for (Size i = 0, n = entrycount<spot>(source); i < n; ++i)
        if (chosen(loadentry<spot>(source, i), mode))
            if (OSErr err = clonespot(source, i, destination)) return err;
    return 0;
}

void clipdumpspot(Handle list, SInt16 mode, const windloc* owner) {
    if (!list) return;
    // Scripts are looked up by the part's place in a window, so they are dropped only when the
    // list really is one of the owner's two. The clipboard's own list never matches.
    const bool onwindow = owner && mode == 1 && (list == owner->cardspots || list == owner->backspots);
    for (Size i = 0; i < entrycount<spot>(list); ++i) {
        spot s = loadentry<spot>(list, i);
        if (!chosen(s, mode)) continue;
        if (onwindow) {
            // The ID is built while the part is still in the list at this index, which is why it
            // precedes dumpspot. Without memory for the name this step is skipped and the deletion
            // goes on.
            objread ref = partobjread(*owner, list, SInt16(i));
            if (Handle name = NewHandle(0)) {
                buildspotid(&ref, 9002, name);
                markhier(2, name);
                DisposeHandle(name);
            }
        }
        if (islistfield(s) && s.textrec) setlistmode(&s, false);
        if (isversion4button(s) && spotcontrol(s)) dumpspotcontrol(&s);
        if (istextfield(s) && s.textrec) {
            const WEReference we(s.textrec);
            // If the record about to be disposed belongs to the open field, the globals that name
            // that field are cleared first. Otherwise they would point at a freed record and at an
            // index that another part may take.
            if (mainglobals.fieldwe == we) {
                mainglobals.fieldwe = WEReference();
                mainglobals.fieldspots = Handle();
                mainglobals.fieldidx = -1;
            }
            WEDispose(we);
            s.textrec = 0;
        }
        // The entry is a local copy until it is written back. This must happen before dumpspot
        // runs, so that the list no longer names the text record just disposed.
        storeentry(list, i, s);
    }
    (void)dumpspot(list, mode == 2 ? SInt16(2) : SInt16(1));
}

void emptyobjectclip() {
    if (mainglobals.clipspots) (void)dumpspot(mainglobals.clipspots, 2);
    // A table of size zero is the sign for no colours, which objectpaste tests before it converts
    // any. The handle itself stays for takeclut to resize.
    if (mainglobals.clipclut) SetHandleSize(mainglobals.clipclut, 0);
}

Handle clutinforce(const windloc* location) {
    // Without both records there is nothing to compare and the card's table is used. Equal words
    // also give the card's table: 2 and 2 choose the card, 3 on the card and 2 on the background
    // choose the background.
    if (!location->card || !location->back) return location->cardclut;
    const SInt16 cardword = loadrec<SInt16>(derefread(location->card) + 14);
    const SInt16 backword = loadrec<SInt16>(derefread(location->back) + 14);
    return cardword > backword ? location->backclut : location->cardclut;
}

SInt16 objectcopy(const windloc* location, SInt16* done) {
    *done = 0;
    bool stop = false;
    // A result of 0 does not mean that something was copied: a called-off edit and an empty
    // selection also give 0. Callers have to look at done as well.
    if (SInt16 status = putdownforedit(&stop); stop) return status;
    bool copied = false;
    if (SInt16 err = copyselected(location, &copied)) return err;
    if (!copied) return 0;
    *done = 1;
    redraw(location);
    takeclut(location);
    writedesk(location);
    return 0;
}

SInt16 objectcut(const windloc* location, SInt16* done) {
    // The serial goes up before anything else, so that sendelete or a put-down already under way
    // sees the change if a handler of theirs reaches this cut.
    ++mainglobals.layerserial;
    *done = 0;
    bool stop = false;
    if (SInt16 status = putdownforedit(&stop); stop) return status;
    bool copied = false;
    if (SInt16 err = copyselected(location, &copied)) return err;
    if (!copied) return 0;
    *done = 1;
    bool deleted = false;
    // By now the clipboard holds the copies and done is 1, even if a handler stops the deletion.
    // In that case the parts stay in the window, and the colour table and scrap steps below are
    // not reached.
    if (SInt16 status = deleteselected(location, &deleted); !deleted) return status;
    redraw(location);
    markboth(location);
    takeclut(location);
    writedesk(location);
    offerchanged(location);
    return 0;
}

SInt16 objectclear(const windloc* location) {
    ++mainglobals.layerserial;
    bool stop = false;
    // No memory check or copy comes before the deletion here, since the clipboard is not involved.
    if (SInt16 status = putdownforedit(&stop); stop) return status;
    bool deleted = false;
    if (SInt16 status = deleteselected(location, &deleted); !deleted) return status;
    redraw(location);
    markboth(location);
    offerchanged(location);
    return 0;
}

SInt16 sendelete(WindowRef window, Handle list) {
    if (!list || entrycount<spot>(list) == 0) return 0;
    const UInt16 serial = mainglobals.layerserial;
    for (Size i = 0; i < entrycount<spot>(list); ++i) {
        const spot s = loadentry<spot>(list, i);
        if (!s.select) continue;
        const char* message = s.cls == classgraphic  ? "\015deleteGraphic"
                              : s.cls == classbutton ? "\014deleteButton"
                              : s.cls == classfield  ? "\013deleteField"
                                                     : nullptr;
        if (!message) continue;
        if (OSErr status = spotsend(0, list, SInt16(i), reinterpret_cast<ConstStr255Param>(message), window))
            return status;
        // A handler may add, delete or reorder parts, after which index i could name another part.
        // The loop stops at the first such change, before it reads the list again.
        if (mainglobals.layerserial != serial) return -991;
    }
    return 0;
}

SInt16 objectpaste(SInt16* done) {
    *done = 0;
    checkscrap();
    Handle clip = mainglobals.clipspots;
    if (!clip || entrycount<spot>(clip) == 0) return 0;
    *done = 1;
    // The room asked for is the size of all the parts plus a fixed margin. A refusal still reports
    // done as 1, because there was something to paste.
    if (nomemory(std::int64_t(sizespot(clip, sizeall)) + 40000)) return errnomemory;
    const windloc& w = mainglobals.curwind;
    Handle target = w.editback ? w.backspots : w.cardspots;
    if (!target) return 0;
    mainglobals.curclut = w.editback ? w.backclut : w.cardclut;
    portsaver saved;
    setwindowport(&w);
    // Both layers are unselected before the copies arrive. The copies bring their own selected
    // state, so afterwards the selection consists of pasted parts alone.
    hilitespot(w.backspots, hiliteunselect, 0);
    hilitespot(w.cardspots, hiliteunselect, 0);
    // New parts are appended, so they occupy the indices from first up to count; the loops and the
    // colour change below rely on that range.
    const Size first = entrycount<spot>(target);
    if (SInt16 err = clipcopyspot(clip, target, 2)) return err;
    const Size count = entrycount<spot>(target);
    Rect bounds, interior;
    calcbounds(clip, &bounds, boundsall);
    getinterior(&interior);
    Rect common;
    // Parts that touch the visible interior stay where they were copied. Otherwise one shift
    // centres the whole group and keeps its layout: bounds from 600 to 700 in an interior from 0
    // to 512 give 256 - 650 = -394, so a left edge at 600 lands at 206.
    if (!SectRect(&bounds, &interior, &common)) {
        const SInt16 dh = SInt16((interior.left + interior.right) / 2 - (bounds.left + bounds.right) / 2);
        const SInt16 dv = SInt16((interior.top + interior.bottom) / 2 - (bounds.top + bounds.bottom) / 2);
        for (Size i = first; i < count; ++i) {
            Rect r = loadentry<spot>(target, i).rect;
            OffsetRect(&r, dh, dv);
            mapspot(target, SInt16(i), &r, 0);
        }
    }
    for (Size i = first; i < count; ++i) {
        spot s = loadentry<spot>(target, i);
        // The part being placed is not counted against its own ID.
        const UInt32 old = s.id;
        s.id = 0;
        storeentry(target, i, s);
        s.id = uniqueid(target, old);
        // The pasted button starts without a native control, so it does not share one with the
        // part it was cloned from.
        if (isversion4button(s)) setspotcontrol(s, 0);
        storeentry(target, i, s);
    }
    if (mainglobals.colorworld && mainglobals.clipclut && GetHandleSize(mainglobals.clipclut) > 0) {
        // The colour search is installed for this conversion only, and the two calls must stay
        // paired around it.
        addsearch(1);
        changecolor(target, SInt32(first), SInt32(count), CTabHandle(mainglobals.clipclut));
        delsearch(1);
    }
    drawedit(&mainglobals.curwind, nullptr);
    if (w.proj) (void)changevir(w.proj, w.editback ? w.backrec : w.cardrec);
    (void)sendxrtnevent(WindowRef(), hookchanged, nullptr);
    return 0;
}

void writedesk(const windloc* location) {
    const SInt16 scrapdrawing = mainglobals.scrapdrawing;
    mainglobals.scrapdrawing = 1;
    // The current window's record is replaced for the drawing and put back at the end, together
    // with scrapdrawing. An early return added between would leave both changed.
    const windloc saved = mainglobals.curwind;
    mainglobals.curwind = *location;
    Handle temporary = NewHandle(0);
    PicHandle picture{};
    if (temporary) {
        // The picture is made from a temporary copy of the selected parts, so the drawing does not
        // work on the clipboard's own list. If the copy fails the scrap is left as it was.
        if (clipcopyspot(mainglobals.clipspots, temporary, 1) == 0) {
            HidePen();
            picture = spotopic(temporary);
            ShowPen();
        }
        (void)dumpspot(temporary);
    }
    if (picture) {
        (void)ClearCurrentScrap();  // the scrap is cleared as far as it can be
        // The scrap reference is fetched after the clearing, because clearing makes any earlier
        // reference stale.
        ScrapRef scrap{};
        if (GetCurrentScrap(&scrap) == noErr)
            (void)PutScrapFlavor(scrap, FOUR_CHAR_CODE("PICT"), 0, GetHandleSize(picture), derefread(picture));
        KillPicture(picture);
        // The seed is read after the write, so that it names the scrap just made and not the one
        // that was cleared.
        mainglobals.scrapseed = currentscrap();
        mainglobals.pastepictseed = mainglobals.scrapseed;
    }
    mainglobals.curwind = saved;
    mainglobals.scrapdrawing = scrapdrawing;
}

// --- the clipboard services of the shell ------------------------------------------------

void killall() {
    emptyobjectclip();
    killcardclip();
}

SInt16 putdownstuff() {
    if (SInt16 err = putdownmodes()) return err;
    const UInt16 serial = mainglobals.layerserial;
    if (SInt16 err = putdownfield()) return err;
    // This applies the same test as putdownforedit, but hands -991 to the caller instead of 0, so
    // the caller must itself treat it as a stop.
    if (mainglobals.layerserial != serial || mainglobals.fieldidx >= 0) return -991;
    return 0;
}

void readesk() {
    ScrapRef scrap{};
    if (GetCurrentScrap(&scrap) != noErr) return;
    Size size = 0;
    // A picture wins over text: when a non-empty 'PICT' is present, text is not looked at, even if
    // the picture turns out to be unusable.
    if (GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("PICT"), &size) == noErr && size > 0) {
        // The check precedes the emptying, so a refusal for memory keeps the old object clipboard.
        if (nomemory(4 * std::int64_t(size))) return;
        emptyobjectclip();
        Handle picture = NewHandle(size);
        if (!picture) return;
        Size got = size;
        if (GetScrapFlavorData(scrap, FOUR_CHAR_CODE("PICT"), &got, deref(picture)) != noErr) got = 0;
        // The bounds are read only when at least ten bytes were both announced and delivered. A
        // failed read sets got to 0 and ends here with an empty clipboard.
        if (size > 9 && got > 9) {
            Rect frame;
            QDGetPictureBounds(PicHandle(picture), &frame);
            // An inverted frame is read as an empty one rather than refused.
            const Rect normal{std::min(frame.top, frame.bottom), std::min(frame.left, frame.right), frame.bottom,
                              frame.right};
            // For a top of 50 and a bottom of 20 the stored frame has both at 20, a height of
            // zero.
            QDSetPictureBounds(PicHandle(picture), &normal);
            // A foreign picture comes back as graphic parts.
            Handle parts = pictospot(PicHandle(picture));
            if (parts && mainglobals.clipspots) {
                const Size bytes = GetHandleSize(parts);
                SetHandleSize(mainglobals.clipspots, bytes);
                if (MemError() == noErr && GetHandleSize(mainglobals.clipspots) == bytes) {
                    // The bytes are moved without cloning, so whatever the parts own now belongs
                    // to the clipboard. Only the outer block is freed and parts is cleared, since
                    // the dumpspot below would otherwise free what the clipboard has just taken
                    // over.
                    if (bytes > 0) std::memcpy(deref(mainglobals.clipspots), derefread(parts), std::size_t(bytes));
                    DisposeHandle(parts);
                    parts = Handle();
                } else {
                    SetHandleSize(mainglobals.clipspots, 0);
                }
            }
            if (parts) (void)dumpspot(parts);
        }
        DisposeHandle(picture);
        return;
    }
    if (GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("TEXT"), &size) == noErr && size > 0) (void)TEFromScrap();
}

UInt32 currentscrap() {
    ScrapRef scrap{};
    return GetCurrentScrap(&scrap) == noErr ? scrap.id : 0;
}

void loadscrap() {}
