// Points, rectangles, regions in handles, clipping and pen visibility.
#include "platform/quickdraw/internal.h"

#include <algorithm>
#include <cmath>

using namespace qd;

// --- points and rectangles -------------------------------------------------------

void SetPt(Point* pt, SInt16 h, SInt16 v) {
    // Point stores v before h, the reverse of the argument order here; every braced Point in this
    // code follows that.
    if (pt) *pt = Point{v, h};
}
void AddPt(Point src, Point* dst) {
    if (dst) *dst = Point{SInt16(dst->v + src.v), SInt16(dst->h + src.h)};
}
void SubPt(Point src, Point* dst) {
    if (dst) *dst = Point{SInt16(dst->v - src.v), SInt16(dst->h - src.h)};
}
Boolean EqualPt(Point a, Point b) { return a == b; }

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    if (r) *r = Rect{top, left, bottom, right};
}

void OffsetRect(Rect* r, SInt16 dh, SInt16 dv) {
    if (r) *r = Rect{SInt16(r->top + dv), SInt16(r->left + dh), SInt16(r->bottom + dv), SInt16(r->right + dh)};
}

// Negative amounts grow the rectangle. One that closes up becomes all zeros: a width of 10 inset
// by 5 leaves nothing.
void InsetRect(Rect* r, SInt16 dh, SInt16 dv) {
    if (!r) return;
    Rect out{SInt16(r->top + dv), SInt16(r->left + dh), SInt16(r->bottom - dv), SInt16(r->right - dh)};
    *r = emptyrect(out) ? Rect{0, 0, 0, 0} : out;
}

// Both sources must be non-null; only dst may be null, when just the answer is wanted.
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst) {
    Rect r = sectrect(*a, *b);
    if (dst) *dst = r;
    return !emptyrect(r);
}

void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
    if (dst) *dst = unionrect(*a, *b);
}

