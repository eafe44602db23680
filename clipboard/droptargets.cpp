// The targets a drag can drop into: the open field, another field, a
// graphic that takes picture data; only the topmost part under the mouse is
// judged.
#include "clipboard/dragfavorites.h"
#include "clipboard/draghilite.h"
#include "clipboard/dragstate.h"
#include "platform/controls.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/fields.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"

namespace {

// The bit a part's flags must carry before any test here accepts it as a target.
constexpr UInt32 allowdropflag = 0x20000;

bool textflavor() {
    return gDrag.dragflavor == FOUR_CHAR_CODE("TEXT") || gDrag.dragflavor == FOUR_CHAR_CODE("RTF ");
}

// A field that can take the drag: drops allowed, text editable, and text
// or a field that holds objects.
bool takesdrop(const spot& part) {
    if (!(part.flags & allowdropflag) || (part.flags & spotlocktext) || fieldisreadonly(&part)) return false;
    return textflavor() || allowsobjects(&part);
}

// Works in global coordinates on the bounds of the content region, so no port has to be set. A
// null window holds no point.
bool inwindowcontent(WindowRef window, Point global) {
    if (!window) return false;
    Rect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    return PtInRect(global, &content);
}

// The topmost part under the point (card coordinates): the card's list (the
// background's while it is edited), then the background's; skip names a
// part to pass over (the one being dragged).
SInt16 topmostpart(const windloc& w, Point pt, Handle* list, Handle skiplist, SInt16 skipindex) {
    const bool showall = showinvisibles(w.wind);
    // Walks from the end of the list because later parts lie in front: with three parts it tries
    // 2, 1, 0 and stops at the first hit. A null list gives -1.
    auto walk = [&](Handle parts) -> SInt16 {
        if (!parts) return -1;
        for (SInt32 i = spotcount(parts) - 1; i >= 0; --i) {
            // List and index must both match, since the same index in the other list is a
            // different part.
            if (parts == skiplist && i == skipindex) continue;
            if (lowinsidespot(getspot(parts, SInt16(i)), pt, showall)) return SInt16(i);
        }
        return -1;
    };
    // While the background is edited the card's parts are left out, and the second walk below is
    // skipped because the background has already been searched.
    Handle first = w.editback ? w.backspots : w.cardspots;
    SInt16 n = walk(first);
    if (n >= 0) {
        *list = first;
        return n;
    }
    if (!w.editback && (n = walk(w.backspots)) >= 0) {
        *list = w.backspots;
        return n;
    }
    return -1;
}

bool inpicturespot(const spot& part, Point pt, bool showall) {
    // Of the styles 100 to 107 the switch leaves 100, 101, 102, 104 and 107 for the point test.
    if (!(part.flags & allowdropflag) || part.style < 100 || part.style > 107) return false;
    switch (part.style) {
    case 103:
    case 105:
    case 106: return false;
    default: return lowinsidespot(part, pt, showall);
    }
}

} // namespace

// Converts by moving the port's origin to the scroll position for a moment; a missing scroll bar
// counts as 0. If the port's top left is at global h 100, v 200 and the card is scrolled 30 across
// and 50 down, global h 110, v 205 becomes h 40, v 55.
Point dragcardpoint(WindowRef window, const windloc& location, Point global) {
    PortGuard guard(GetWindowPort(window));
    Rect bounds;
    GetPortBounds(GetWindowPort(window), &bounds);
    SetOrigin(SInt16(location.hscroll ? GetControl32BitValue(location.hscroll) : 0),
              SInt16(location.vscroll ? GetControl32BitValue(location.vscroll) : 0));
    GlobalToLocal(&global);
    // SetOrigin changes the port itself, so the old origin must go back or later drawing in the
    // window would be shifted.
    SetOrigin(bounds.left, bounds.top);
    return global;
}

// Tests the point against the text view of the open field and does not walk the part lists. The
// target fields are cleared first so that a miss leaves no old target behind; list, index and
// record are written on success alone.
bool DragIsInOpenField(Point global, Handle* list, SInt16* index, WEReference* record) {
    gDrag.targetobj = spot{};
    gDrag.inopenfield = false;
    const WEReference we = mainglobals.fieldwe;
    // A negative index, a missing record or list, or an index at or past the end of the list means
    // there is no open field; getspot below relies on this check.
    if (mainglobals.fieldidx < 0 || !we || !mainglobals.fieldspots ||
        mainglobals.fieldidx >= spotcount(mainglobals.fieldspots))
        return false;
    const WindowRef window = mainglobals.fieldwind;
    windloc w{};
    if (!inwindowcontent(window, global) || !getwind(window, &w)) return false;
    const Point pt = dragcardpoint(window, w, global);
    LongRect view;
    WEGetViewRect(&view, we);
    // The top and left edges belong to the view, the bottom and right edges do not, as with
    // PtInRect.
    if (pt.v < view.top || pt.v >= view.bottom || pt.h < view.left || pt.h >= view.right) return false;
    const spot part = getspot(mainglobals.fieldspots, mainglobals.fieldidx);
    if (!takesdrop(part)) return false;
    gDrag.targetobj = part;
    gDrag.inopenfield = true;
    *list = mainglobals.fieldspots;
    *index = mainglobals.fieldidx;
    *record = we;
    return true;
}

