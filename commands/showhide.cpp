// The show and hide commands: parts and windows (optionally moved), the menu
// bar, the message box, grouped text, movie controllers, selection handles
// and flipping through cards.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/navigation.h"
#include "card/painting.h"
#include "card/textgraphics.h"
#include "commands/mediacommands.h"
#include "commands/move.h"
#include "commands/syscom.h"
#include "files/deletefolder.h"
#include "files/filelayer.h"
#include "files/forms.h"
#include "files/paths.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/geometry.h"
#include "foundation/tokens.h"
#include "platform/events.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "properties/windowprops.h"
#include "render/controls.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/destination.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/run.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "shell/messagebox.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/vir.h"

#include <algorithm>

namespace {

bool restricted() { return mainglobals.curwind.plugin != 0; }

constexpr SInt16 pointertool = 601;
constexpr UInt32 visibleflag = 0x1;

// "at h, v": the point, and the tokens it took (0 without "at").
SInt16 readat(hier* path, atom* a, const UInt8* text, Handle vars, SInt32* used, Point* at, bool* given) {
    *used = 0;
    *given = false;
    if (a->token != tkat) return 0;
    HandleGuard points;
    SInt32 count = 0;
    if (SInt16 err = getloclist(path, a + 1, text, vars, &count, points.out())) return err;
    if (GetHandleSize(points.get()) != Size(sizeof(Point))) return errsyntax;
    *at = derefas<Point>(points.get())[0];
    *used = 1 + count;
    *given = true;
    return 0;
}

// The union of two rectangles; an empty one counts as nothing.
Rect unionof(const Rect& a, const Rect& b) {
    if (EmptyRect(&a)) return b;
    if (EmptyRect(&b)) return a;
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

// Ends the editing that the part is in: painting, a text graphic, the open field.
SInt16 putdownpart(const windloc& where, SInt16 index) {
    const WindowRef window = where.window;
    if (!window) return 0;
    if (mainglobals.paintidx == index && mainglobals.paintwind == window)
        if (SInt16 err = putdownbmap()) return err;
    if (mainglobals.graphidx == index && mainglobals.graphwind == window) putdowngraph();
    if (mainglobals.fieldidx == index && mainglobals.fieldwind == window) return putdownfield();
    return 0;
}

SInt16 showhidepart(hier* path, atom* a, const UInt8* text, Handle vars, objread& ref, bool show) {
    Rect before{};
    calcspot(ref.partlist, ref.partindex, &before);
    if (show) {
        Point at{};
        bool given = false;
        SInt32 used = 0;
        if (SInt16 err = readat(path, a, text, vars, &used, &at, &given)) return writeobj(&ref), err;
        if (!atend(a[used].token)) return writeobj(&ref), errextrawords;
        if (given) {
            Rect r = getspot(ref.partlist, ref.partindex).rect;
            loctorect(at.h, at.v, &r);
            mapspot(ref.partlist, ref.partindex, &r, 0);
        }
    } else if (!atend(a->token)) {
        writeobj(&ref);
        return errextrawords;
    }
    spot part = getspot(ref.partlist, ref.partindex);
    part.flags = show ? (part.flags | visibleflag) : (part.flags & ~visibleflag);
    putspot(ref.partlist, ref.partindex, part);
    SInt16 status = changevir(ref.location.proj, SInt32(ref.partowner));
    if (!status && ref.location.window) {
        if (show) {
            Rect after{};
            calcspot(ref.partlist, ref.partindex, &after);
            const Rect both = unionof(before, after);
            drawedit(&ref.location, &both);
        } else {
            drawread(&ref);
        }
    }
    const windloc where = ref.location;
    const SInt16 index = ref.partindex;
    writeobj(&ref);
    if (status) return status;
    return putdownpart(where, index);
}

SInt16 showhidewindow(hier* path, atom* a, const UInt8* text, Handle vars, objread& ref, bool show) {
    if (restricted()) return writeobj(&ref), errrestrictedcommand;
    const WindowRef window = ref.location.window;
    if (!show) {
        if (!atend(a->token)) return writeobj(&ref), errmessagebox;
        if (!window) return writeobj(&ref), errnowindow;
        setwindowlatentvis(window, 0);
        ShowHide(window, false);
        writeobj(&ref);
        hilitewindows();
        return 0;
    }
    if (!window) return writeobj(&ref), errnowindow;
    Point at{};
    bool given = false;
    SInt32 used = 0;
    if (SInt16 err = readat(path, a, text, vars, &used, &at, &given)) return writeobj(&ref), err;
    if (!atend(a[used].token)) return writeobj(&ref), errextrawords;
    if (given) {
        Rect r{};
        windtorect(window, &r);
        loctorect(at.h, at.v, &r);
        rectowind(&r, window);
        windrec record = windowrecord(ref.location);
        record.rect = r;
        storewindowrecord(ref.location, record);
        if (SInt16 err = changevir(ref.location.proj, ref.location.windrec)) return writeobj(&ref), err;
    }
    const bool wasvisible = IsWindowVisible(window);
    windloc where{};
    getwind(window, &where);
    setwindowlatentvis(window, 1);
    ShowHide(window, true);
    writeobj(&ref);
    orderwindows();
    hilitewindows();
    if (!wasvisible) drawedit(&where, nullptr);
    return 0;
}

SInt16 showhideobject(hier* path, atom* a, const UInt8* text, Handle vars, bool show) {
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, a, text, vars, &used, &ref)) return err;
    if (ref.kind == objpart) return showhidepart(path, a + used, text, vars, ref, show);
    if (ref.kind == objwind) return showhidewindow(path, a + used, text, vars, ref, show);
    writeobj(&ref);
    return errsyntax;
}