// Left and top edges belong to the rectangle, right and bottom do not.
Boolean PtInRect(Point pt, const Rect* r) {
    return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

Point PinRect(const Rect* r, Point pt) {
    if (!r) return pt;
    // The highest result is high - 1, since the far edge lies outside: in 0 to 10, 12 becomes 9.
    // The max keeps an empty range at low, so 5 to 5 gives 5 and not 4.
    const auto pin = [](SInt16 x, SInt16 low, SInt16 high) {
        return x < low ? low : x >= high ? std::max(low, SInt16(high - 1)) : x;
    };
    return Point{pin(pt.v, r->top, r->bottom), pin(pt.h, r->left, r->right)};
}

void Pt2Rect(Point a, Point b, Rect* dst) {
    if (dst) *dst = Rect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}

Boolean EqualRect(const Rect* a, const Rect* b) { return a && b && *a == *b; }
Boolean EmptyRect(const Rect* r) { return !r || emptyrect(*r); }

void PtToAngle(const Rect* r, Point pt, SInt16* angle) {
    if (!r || !angle) return;
    // Scale both offsets by the other side so the rectangle becomes a square.
    double w = std::max(1, r->right - r->left), h = std::max(1, r->bottom - r->top);
    // Distances from the centre, doubled so that no half is lost. In a rectangle 100 wide and 50
    // high the top right corner gives dx 5000 and dy -5000, hence 45 degrees although the true
    // slope is flatter.
    double dx = (2.0 * pt.h - r->left - r->right) * h;
    double dy = (2.0 * pt.v - r->top - r->bottom) * w;
    if (dx == 0 && dy == 0) {
        *angle = 0;
        return;
    }
    // With the arguments in this order 0 points up and angles grow clockwise: right is 90, and
    // left comes out as -90, which the next step turns into 270.
    double degrees = std::atan2(dx, -dy) * 180.0 / M_PI;
    long a = std::lround(degrees);
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;
    *angle = SInt16(a);
}

void MapPt(Point* pt, const Rect* src, const Rect* dst) {
    if (!pt || !src || !dst) return;
    long sw = src->right - src->left, sh = src->bottom - src->top;
    // A source without width or height has no scale, so the point stays as it is.
    if (sw == 0 || sh == 0) return;
    // Multiplies before dividing to keep precision: from 0..10 to 100..200, 3 becomes 100 + 300 /
    // 10 = 130. The results are clamped before they are narrowed to 16 bits.
    long h = dst->left + (long(pt->h - src->left) * (dst->right - dst->left)) / sw;
    long v = dst->top + (long(pt->v - src->top) * (dst->bottom - dst->top)) / sh;
    *pt = Point{SInt16(std::clamp<long>(v, coordmin, coordmax)), SInt16(std::clamp<long>(h, coordmin, coordmax))};
}

void MapRect(Rect* r, const Rect* src, const Rect* dst) {
    if (!r) return;
    Point a{r->top, r->left}, b{r->bottom, r->right};
    MapPt(&a, src, dst);
    MapPt(&b, src, dst);
    *r = Rect{a.v, a.h, b.v, b.h};
}

// --- regions ---------------------------------------------------------------------

RgnHandle NewRgn() { return newregion(Region()); }
void DisposeRgn(RgnHandle rgn) { DisposeHandle(rgn); }
void CopyRgn(RgnHandle src, RgnHandle dst) {
    // Copying a region to itself would only raise the stamp and make ports recompute their clips.
    if (src != dst) setregion(dst, getregion(src));
}
void SetEmptyRgn(RgnHandle rgn) { setregion(rgn, Region()); }
void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    setregion(rgn, Region(Rect{top, left, bottom, right}));
}
void RectRgn(RgnHandle rgn, const Rect* r) {
    if (r) setregion(rgn, Region(*r));
}
void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) { setregion(rgn, offset(getregion(rgn), dh, dv)); }
void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) { setregion(rgn, inset(getregion(rgn), dh, dv)); }
// Here and in the next three, both operands are decoded into values before dst is written, so dst
// may be the same handle as a or b.
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { setregion(dst, sect(getregion(a), getregion(b))); }
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { setregion(dst, unite(getregion(a), getregion(b))); }
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { setregion(dst, diff(getregion(a), getregion(b))); }
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { setregion(dst, exclusive(getregion(a), getregion(b))); }
Boolean PtInRgn(Point pt, RgnHandle rgn) { return getregion(rgn).contains(pt.h, pt.v); }
Boolean RectInRgn(const Rect* r, RgnHandle rgn) { return r && getregion(rgn).intersects(*r); }
Boolean EqualRgn(RgnHandle a, RgnHandle b) { return getregion(a) == getregion(b); }
Boolean EmptyRgn(RgnHandle rgn) { return getregion(rgn).empty(); }
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
    if (bounds) *bounds = regionbounds(rgn);
    return bounds;
}
// An empty region is also just 10 bytes long, so it has to be ruled out separately.
Boolean IsRegionRectangular(RgnHandle rgn) { return GetHandleSize(rgn) == 10 && !EmptyRgn(rgn); }
void MapRgn(RgnHandle rgn, const Rect* src, const Rect* dst) {
    if (src && dst) setregion(rgn, map(getregion(rgn), *src, *dst));
}

OSErr BitMapToRegion(RgnHandle rgn, const BitMap* bits) {
    if (!rgn || !bits) return paramErr;
    PixelTarget t = targetof(bits);
    // Depth is tested before the base, so a deeper pixel map is reported even when its pixels are
    // unusable. A 1-bit PixMap is accepted like a BitMap.
    if (t.depth != 1) return pixmapTooDeepErr;
    if (!t.base) {
        SetEmptyRgn(rgn);
        return noErr;
    }
    setregion(rgn, frombits(t.base, int(t.rowbytes), bits->bounds.left, bits->bounds.top, t.width, t.height));
    // setregion returns nothing; a failure to grow the handle shows only here.
    return MemError();
}

// --- clipping and pen visibility --------------------------------------------------

void SetClip(RgnHandle rgn) {
    // Copies the region, so later changes to rgn do not affect the port's clip.
    if (Port* p = current()) setregion(p->rec.clipRgn, getregion(rgn));
}

void GetClip(RgnHandle rgn) {
    if (Port* p = current()) setregion(rgn, getregion(p->rec.clipRgn));
}

void ClipRect(const Rect* r) {
    Port* p = current();
    // Replaces the old clip and does not intersect with it.
    if (p && r) setregion(p->rec.clipRgn, Region(*r));
}

// Hiding nests: after two calls pnVis is -2, and it takes two ShowPen calls to draw again.
void HidePen() {
    if (Port* p = current()) --p->rec.pnVis;
}

void ShowPen() {
    // Not capped at zero: an extra ShowPen gives 1, and the next HidePen then leaves the pen
    // visible at 0.
    if (Port* p = current()) ++p->rec.pnVis;
}
