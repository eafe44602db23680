/*
 * Bends a tracked point or rectangle to the modifier keys. The routines ending in "with" take the
 * key state as an argument and do the work; the short forms hand them shift() or the modifiers of
 * the current event. Both kinds change the caller's point or rectangle in place. An axis lock
 * lasts only through the caller's axis variable, which has to be axisopen when a drag begins.
 */
#include "card/drawgeometry.h"

#include "platform/events.h"
#include "state/mainglobals.h"
#include "shell/utilities.h"

#include <algorithm>
#include <cstdlib>

namespace {

SInt32 width(const Rect& r) { return SInt32(r.right) - r.left; }
SInt32 height(const Rect& r) { return SInt32(r.bottom) - r.top; }

// The axis lock of a point about an anchor.
void axislock(bool shifted, Point anchor, Point* pt, SInt16* axis) {
    if (*axis == axisopen && shifted) {
        const Rect r = pointsrect(anchor, *pt);
        // Under 2 pixels both ways the direction is still unclear, so the point stays on the
        // anchor. Once chosen, the axis holds even if shift is let go.
        if (width(r) < 2 && height(r) < 2) {
            *pt = anchor;
            return;
        }
        *axis = width(r) > height(r) ? axishorizontal : axisvertical;
    }
    if (*axis == axisvertical) pt->h = anchor.h;
    if (*axis == axishorizontal) pt->v = anchor.v;
}

} // namespace

Rect pointsrect(Point a, Point b) {
    return Rect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}

void shiftrectwith(bool shifted, Rect* r, Point start, Point end) {
    if (!shifted) return;
    // The shorter side wins and the corner at start stays put: 10,10 to 50,40 becomes 10,10 to
    // 40,40.
    const SInt32 size = std::min(width(*r), height(*r));
    if (start.h < end.h)
        r->right = SInt16(r->left + size);
    else
        r->left = SInt16(r->right - size);
    if (start.v < end.v)
        r->bottom = SInt16(r->top + size);
    else
        r->top = SInt16(r->bottom - size);
}

void shiftpointwith(bool shifted, Point anchor, Point* pt, SInt16 force) {
    if (!shifted && !force) return;
    const Rect r = pointsrect(anchor, *pt);
    // A tie goes to the vertical.
    if (width(r) > height(r))
        pt->v = anchor.v;
    else
        pt->h = anchor.h;
}

void constrainwith(UInt16 modifiers, Point anchor, Point* pt, SInt16* axis) {
    axislock(modifiers & shiftKey, anchor, pt, axis);
}

void proconwith(UInt16 modifiers, Point anchor, Point ref, Point* pt, SInt16* axis) {
    const Rect reference = pointsrect(anchor, ref);
    const SInt32 w = width(reference), h = height(reference);
    if ((modifiers & (shiftKey | cmdKey)) == (shiftKey | cmdKey) && w > 0 && h > 0) {
        const SInt32 dh = SInt32(pt->h) - anchor.h, dv = SInt32(pt->v) - anchor.v;
        // Keeps the proportions of the reference. With 40 by 20 and the mouse 30 across, 5 down, k
        // is 15; 5 is less, so the width becomes 40 * 5 / 20 = 10.
        const SInt32 k = SInt16(std::abs(dh * h / w));
        if (std::abs(dv) < k) {
            const SInt32 across = std::abs(w * dv / h);
            pt->h = SInt16(anchor.h + (dh < 0 ? -across : across));
        } else {
            pt->v = SInt16(anchor.v + (dv < 0 ? -k : k));
        }
        return;
    }
    axislock(modifiers & shiftKey, ref, pt, axis);
}

void shiftrect(Rect* r, Point start, Point end) { shiftrectwith(shift(), r, start, end); }
void shiftpoint(Point anchor, Point* pt, SInt16 force) { shiftpointwith(shift(), anchor, pt, force); }
void constrain(Point anchor, Point* pt, SInt16* axis) {
    constrainwith(mainglobals.event.modifiers, anchor, pt, axis);
}
void procon(Point anchor, Point ref, Point* pt, SInt16* axis) {
    proconwith(mainglobals.event.modifiers, anchor, ref, pt, axis);
}