// Goes to the next card n times, stopping at a click (clicked set), a user
// abort (48) or a failure of going.
SInt16 showutil(SInt32 n, bool* clicked) {
    *clicked = false;
    if (n < 1) return 0;
    form destination{};
    destination.card.kind = selnext;
    destination.card.value = mainglobals.curwind.cardpos;
    SInt16 status = 0;
    for (SInt32 i = 0; i < n && !status; ++i) {
        status = gotowindow(&destination);
        if (status) break;
        status = isabort(0);
        if (status) break;
        if (isclick()) {
            *clicked = true;
            FlushEvents(mDownMask | mUpMask, 0);
            break;
        }
        destination.card.value = mainglobals.curwind.cardpos;
    }
    disposeform(&destination);
    return status;
}

// show cards, show all cards, show n cards (the statement's last word is "cards").
SInt16 showcards(hier* path, atom* a, const UInt8* text, Handle vars) {
    const SInt16 locked = mainglobals.lockmessages;
    mainglobals.lockmessages = 1;
    SInt16 status = 0;
    bool clicked = false;
    if (a->token == tkcards) {
        // The loop waits for the user's click: it takes in the input that
        // waits (on a headless run's clock time passes only so) and the
        // steps of a headless run reach it. Once no input can come, the
        // click and cancel polls look at the next pass, the last.
        const velevents::UserWait waiting;
        for (bool last = false; !status && !clicked;) {
            status = showutil(1, &clicked);
            if (status || clicked || last) break;
            velevents::pump(0);
            if (velhost::noinputtocome()) {
                pollsnow();
                last = true;
            }
        }
        if (status == errabort) {
            FlushEvents(keyDownMask | keyUpMask | autoKeyMask, 0);
            status = 0;
        }
    } else {
        SInt32 n = 0;
        if (a->token == tkall && a[1].token == tkcards) {
            n = SInt32(windowrecord(mainglobals.curwind).cardcount);
        } else {
            fred value{};
            SInt32 used = 0;
            status = expression(path, a, text, vars, &used, &value);
            if (!status) {
                status = fredtolong(&value, &n);
                disposfred(&value);
            }
            if (!status && a[used].token != tkcards) status = errsyntax;
        }
        if (!status) status = showutil(n, &clicked);
        if (status == statmoved) status = 0;
    }
    mainglobals.lockmessages = locked;
    return status;
}

// Whether the statement's last word is "cards".
bool endsincards(const atom* a) {
    while (!atend(a[1].token)) ++a;
    return a->token == tkcards;
}

