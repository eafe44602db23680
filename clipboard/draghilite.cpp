/*
 * Draws the band that marks a drop target during a drag, takes it away again, and tests whether a
 * point lies on a part's shape. The HiliteDrag functions turn a field, part or window into a
 * region and hand it to myShowDragHilite, which saves the pixels under the band before painting
 * it. The band's region, saved pixels, box and window live in gDrag, so myHideDragHilite or the
 * next show can undo it. A repeated call with an unchanged band in the same window draws nothing.
 * lowinsidespot stands apart from this state and works from its arguments alone.
 */
#include "clipboard/draghilite.h"

#include "clipboard/dragstate.h"
#include "platform/appearance.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/hittest.h"
#include "render/outline.h"
#include "render/spot.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "storage/records.h"


namespace {

// Compared on the next show to tell a band of the running drag from a stale one; updated even when
// nothing is drawn.
DragRef previousDrag;
WindowRef previousWindow;

constexpr UInt32 visibleflag = 0x1;

GrafPtr bandport() {
    if (gDrag.dragwindow) return GetWindowPort(gDrag.dragwindow);
    GrafPtr port;
    GetPort(&port);
    return port;
}

// Copies the pixels of the port under the region's bounds into a new world.
void savebits(GrafPtr port, RgnHandle band) {
    Rect box;
    GetRegionBounds(band, &box);
    if (EmptyRect(&box)) return;
    GWorldPtr world{};
    // The world starts at 0,0: a box with top 40, left 100, bottom 90, right 300 gives 0, 0, 50,
    // 200.
    const Rect local{0, 0, SInt16(box.bottom - box.top), SInt16(box.right - box.left)};
    if (NewGWorld(&world, 32, &local, CTabHandle(), GDHandle(), 0) != noErr) return;
    CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(world), &box, &local, srcCopy, RgnHandle());
    gDrag.hilitebits = world;
    gDrag.hilitebox = box;
    gDrag.hilitewindow = gDrag.dragwindow;
}

} // namespace

void restorehilitebits(bool put) {
    if (!gDrag.hilitebits) return;
    if (put) {
        const GrafPtr port = gDrag.hilitewindow ? GetWindowPort(gDrag.hilitewindow) : bandport();
        if (port) {
            PortGuard guard(port);
            const Rect& box = gDrag.hilitebox;
            const Rect local{0, 0, SInt16(box.bottom - box.top), SInt16(box.right - box.left)};
            CopyBits(GetPortBitMapForCopyBits(gDrag.hilitebits), GetPortBitMapForCopyBits(port), &local, &box, srcCopy,
                     RgnHandle());
            QDFlushPortBuffer(port, RgnHandle());
        }
    }
    // The world is released whether or not it was put back, so a second call does nothing.
    DisposeGWorld(gDrag.hilitebits);
    gDrag.hilitebits = GWorldPtr();
}

void myShowDragHilite(DragRef drag, RgnHandle region, bool inside) {
    if (mainglobals.dragstate != kDragTrackingInWindow || !region) {
        previousDrag = drag;
        previousWindow = gDrag.dragwindow;
        return;
    }
    const GrafPtr port = bandport();
    if (!port) return;
    ScopedRgn band;
    CopyRgn(region, band);
    // The band is the region minus itself shrunk by 3 pixels, or the grown region minus the
    // original. A region less than 6 pixels across shrinks to nothing, so all of it becomes band.
    if (inside) {
        ScopedRgn inner;
        CopyRgn(region, inner);
        InsetRgn(inner, 3, 3);
        DiffRgn(band, inner, band);
    } else {
        ScopedRgn outer;
        CopyRgn(region, outer);
        InsetRgn(outer, -3, -3);
        DiffRgn(outer, region, band);
    }
    if (!gDrag.hiliteregion) {
        gDrag.hiliteregion = NewRgn();
        restorehilitebits(false);
    }
    if (gDrag.hilitebits) {
        if (EqualRgn(band, gDrag.hiliteregion) && gDrag.dragwindow == previousWindow) {
            previousDrag = drag;
            return;
        }
        // The band of another drag is stale; that of this drag goes away
        // before the new one is drawn.
        restorehilitebits(drag == previousDrag && !EmptyRgn(gDrag.hiliteregion));
    }
    CopyRgn(band, gDrag.hiliteregion);
    {
        PortGuard guard(port);
        // Saved before painting; otherwise the saved pixels would hold the band itself.
        savebits(port, band);
        PenNormal();
        SetThemePen(kThemeBrushDragHilite, 32, true);
        PaintRgn(band);
        PenNormal();
        ForeColor(blackColor);
    }
    QDFlushPortBuffer(port, RgnHandle());
    previousDrag = drag;
    previousWindow = gDrag.dragwindow;
}

void myHideDragHilite() {
    if (!gDrag.hiliteregion || EmptyRgn(gDrag.hiliteregion) || !gDrag.hilitebits) return;
    restorehilitebits(true);
    // The pixels are already right again, so the window need not redraw this area. This must come
    // before the region is emptied, and hilitewindow is still set because restoring leaves it
    // alone.
    if (gDrag.dragwindowknown && gDrag.hilitewindow) ValidWindowRgn(gDrag.hilitewindow, gDrag.hiliteregion);
    SetEmptyRgn(gDrag.hiliteregion);
}

