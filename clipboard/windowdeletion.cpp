// Deleting the current window with every card, background and page it owns,
// and deleting a menu from its project and from every menu set.
#include "clipboard/windowdeletion.h"

#include "foundation/errors.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "script/path.h"
#include "shell/layering.h"
#include "state/mainglobals.h"
#include "shell/menubar.h"
#include "state/menuline.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "storage/directory.h"
#include "script/objread.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const UInt8 msgdeletecard[] = "\x0A" "deleteCard";
const UInt8 msgdeleteback[] = "\x10" "deleteBackground";
const UInt8 msgdeletewindow[] = "\x0C" "deleteWindow";

constexpr int menusetcount = 16;
constexpr Size pagelistat = 66;  // the page list of a window record

template <class T> T fixedpart(Handle h) { return loadrec<T>(derefread(h)); }

// The 0-based position of the book whose record is recid in an index; -1
// when it is not there.
SInt32 findbook(starfile* sf, Handle index, UInt32 recid) {
    const SInt32 total = SInt32(fixedpart<librec>(index).count);
    for (SInt32 n = 1; n <= total; ++n) {
        book b{};
        if (getbook(sf, index, n, &b) != 0) break;
        if (b.record == recid) return n - 1;
    }
    return -1;
}

// Removes entry n (from 0) of an index and an emptied rack.
OSErr deleteobj(starfile* sf, Handle index, SInt32 n) {
    if (fixedpart<librec>(index).rackcount == 0) return noErr;
    if (int err = deletebook(sf, index, n + 1); err > 1 || err < 0) return OSErr(err);
    librec l = fixedpart<librec>(index);
    if (l.count) --l.count;
    storerec(deref(index), l);
    if (int err = dropemptyrack(sf, index); err > 1 || err < 0) return OSErr(err);
    return noErr;
}

// Deletes a window record and every page, card and background it owns.
OSErr trashobjects(starfile* sf, SInt32 windowrecord) {
    std::vector<dirref> pages;
    {
        RecordRef wind;
        if (OSErr err = wind.take(sf, windowrecord)) return err;
        const UInt16 count = fixedpart<windrec>(wind.get()).pagecount;
        const Size size = GetHandleSize(wind.get());
        for (Size k = 0; k < count && pagelistat + (k + 1) * Size(sizeof(dirref)) <= size; ++k)
            pages.push_back(loadrec<dirref>(derefread(wind.get()) + pagelistat + k * Size(sizeof(dirref))));
        if (OSErr err = wind.release()) return err;
    }
    std::vector<UInt32> backs;
    for (const dirref& page : pages) {
        std::vector<word> words;
        {
            RecordRef leaf;
            if (OSErr err = leaf.take(sf, SInt32(page.record))) return err;
            const Size size = GetHandleSize(leaf.get());
            for (Size k = 0; k < SInt16(page.count) && 2 + (k + 1) * Size(sizeof(word)) <= size; ++k)
                words.push_back(loadrec<word>(derefread(leaf.get()) + 2 + k * Size(sizeof(word))));
            if (OSErr err = leaf.release()) return err;
        }
        for (const word& w : words) {
            if (OSErr err = deletevir(sf, SInt32(w.card))) return err;
            if (std::find(backs.begin(), backs.end(), w.back) != backs.end()) continue;
            if (OSErr err = deletevir(sf, SInt32(w.back))) return err;
            backs.push_back(w.back);
        }
        if (OSErr err = deletevir(sf, SInt32(page.record))) return err;
    }
    return deletevir(sf, windowrecord);
}

// Removes the window from the project's window index; position is its
// 0-based place there (-1 when it is not found).
OSErr removewindow(starfile* sf, SInt32 windowrecord, SInt32* position) {
    *position = -1;
    RecordRef lib;
    if (OSErr err = lib.take(sf, 1)) return err;
    *position = findbook(sf, lib.get(), UInt32(windowrecord));
    if (*position >= 0) {
        if (OSErr err = trashobjects(sf, windowrecord)) return err;
        if (OSErr err = deleteobj(sf, lib.get(), *position)) return err;
        if (OSErr err = lib.changed()) return err;
    }
    if (OSErr err = savevir(sf, 1)) return err;
    if (OSErr err = lib.release()) return err;
    return flushvir(sf);
}

bool sameproject(const starfile* sf, SInt16 vref, SInt32 dirid, ConstStr255Param name) {
    return sf->vrefnum == vref && sf->parentdirid == dirid && EqualString(sf->name, name, false, true);
}

// One of the delete messages: done is set when the deletion must end.
SInt16 senddeletion(const UInt8* message, UInt32 stamp, bool* done) {
    *done = true;
    if (OSErr status = cardsend(message, 0, mainglobals.curwind.window)) return status;
    if (mainglobals.curwind.windstamp != stamp) return 0;
    *done = false;
    return 0;
}