// The forms both commands share; *done false for an object.
SInt16 sharedforms(atom* a, bool show, bool* done) {
    *done = true;
    switch (a->token) {
    case tkgroup:
        mainglobals.showgroups = show ? 1 : 0;
        drawedit(&mainglobals.curwind, nullptr);
        return 0;
    case tkmenubar:
        if (restricted()) return errrestrictedcommand;
        if (!atend(a[1].token)) return errextrawords;
        if (show) (void)showmenu();  // the height of the bar shown is not asked for here
        else hidemenu();
        return 0;
    case tkmovie:
    case tkcontrollers: {
        const atom* b = a->token == tkmovie ? a + 1 : a;
        if (b->token != tkcontrollers) break;
        if (!atend(b[1].token)) return errextrawords;
        if (mainglobals.moviecount) showhidecontrollers(show ? 1 : 0);
        return 0;
    }
    case tkhelp:
    case tkballoon:
        if (show) return errunsupported;
        return atend(a[1].token) ? 0 : errextrawords;
    default: break;
    }
    *done = false;
    return 0;
}

// ["the"] "message" ["box" | "window"]: true with *status when the words are that form.
bool messageform(hier* path, atom* a, const UInt8* text, Handle vars, bool show, SInt16* status) {
    if (a->token == tkthe) ++a;
    if (a->token != tkmessage) return false;
    ++a;
    if (a->token == tkbox || a->token == tkwindow) ++a;
    if (restricted()) return *status = errrestrictedcommand, true;
    if (show) {
        Point at{};
        bool given = false;
        SInt32 used = 0;
        if ((*status = readat(path, a, text, vars, &used, &at, &given))) return true;
        a += used;
        if (!atend(a->token)) return *status = errextrawords, true;
        if (given && mainglobals.msgwind) {
            Rect r{};
            windtorect(mainglobals.msgwind, &r);
            loctorect(at.h, at.v, &r);
            rectowind(&r, mainglobals.msgwind);
        }
        showmes();
    } else {
        if (!atend(a->token)) return *status = errextrawords, true;
        hidemes();
    }
    *status = 0;
    return true;
}

// ["the"] "extension" "of" ["file"] path: true with *status when the words
// are that form, whose file then shows its name extension or hides it.
bool extensionform(hier* path, atom* a, const UInt8* text, Handle vars, bool show, SInt16* status) {
    if (a->token == tkthe) ++a;
    if (a->token != tkextension) return false;
    ++a;
    if (a->token != tkof) return *status = errnoof, true;
    ++a;
    if (a->token == tkfile) ++a;
    Handle name{};
    SInt32 used = 0;
    if ((*status = exprhandle(path, a, text, vars, &used, &name))) return true;
    HandleGuard guard(name);
    if (!atend(a[used].token)) return *status = errextrawords, true;
    FSRef ref;
    if (scriptpathref(name, &ref)) return *status = errfilesystem, true;
    FSSpec spec;
    if (FSRefMakeFSSpec(&ref, &spec)) return *status = putresulttext(resultnofilefound), true;
    // Finder information that cannot be written leaves the name as it was shown.
    (void)LSSetExtensionHiddenForRef(&ref, !show);
    (void)FNNotifyByFileFSSpec(&spec);  // a notice nobody hears needs nothing more
    *status = 0;
    return true;
}

} // namespace

SInt16 comshow(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (a->token == tkselected) {
        windloc& w = mainglobals.curwind;
        const SInt16 tool = w.tool;
        w.tool = pointertool;
        putwind(w.window, &w);
        drawedit(&w, nullptr);
        w.tool = tool;
        putwind(w.window, &w);
        return 0;
    }
    bool done = false;
    SInt16 status = sharedforms(a, true, &done);
    if (done) return status;
    if (extensionform(path, a, text, vars, true, &status)) return status;
    if (messageform(path, a, text, vars, true, &status)) return status;
    if (endsincards(a)) return showcards(path, a, text, vars);
    return showhideobject(path, a, text, vars, true);
}

SInt16 comhide(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    bool done = false;
    SInt16 status = sharedforms(a, false, &done);
    if (done) return status;
    if (extensionform(path, a, text, vars, false, &status)) return status;
    if (messageform(path, a, text, vars, false, &status)) return status;
    return showhideobject(path, a, text, vars, false);
}
