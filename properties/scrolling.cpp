// Scrolling: the scroll of card windows (also the offset of a background),
// the vertical scroll of scrolling fields and lists, and the largest scroll
// of a scrolling field.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldscrolls.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/controls.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "properties/heldref.h"
#include "properties/locations.h"
#include "properties/properties.h"
#include "render/fieldconfig.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/eval.h"
#include "script/objread.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>

namespace props {
namespace {

// Reads and sets how far windows, scrolling fields and scrolling lists are scrolled, and reads the
// largest scroll of a scrolling field. The getters resolve the reference and take the value from
// the scroll bars or the part. The setters check the target, give the reference up while the new
// value is evaluated, then resolve it again from the start of the statement before changing
// anything. Windows and backgrounds share setwindowscroll; setscroll itself handles fields and
// lists, limiting and storing the value and redrawing when it has changed and the part shows.
bool openwindow(const objread& ref) { return ref.location.window && IsValidWindowPtr(ref.location.window); }

// partindex counts from 0, so a list of three parts takes 0 to 2. Entries are loaded and stored
// here after this test.
bool inlist(const objread& ref) {
    return ref.kind == objpart && ref.partlist && ref.partindex >= 0 && ref.partindex < entrycount<spot>(ref.partlist);
}

// Sets the card scroll bars of the open window and draws it again.
void scrollwindow(const windloc& w, SInt32 h, SInt32 v) {
    modedown(w.window);
    if (w.hscroll) SetControl32BitValue(w.hscroll, h);
    if (w.vscroll) SetControl32BitValue(w.vscroll, v);
    modeup(w.window);
    drawframe(w.window);
}

// A point value after "to": any error of the point is 2; negative
// coordinates become 0; words after it 19.
SInt16 readscrollpoint(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 at, SInt32* ph, SInt32* pv) {
    SInt32 used = 0;
    if (getloc(h, tokens + at, text, vars, &used, ph, pv)) return errsyntax;
    if (tokens[at + used].token != tkendofline) return errextrawords;
    *ph = std::max<SInt32>(*ph, 0);
    *pv = std::max<SInt32>(*pv, 0);
    return 0;
}

SInt16 setwindowscroll(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 at, heldref& held) {
    SInt32 ph = 0, pv = 0;
    // The caller's tests were made on the reference given up here, so the target is looked up anew
    // after the evaluation and openwindow is asked again before the bars are touched. held is the
    // caller's own object and ends up with the new reference.
    held.release();
    if (SInt16 err = readscrollpoint(h, tokens, text, vars, at, &ph, &pv)) return err;
    SInt32 again = 0;
    if (SInt16 err = dofront(h, tokens, text, vars, &again, &held.ref, 1)) return err;
    held.held = true;
    if (!openwindow(held.ref)) return errnowindow;
    scrollwindow(held.ref.location, ph, pv);
    return 0;
}

} // namespace

SInt16 propscroll(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    const objread& ref = held.ref;
    if (ref.kind == objwind) {
        if (ref.location.plugin || mainglobals.curwind.plugin) return errrestrictedproperty;
        if (!openwindow(ref)) return errnowindow;
        const windloc& w = ref.location;
        // An axis without a scroll bar reads as 0, so the answer still has both coordinates.
        const SInt32 hv = w.hscroll ? GetControl32BitValue(w.hscroll) : 0;
        const SInt32 vv = w.vscroll ? GetControl32BitValue(w.vscroll) : 0;
        Handle out{};
        if (SInt16 err = loctonewh(SInt16(hv), SInt16(vv), &out)) return err;
        return givehandtofred(out, value) ? errnomemory : 0;
    }
    if (ref.kind != objpart) return errsyntax;
    if (!inlist(ref)) return errnopart;
    const spot s = loadentry<spot>(ref.partlist, ref.partindex);
    if (s.style == stylescrollfield) return longtonewfred(getfieldscroll(&s), value);
    if (s.style == stylescrolllist) return longtonewfred(spotlistscroll(s), value);
    return errnoscroll;
}

SInt16 propmaxscroll(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    const objread& ref = held.ref;
    if (ref.kind != objpart) return errsyntax;
    if (!inlist(ref)) return errnopart;
    const spot s = loadentry<spot>(ref.partlist, ref.partindex);
    // Scrolling lists are refused here, although propscroll answers for them.
    if (s.style != stylescrollfield) return errnoscroll;
    SInt32 maximum = 0;
    // Without a maximum the getter fails; setscroll in the same case carries on with no upper
    // limit.
    if (!fieldmaxscroll(&ref, &s, &maximum)) return errnullhandle;
    return longtonewfred(maximum, value);
}

SInt16 setscroll(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    SInt32 at = 0;
    heldref held;
    if (SInt16 err = dofront(h, tokens, text, vars, &at, &held.ref, 1)) return err;
    held.held = true;
    if (held.ref.kind == objwind) {
        if (held.ref.location.plugin || mainglobals.curwind.plugin) return errrestrictedproperty;
        if (!openwindow(held.ref)) return errnowindow;
        return setwindowscroll(h, tokens, text, vars, at, held);
    }
    if (held.ref.kind != objpart) return errsyntax;
    if (!inlist(held.ref)) return errnopart;
    {
        const spot s = loadentry<spot>(held.ref.partlist, held.ref.partindex);
        // A part that cannot scroll is refused before the value is evaluated, so such a statement
        // has none of the value's side effects.
        if (s.style != stylescrollfield && s.style != stylescrolllist) return errnoscroll;
    }
    held.release();
    // The value, then "without buffering".
    fred value{};
    SInt32 used = 0;
    if (expression(h, tokens + at, text, vars, &used, &value)) return errsyntax;
    at += used;
    // "without buffering" is accepted and stepped over; nothing below depends on it.
    if (tokens[at].token == tkwithout) {
        if (tokens[at + 1].token != tkbuffering) {
            disposfred(&value);
            return errsyntax;
        }
        at += 2;
    }
    if (tokens[at].token != tkendofline) {
        disposfred(&value);
        return errextrawords;
    }
    SInt32 n = 0;
    const SInt16 converr = fredtolong(&value, &n);
    disposfred(&value);
    if (converr) return converr;
    SInt32 again = 0;
    if (SInt16 err = dofront(h, tokens, text, vars, &again, &held.ref, 1)) return err;
    held.held = true;
    objread& ref = held.ref;
    if (!inlist(ref)) return errnopart;
    spot s = loadentry<spot>(ref.partlist, ref.partindex);
    n = std::max<SInt32>(n, 0);
    SInt32 old = 0;
    if (s.style == stylescrolllist) {
        n = std::min<SInt32>(n, 32000);
        old = spotlistscroll(s);
        const ListHandle list = ListHandle(s.textrec);
        // LScroll moves by a number of rows, not to a row, so it gets the difference: 7 when going
        // from 3 to 10, -7 on the way back. The scroll is stored below even when the part has no
        // live list.
        if (list && IsValidList(list)) LScroll(0, n - old, list);
        setspotarea(s, 4, UInt16(n));
    } else {
        SInt32 maximum = 0;
        if (fieldmaxscroll(&ref, &s, &maximum)) n = std::min(n, maximum);
        // The old scroll has to be read before the new one is set, because the redraw below
        // depends on the difference.
        old = getfieldscroll(&s);
        setfieldscroll(&s, n);
        dumpfield();
    }
    // s is a copy of the entry; what the branches above set in it reaches the part list here.
    storeentry(ref.partlist, ref.partindex, s);
    if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
    // n is compared after limiting: asking for 500 where the maximum is 200 and the field already
    // stands at 200 draws nothing, though the entry is still stored.
    if (n != old && showsref(ref) && spotshown(s)) {
        if (s.style == stylescrollfield) placefieldtext(&ref, &s, n);
        drawread(&ref);
    }
    return 0;
}

// A background is scrolled through the bars of its window, so the value is a point, as for a
// window, and not a single number, as for a field.
SInt16 setoffset(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    SInt32 at = 0;
    heldref held;
    if (SInt16 err = dofront(h, tokens, text, vars, &at, &held.ref, 1)) return err;
    held.held = true;
    if (held.ref.kind != objback) return errsyntax;
    if (!openwindow(held.ref)) return errnowindow;
    return setwindowscroll(h, tokens, text, vars, at, held);
}

} // namespace props
