// The insert and remove commands: an object's script into or out of the
// front and back scripts, the image filters of a picture graphic (also
// enable and disable filters) and the movies of a window; their menu forms
// go to the menu commands (shell/menubar.h).
#include "card/cardwindow.h"
#include "commands/mediacommands.h"
#include "commands/syscom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/windows.h"
#include "render/filterlist.h"
#include "render/pictinfo.h"
#include "render/picturecache.h"
#include "render/spot.h"
#include "script/eval.h"
#include "script/hier.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/usings.h"
#include "shell/menubar.h"
#include "state/mainglobals.h"
#include "storage/vir.h"

namespace {

// "[editor] front|back": the list number, or -1.
SInt16 listat(const atom* t, SInt32* used) {
    SInt16 editor = 0;
    *used = 0;
    if (t[0].token == tkeditor) {
        editor = 1;
        *used = 1;
    }
    const UInt16 word = t[*used].token;
    ++*used;
    if (word == tkfront) return SInt16(usefront + editor);
    if (word == tkback) return SInt16(useback + editor);
    return -1;
}

// The slot that the running handler's level mirrors: it never removes itself.
usingslot* keepof(hier* h) { return h ? h->slot : nullptr; }

// "script of object into|from [editor] front|back" and "all scripts from ...".
SInt16 lowusing(hier* h, atom* t, const UInt8* text, Handle vars, bool insert) {
    SInt32 used = 0;
    if (t[0].token == tkall) {
        if (t[1].token != tkscripts || t[2].token != tkfrom) return errnofrom;
        const SInt16 list = listat(t + 3, &used);
        if (list < 0) return errsyntax;
        killusings(list, keepof(h));
        return 0;
    }
    if (t[1].token != tkof) return errnoof;
    objread ref{};
    if (SInt16 err = scanobj(h, t + 2, text, vars, &used, &ref)) return err;
    SInt32 at = 2 + used;
    SInt16 err = 0;
    const UInt16 preposition = insert ? UInt16(tkinto) : UInt16(tkfrom);
    if (t[at].token != preposition) err = insert ? errnointo : errnofrom;
    SInt16 list = -1;
    if (!err) {
        list = listat(t + at + 1, &used);
        if (list < 0) err = errsyntax;
    }
    if (!err) usingscript(list, keepof(h), &ref, insert ? 1 : 0);
    writeobj(&ref);
    return err;
}

struct refguard {
    objread* r;
    ~refguard() { writeobj(r); }
};

enum class filterdo { enable, disable, remove };

// "filter which of object" or "[the] filters of object" at t, done to the
// filters of a picture graphic.
SInt16 lowfilters(hier* h, atom* t, const UInt8* text, Handle vars, filterdo what) {
    if (t[0].token == tkthe && t[1].token == tkfilters) ++t;
    const bool all = t[0].token == tkfilters;
    if (!all && t[0].token != tkfilter) return errsyntax;
    ++t;
    SInt32 number = 0, used = 0;
    bool numbered = false;
    Str255 name{};
    if (!all) {
        fred which{};
        if (SInt16 err = expression(h, t, text, vars, &used, &which)) return err;
        const SInt16 err = fredtostring(&which, name);
        disposfred(&which);
        if (err) return err;
        numbered = stringtolong(name, &number) == 0;
        t += used;
    }
    if (t[0].token != tkof) return errnoof;
    objread ref{};
    if (SInt16 err = scanobj(h, t + 1, text, vars, &used, &ref)) return err;
    refguard guard{&ref};
    if (ref.kind != objpart) return errsyntax;
    spot part = getspot(ref.partlist, ref.partindex);
    if (part.cls != classgraphic || part.style == styleline) return errsyntax;
    Handle filters = GetPictFilterHandle(part.alts);
    if (all) {
        if (what == filterdo::remove) {
            SetPictFilterHandle(part.alts, Handle{});
        } else {
            for (SInt32 i = 0, n = countfilters(filters); i < n; ++i)
                enablefilterbyidx(filters, i, what == filterdo::enable ? 1 : 0);
        }
    } else {
        // A number addresses the filter from 1, any other text names it.
        SInt32 index = -1;
        UInt16 found = 0;
        if (numbered && number >= 1 && number <= 32767)
            index = SInt32(number - 1);
        else if (!numbered && filternametoidx(filters, name, &found))
            index = found;
        if (index >= 0) {
            if (what == filterdo::remove)
                (void)killfilterbyidx(filters, index);  // a filter that cannot go stays: nothing to report
            else
                enablefilterbyidx(filters, index, what == filterdo::enable ? 1 : 0);
        }
    }
    putspot(ref.partlist, ref.partindex, part);
    if (ref.location.proj)
        if (SInt16 status = changevir(ref.location.proj, SInt32(ref.partowner))) return status;
    killpictbuffer(&part);
    const WindowRef window = ref.location.window;
    if (what != filterdo::remove || (window && IsValidWindowPtr(window))) drawread(&ref);
    return 0;
}

// "movies [from window]": the movies shown in the window are disposed.
SInt16 removemovies(hier* h, atom* t, const UInt8* text, Handle vars) {
    if (atend(t[1].token)) {
        if (mainglobals.curwind.window) dumpmoovs(mainglobals.curwind.window, 1);
        return 0;
    }
    if (t[1].token != tkfrom) return errextrawords;
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(h, t + 2, text, vars, &used, &ref)) return err;
    refguard guard{&ref};
    if (ref.kind != objwind) return errsyntax;
    if (!atend(t[2 + used].token)) return errextrawords;
    if (ref.location.window && IsValidWindowPtr(ref.location.window)) dumpmoovs(ref.location.window, 1);
    return 0;
}

} // namespace

SInt16 enablefilters(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    return lowfilters(h, atoms + 1, text, vars, atoms[0].token == tkenable ? filterdo::enable : filterdo::disable);
}

SInt16 cominsert(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    atom* t = atoms + (atoms[1].token == tkthe ? 2 : 1);
    if (t[0].token == tkscript) return lowusing(h, t, text, vars, true);
    return insertmenu(h, atoms, text, vars);
}

SInt16 comremove(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    if (atoms[1].token == tkmovies) return removemovies(h, atoms + 1, text, vars);
    atom* t = atoms + (atoms[1].token == tkthe ? 2 : 1);
    if (t[0].token == tkscript || (t[0].token == tkall && t[1].token == tkscripts))
        return lowusing(h, t, text, vars, false);
    if (t[0].token == tkfilter || t[0].token == tkfilters) return lowfilters(h, t, text, vars, filterdo::remove);
    return removemenu(h, atoms, text, vars);
}
