// Field geometry and scroll range.
#include "render/fieldgeometry.h"

#include "render/controlsettings.h"
#include "render/fieldconfig.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"

#include <algorithm>

namespace {

// Shared by all fields: each recalculation of a record with the scroll-bar flag overwrites the
// pair, so read it back before another field is recalculated.
SInt32 pintop = 0, pinbot = 0;

bool textfield(const spot* p) { return p->style == stylerectfield || p->style == stylescrollfield; }
bool hasruler(const spot* p) { return textfield(p) && fieldhasruler(p); }

// Pins instead of letting the cast wrap: -40000 becomes -32768, not a positive coordinate.
SInt16 pin16(SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); }

void insetpen(const spot* part, LongRect* r) {
    WEInsetLongRect(r, spotpenwidth(*part), spotpenheight(*part));
}

} // namespace

SInt16 fieldbarwidth(const spot* part) {
    if (part->style != stylescrollfield && part->style != stylescrolllist) return 0;
    switch (getScrollBarSize(part)) {
        case 0: return mainglobals.sbarwidth;
        case 1: return mainglobals.smallsbarwidth;
        default: return 0;
    }
}

void fldmargins(const spot* part, Rect* m) {
    if (textfield(part))
        *m = (part->flags & spotwidemargins) ? Rect{4, 8, 1, 6} : Rect{1, 3, 1, 3};
    else
        *m = Rect{-1, 3, 3, 3};
    // The bar counts as right margin, with one pixel more when lines don't wrap: wide margins and
    // a 15-pixel bar give 6 + 15 + 1 = 22.
    if (fieldcanscroll(part)) m->right = SInt16(m->right + fieldbarwidth(part) + ((part->flags & spotdontwrap) ? 1 : 0));
}

namespace {

// The rectangles of a field; for the mouse (hit testing) the destination
// starts one pixel higher without wide margins, and neither the ruler strip
// nor the list adjustment applies.
void rectangles(const spot* part, LongRect* dest, LongRect* view, bool formouse) {
    LongRect r;
    WERectToLongRect(&part->rect, &r);
    *view = r;
    WEInsetLongRect(view, 1, 1);
    *dest = r;
    // For text fields each offset is the view's one-pixel inset plus the margin from fldmargins: 5
    // is 1 + 4, 9 is 1 + 8, 7 is 1 + 6.
    if (part->flags & spotwidemargins)
        dest->top += 5, dest->left += 9, dest->right -= 7;
    else
        dest->top += formouse ? 1 : 2, dest->left += 4, dest->right -= 4;
    const SInt32 w = fieldbarwidth(part);
    const bool scrolls = fieldcanscroll(part);
    if (scrolls) {
        // Without wrapping both right edges are set outright, dropping the right margin: a part
        // ending at 200 with a 15-pixel bar gives 184 for both. The pen inset must come after
        // this, or the assignment would discard it.
        if (part->flags & spotdontwrap)
            dest->right = view->right = r.right - w - 1;
        else
            dest->right -= w, view->right -= w;
    }
    if (spotframed(*part)) insetpen(part, dest), insetpen(part, view);
    // Only the destination moves; the view stays put as the window onto the text.
    if (scrolls) WEOffsetLongRect(dest, 0, -getfieldscroll(part));
    if (formouse) return;
    if (hasruler(part)) {
        // Stopping at the bottom keeps a field shorter than the strip from getting an inverted
        // rectangle.
        dest->top = std::min(dest->bottom, dest->top + rulerstrip);
        view->top = std::min(view->bottom, view->top + rulerstrip);
    }
    if ((part->style == stylelistfield || part->style == stylescrolllist) && mainglobals.curwind.tool == tooltext)
        WEOffsetLongRect(dest, 0, -2);
}

// Each edge is pinned by itself, so a long text's height may shrink here; use longdestview where
// the height matters.
void torects(const LongRect& d, const LongRect& v, Rect* dest, Rect* view) {
    *dest = Rect{pin16(d.top), pin16(d.left), pin16(d.bottom), pin16(d.right)};
    *view = Rect{pin16(v.top), pin16(v.left), pin16(v.bottom), pin16(v.right)};
}

} // namespace

