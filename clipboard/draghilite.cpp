#include "clipboard/draghilite.h"

#include "clipboard/dragstate.h"
#include "platform/appearance.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "state/mainglobals.h"
#include "storage/records.h"

#include <cmath>

namespace {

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
    if (gDrag.dragwindowknown && gDrag.hilitewindow) ValidWindowRgn(gDrag.hilitewindow, gDrag.hiliteregion);
    SetEmptyRgn(gDrag.hiliteregion);
}

void HiliteDragField(DragRef drag, const spot& part) {
    Rect r = part.rect;
    InsetRect(&r, 1, 1);
    if (part.style == 301 || part.style == 303) r.right = SInt16(r.right - mainglobals.sbarwidth);
    ScopedRgn rgn;
    RectRgn(rgn, &r);
    myShowDragHilite(drag, rgn, true);
}

void HiliteDragSpot(DragRef drag, const spot& part) {
    Rect r = part.rect;
    ScopedRgn rgn;
    bool inside = false;
    if (part.style == 301 || part.style == 303) {
        r.right = SInt16(r.right - mainglobals.sbarwidth);
        inside = true;
    }
    RectRgn(rgn, &r);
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
    if (pt.h < out.left || pt.h >= out.right || pt.v < out.top || pt.v >= out.bottom) return false;
    if (part.style < 100 || part.style > 303) return false;
    const Rect& r = part.rect;
    auto inrect = [&](const Rect& q) { return pt.h >= q.left && pt.h < q.right && pt.v >= q.top && pt.v < q.bottom; };
    // Inside the ellipse inscribed in q, shrunk by corner radii when rounding.
    auto inoval = [&](const Rect& q) {
        const double a = (q.right - q.left) / 2.0, b = (q.bottom - q.top) / 2.0;
        if (a <= 0 || b <= 0) return false;
        const double x = pt.h + 0.5 - (q.left + a), y = pt.v + 0.5 - (q.top + b);
        return x * x / (a * a) + y * y / (b * b) <= 1.0;
    };
    auto inroundrect = [&](const Rect& q, int ow, int oh) {
        if (!inrect(q)) return false;
        const int rw = std::min(ow, q.right - q.left) / 2, rh = std::min(oh, q.bottom - q.top) / 2;
        if (rw <= 0 || rh <= 0) return true;
        const int cx = pt.h < q.left + rw ? q.left + rw : pt.h >= q.right - rw ? q.right - rw : pt.h;
        const int cy = pt.v < q.top + rh ? q.top + rh : pt.v >= q.bottom - rh ? q.bottom - rh : pt.v;
        if (cx == pt.h || cy == pt.v) return true;
        const double x = pt.h + 0.5 - cx, y = pt.v + 0.5 - cy;
        return x * x / (double(rw) * rw) + y * y / (double(rh) * rh) <= 1.0;
    };
    switch (part.style) {
    case 100:
    case 105:
    case 106: return true;
    case 101: return inroundrect(out, part.draw[0] ? part.draw[0] : 16, part.draw[1] ? part.draw[1] : 16);
    case 102: return inoval(out);
    case 103: {
        // The line runs corner to corner of its rectangle; within half the
        // pen size and 2 pixels of it.
        const double x0 = r.left, y0 = r.top, x1 = r.right, y1 = r.bottom;
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((pt.h - x0) * dx + (pt.v - y0) * dy) / len2 : 0;
        t = std::max(0.0, std::min(1.0, t));
        const double ex = pt.h - (x0 + t * dx), ey = pt.v - (y0 + t * dy);
        const double reach = (part.pen[0] + part.pen[1]) / 2 + 2;
        return ex * ex + ey * ey <= reach * reach;
    }
    case 201: return inroundrect(r, (r.bottom - r.top) / 2 * 2, (r.bottom - r.top) / 2 * 2);
    case 207: return inoval(r);
    case 104:
    case 107:
    case 108:
    case 202: return inrect(r);
    case 208:
    case 227: return false;
    default: return inrect(r);
    }
}