void HiliteDragField(DragRef drag, const spot& part) {
    Rect r = part.rect;
    InsetRect(&r, 1, 1);
    // Keeps the band off a strip at the right of these two styles: with a right edge of 200 and an
    // sbarwidth of 16, it ends at 183.
    if (part.style == 301 || part.style == 303) r.right = SInt16(r.right - mainglobals.sbarwidth);
    ScopedRgn rgn;
    RectRgn(rgn, &r);
    myShowDragHilite(drag, rgn, true);
}

namespace {

// The outline of a part in rgn; its rectangle for a style without one.
void outlineof(const spot& part, RgnHandle rgn) {
    RgnHandle outline{};
    // The outline returned belongs to this function, which copies and then disposes of it.
    if (getrgnfromspot(&part, &outline) == 0 && outline) {
        CopyRgn(outline, rgn);
        DisposeRgn(outline);
        return;
    }
    RectRgn(rgn, &part.rect);
}

// A rectangle graphic's band: inside its frame when it shows neither fill
// nor picture, else around its rectangle.
void rectanglegraphic(DragRef drag, const spot& part) {
    Rect r = part.rect;
    const bool inside = !part.alts && !spotfilled(part);
    if (inside) InsetRect(&r, spotpenwidth(part), spotpenheight(part));
    ScopedRgn rgn;
    RectRgn(rgn, &r);
    myShowDragHilite(drag, rgn, inside);
}

} // namespace

void HiliteDragTarget(DragRef drag, const spot& part) {
    if (part.cls == 2) return HiliteDragField(drag, part);
    if (part.style == 100) return rectanglegraphic(drag, part);
    ScopedRgn rgn;
    outlineof(part, rgn);
    // Inside the frame of a part that shows one and no picture.
    const bool inside = !part.alts && spotframed(part);
    if (inside) InsetRgn(rgn, spotpenwidth(part), spotpenheight(part));
    myShowDragHilite(drag, rgn, inside);
}

void HiliteDragWindow(DragRef drag, WindowRef window) {
    Rect r;
    GetWindowPortBounds(window, &r);
    ScopedRgn rgn;
    RectRgn(rgn, &r);
    myShowDragHilite(drag, rgn, true);
}

bool lowinsidespot(const spot& part, Point pt, bool showinvisible) {
    if (!(part.flags & visibleflag) && !showinvisible) return false;
    Rect out = part.rect;
    InsetRect(&out, -2, -2);
    if (!PtInRect(pt, &out)) return false;
    if (part.style < 100 || part.style > 303) return false;
    const Rect& r = part.rect;
    // Pen sizes 4 and 2 give a reach of 5; a 1 by 1 pen gives 3.
    const SInt16 reach = SInt16((spotpenwidth(part) + spotpenheight(part)) / 2 + 2);
    switch (part.style) {
    case 100:
    case 105:
    case 106: return true;
    // Tested against the grown rectangle, unlike styles 201 and 207 below, which get no tolerance.
    case 101: return inrecorded(pt, [&] { FrameRoundRect(&out, spotovalwidth(part), spotovalheight(part)); });
    case 102: return inrecorded(pt, [&] { FrameOval(&out); });
    case 103: return ptinline(spotlinestart(part), spotlineend(part), pt, reach) != 0;
    case 104: return inpolygon(part, pt) || nearpolygonedge(part, pt, reach);
    case 107: {
        const Rect oval = spotoval(part);
        Rect ring = oval;
        InsetRect(&ring, -2, -2);
        if (!inrecorded(pt, [&] { FrameOval(&ring); })) return false;
        SInt16 angle = 0;
        PtToAngle(&oval, pt, &angle);
        const int start = spotstartangle(part), end = start + spotarcangle(part);
        // An arc past 360 wraps: start 300 with an arc of 120 ends at 420, so angles from 300 up
        // or to 60 match. An end of exactly 360 also takes this branch, which lets angle 0 count.
        return end < 360 ? start <= angle && angle <= end : angle >= start || angle <= end - 360;
    }
    // Members are tested only once the point is within 2 pixels of the group's rectangle, and each
    // applies its own visibility check.
    case 108:
        // The first of the group's own parts that the point lies on answers.
        for (Size i = 0, n = part.contents ? spotcount(part.contents) : 0; i < n; ++i)
            if (lowinsidespot(getspot(part.contents, i), pt, showinvisible)) return true;
        return false;
    case 201: {
        // Corner ovals are half the height both ways: a height of 20 gives ovals 10 across.
        const SInt16 half = SInt16((r.bottom - r.top) / 2);
        return inrecorded(pt, [&] { FrameRoundRect(&r, half, half); });
    }
    case 202: return inpolygon(part, pt);
    case 207: return inrecorded(pt, [&] { FrameOval(&r); });
    // Listed apart because the default case would accept them by rectangle.
    case 208:
    case 227: return false;
    // Styles 109 to 199 and 231 to 299 pass the earlier range check but are refused here.
    default:
        // The other buttons up to 230 and the fields: their rectangle.
        return ((part.style >= 200 && part.style <= 230) || part.style >= 300) && PtInRect(pt, &r);
    }
}