void longdestview(const spot* part, LongRect* dest, LongRect* view) { rectangles(part, dest, view, false); }

void ldestview(const spot* part, Rect* dest, Rect* view) {
    LongRect d, v;
    rectangles(part, &d, &v, false);
    torects(d, v, dest, view);
}

void destview(const spot* part, Rect* dest, Rect* view) {
    LongRect d, v;
    rectangles(part, &d, &v, true);
    torects(d, v, dest, view);
}

void controlrect(const spot* part, Rect* b) {
    *b = part->rect;
    if (spotframed(*part)) InsetRect(b, spotpenwidth(*part), spotpenheight(*part));
    // Measured from the right edge inside the pen; a field without a bar gets a rectangle of no
    // width.
    b->left = SInt16(b->right - fieldbarwidth(part));
    if (hasruler(part)) b->top = std::min<SInt16>(b->bottom, SInt16(b->top + rulerstrip));
}

void rulercontrolrect(const spot* part, Rect* b) {
    if (!hasruler(part)) {
        *b = Rect{0, 0, 0, 0};
        return;
    }
    *b = part->rect;
    if (spotframed(*part)) InsetRect(b, spotpenwidth(*part), spotpenheight(*part));
    // Keeps the full strip height even in a shorter field; wefakerulercontrol clips it to the
    // part.
    b->bottom = SInt16(b->top + rulerstrip);
}

// Works from the record's laid-out height and position, not the stored scroll. The early exits
// leave the out arguments unset, and 0 also means an unchanged scroll, so the result doesn't tell
// whether they were filled.
int recalcfldscroll(Handle parts, SInt16 n, WEReference we, bool update, bool adjust, SInt32* value,
                    SInt32* minimum, SInt32* maximum, SInt32* page) {
    if (!parts || n < 0 || n >= spotcount(parts) || !we) return 0;
    spot part = getspot(parts, n);
    LongRect dest, view;
    longdestview(&part, &dest, &view);
    const bool text = textfield(&part);
    // These must match the top and bottom margins of fldmargins.
    const SInt32 top = text ? ((part.flags & spotwidemargins) ? 4 : 1) : -1;
    const SInt32 bottom = text ? 1 : 3;
    if (!GetScrollBarFlag(we)) {
        WESetViewRect(&view, we);
        WESetDestRect(&dest, we);
        return 0;
    }
    LongRect d;
    WEGetDestRect(&d, we);
    const SInt32 height = d.bottom - d.top;
    const SInt32 room = view.bottom - view.top - top - bottom;
    // Text that fits, or starts too low, goes to the top; text ending too high is pulled down to
    // the bottom. With the view from 1 to 101 and margins of 1, room is 98; a 300-pixel text at
    // -250 moves to -200, and its scroll is 202, the maximum.
    if (adjust) {
        if (height <= room || d.top > view.top + top)
            WEOffsetLongRect(&d, 0, view.top + top - d.top);
        else if (d.bottom < view.bottom - bottom)
            WEOffsetLongRect(&d, 0, view.bottom - bottom - d.bottom);
        WESetDestRect(&d, we);
    }
    const SInt32 most = std::max<SInt32>(height - room, 0);
    // Without adjust the text may lie outside its range, so the value is limited here too.
    const SInt32 at = std::clamp<SInt32>(view.top + top - d.top, 0, most);
    if (value) *value = at;
    if (minimum) *minimum = 0;
    if (maximum) *maximum = most;
    if (page) *page = room;
    // Set before the unchanged-scroll exit, so the limits are current either way.
    pintop = view.top + top;
    pinbot = view.bottom - bottom;
    if (at == getfieldscroll(&part)) return 0;
    setfieldscroll(&part, at);
    // part is a local copy; without this the new scroll would be lost.
    putspot(parts, n, part);
    if (update) WEUpdate(RgnHandle(), we);
    return 1;
}

SInt32 fieldpintop() { return pintop; }
SInt32 fieldpinbot() { return pinbot; }