void currentfromfront() {
    windloc w{};
    if (WindowRef front = topwindow(); front && getwind(front, &w)) mainglobals.curwind = w;
}

// Takes the closed window out of its project's file: through the project
// when it is still open (windows open after it are renumbered), else
// through the file opened for the purpose (closing its last window closed
// the project).
SInt16 removefromfile(SInt32 windowrecord, SInt16 vref, SInt32 dirid, ConstStr255Param name) {
    starfile* open = mainglobals.projlist;
    while (open && !sameproject(open, vref, dirid, name)) open = open->next;
    if (open) {
        SInt32 position = -1;
        if (OSErr err = removewindow(open, windowrecord, &position)) return err;
        if (position >= 0) {
            for (SInt16 k = 0; k < mainglobals.windcount; ++k) {
                windloc other = loadentry<windloc>(mainglobals.windlist, k);
                if (other.proj != open || other.windid <= position + 1) continue;
                --other.windid;
                storeentry(mainglobals.windlist, k, other);
            }
        }
        currentfromfront();
        return 0;
    }
    if (OSErr check = verifystar(vref, dirid, name); check != 1000) return verifystr(check);
    // closevir deletes the project it closes.
    auto* temporary = new starfile{};
    if (OSErr err = openvir(vref, dirid, name, temporary)) {
        delete temporary;
        return err;
    }
    SInt32 position = -1;
    const OSErr err = removewindow(temporary, windowrecord, &position);
    const OSErr closing = closevir(temporary);
    return err ? err : closing;
}

} // namespace

SInt16 deletecurrentwindow() {
    windloc& w = mainglobals.curwind;
    if (w.plugin) return errrestrictedcommand;
    starfile* sf = w.proj;
    if (!sf || islocked(sf)) return 0;
    const SInt32 windowrecord = w.windrec;
    const SInt16 vref = sf->vrefnum;
    const SInt32 dirid = sf->parentdirid;
    Str255 name;
    std::memcpy(name, sf->name, std::size_t(sf->name[0]) + 1);
    ++mainglobals.newserial;
    if (!mainglobals.lockmessages) {
        const UInt32 stamp = w.windstamp;
        bool done = false;
        for (const UInt8* message : {msgdeletecard, msgdeleteback, msgdeletewindow})
            if (SInt16 status = senddeletion(message, stamp, &done); done) return status;
    }
    // Closing the player's last window ends the player, once the window is
    // out of its file.
    bool ending = false;
    SInt16 closed = 0;
    {
        QuitHold hold;
        const SInt16 locked = mainglobals.lockmessages;
        mainglobals.lockmessages = 1;
        closed = closewindow();
        mainglobals.lockmessages = locked;
        ending = hold.asked();
    }
    if (closed) return closed == -991 ? 0 : closed;
    currentfromfront();
    hilitewindows();
    const SInt16 status = removefromfile(windowrecord, vref, dirid, name);
    if (ending) {
        noteerr(status);  // nobody is left to answer it: the player ends
        endplayer();
    }
    return status;
}

SInt16 deletemenu(objread* ref) {
    const menuline line = ref->menu;
    starfile* sf = line.project;
    if (!sf) return 0;
    // A project that cannot take the deletion keeps the menu, in every menu
    // bar too.
    if (OSErr err = refusalof(sf)) return err;
    // The project stays open through its first record while the reference
    // gives back the menu record it holds (a record in use is not deleted).
    RecordRef head;
    if (OSErr err = head.take(sf, 1)) return err;
    writeobj(ref);
    ref->kind = objnone;
    RecordRef index;
    if (OSErr err = index.take(sf, 2)) return err;
    const SInt32 position = findbook(sf, index.get(), line.recid);
    const UInt16 saved = mainglobals.menuset;
    for (int set = 0; set < menusetcount; ++set) {
        mainglobals.menuset = UInt16(set);
        menuline found{};
        SInt16 at = -1;
        if (hasmenu(sf, line.number, &found, &at)) deleteline(at);
        Handle lines = currentline();
        for (SInt16 k = 0, n = currentnumlines(); k < n; ++k) {
            menuline e = loadentry<menuline>(lines, k);
            if (e.project != sf || position < 0 || e.number <= position + 1) continue;
            --e.number;
            storeentry(lines, k, e);
        }
    }
    mainglobals.menuset = saved;
    buildmenubar();
    drawmenubar();
    if (OSErr err = deletevir(sf, SInt32(line.recid))) return err;
    if (position >= 0)
        if (OSErr err = deleteobj(sf, index.get(), position)) return err;
    if (OSErr err = index.changed()) return err;
    if (OSErr err = savevir(sf, 2)) return err;
    if (OSErr err = index.release()) return err;
    if (OSErr err = flushvir(sf)) return err;
    return head.release();
}