// Relies on gDrag.dragwindow and gDrag.targetdesk having been filled in for the window under the
// mouse, which dragwindowknown vouches for.
bool DragIsInOtherField(Point global, Handle* list, SInt16* index, WEReference* record) {
    gDrag.targetobj = spot{};
    const WindowRef window = gDrag.dragwindow;
    if (!gDrag.dragwindowknown || !inwindowcontent(window, global)) return false;
    const windloc& w = gDrag.targetdesk;
    const Point pt = dragcardpoint(window, w, global);
    Handle parts{};
    const SInt16 n = topmostpart(w, pt, &parts, Handle(), -1);
    if (n < 0) return false;
    spot part = getspot(parts, n);
    // The open field is left to DragIsInOpenField, which uses its live record,
    // mainglobals.fieldwe.
    if (parts == mainglobals.fieldspots && n == mainglobals.fieldidx && window == mainglobals.fieldwind) return false;
    if (part.cls != classfield || (part.style != 300 && part.style != 301) || !takesdrop(part)) return false;
    WEReference we;
    // The text record is looked for first in the current target, so repeated calls over one field
    // reuse it, then in the part itself, where 0 and 0xFFFFFFFF both mean none. A new one is made
    // as a last resort.
    if (gDrag.targetq == parts && gDrag.targetidx == n && gDrag.targetrec) {
        we = WEReference(gDrag.targetrec);
    } else if (part.textrec && part.textrec != 0xFFFFFFFF) {
        we = WEReference(part.textrec);
    } else {
        LongRect dest, view;
        longdestview(&part, &dest, &view);
        PortGuard guard(GetWindowPort(window));
        we = westupidertext(&dest, &view, &part, fieldisreadonly(&part), fieldismonostyle(&part));
        if (!we) return false;
        // The new record shows the text where the field is scrolled to.
        wesetscroll(&part, getfieldscroll(&part));
        // part is a local copy handed by address to the calls above, so it is stored back to keep
        // what they changed in it.
        putspot(parts, n, part);
    }
    if (fieldcanscroll(&part)) SetScrollBarFlag(we, true);
    gDrag.targetobj = part;
    *list = parts;
    *index = n;
    *record = we;
    return true;
}

namespace {

// The topmost part under the global point of the window under the drag,
// the part being dragged out of that window passed over; -1 for none. pt
// gets the point in card coordinates.
SInt16 partunderdrag(Point global, Handle* list, Point* pt) {
    const WindowRef window = gDrag.dragwindow;
    if (!gDrag.dragwindowknown || !inwindowcontent(window, global)) return -1;
    const windloc& w = gDrag.targetdesk;
    *pt = dragcardpoint(window, w, global);
    const objread& dragged = gDrag.dragread;
    // A part is passed over just when the drag carries a part out of this same window. Otherwise
    // the null list and -1 match nothing in topmostpart.
    const bool own = dragged.kind == objpart && dragged.location.window == window;
    return topmostpart(w, *pt, list, own ? dragged.partlist : Handle(), own ? dragged.partindex : -1);
}

} // namespace

bool DragIsInPictureDataContainer(Point global, Handle* list, SInt16* index) {
    gDrag.targetobj = spot{};
    Handle parts{};
    Point pt{};
    const SInt16 n = partunderdrag(global, &parts, &pt);
    if (n < 0) return false;
    const spot part = getspot(parts, n);
    if (!inpicturespot(part, pt, showinvisibles(gDrag.targetdesk.wind))) return false;
    gDrag.targetobj = part;
    *list = parts;
    *index = n;
    return true;
}

bool DragIsOnFavoritePart(Point global, DragRef drag, Handle* list, SInt16* index) {
    gDrag.targetobj = spot{};
    Handle parts{};
    Point pt{};
    const SInt16 n = partunderdrag(global, &parts, &pt);
    if (n < 0) return false;
    const spot part = getspot(parts, n);
    // Being read-only rules out fields alone; a part of another class needs just the flag before
    // its favourite flavours are compared with the drag.
    if (!(part.flags & allowdropflag) || (part.cls == classfield && fieldisreadonly(&part))) return false;
    if (!partfavoritedrag(drag, part)) return false;
    gDrag.targetobj = part;
    *list = parts;
    *index = n;
    return true;
}

// Unlike the other tests, this one leaves gDrag.targetobj as it was. Buttons of styles 200 to 202
// with the drop flag qualify.
bool DragIsOnIconButton(Point global, Handle* list, SInt16* index) {
    Handle parts{};
    Point pt{};
    const SInt16 n = partunderdrag(global, &parts, &pt);
    if (n < 0) return false;
    const spot part = getspot(parts, n);
    if (part.cls != classbutton || part.style < 200 || part.style > 202 || !(part.flags & allowdropflag)) return false;
    *list = parts;
    *index = n;
    return true;
}
