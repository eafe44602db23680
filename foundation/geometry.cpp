// Geometry.
#include "foundation/geometry.h"

#include "platform/memory.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

// The size is measured first because the writes below replace the edges it comes from. Adding it
// back to the near edges keeps odd sizes whole: a height of 5 centred on v 10 gives top 8 and
// bottom 13.
void loctorect(SInt16 h, SInt16 v, Rect* r) {
    const SInt16 height = SInt16(r->bottom - r->top), width = SInt16(r->right - r->left);
    r->top = SInt16(v - (height >> 1));
    r->left = SInt16(h - (width >> 1));
    r->bottom = SInt16(r->top + height);
    r->right = SInt16(r->left + width);
}

Boolean EqualLongRect(const LongRect* a, const LongRect* b) {
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

// A factor of 0.5 turns sides 10 and 15 into 11.25 and 13.75, stored as 11 and 13. A factor above
// 1 makes the inward distance negative, so the sides move out.
void scalerect(Rect* r, double factor) {
    const double height = r->bottom - r->top, width = r->right - r->left;
    // Each side moves inward by half the change of its axis; the new side,
    // not the distance moved, is truncated toward zero (and held to the
    // coordinates a rectangle can have).
    const double dv = (height - height * factor) / 2, dh = (width - width * factor) / 2;
    // The limits come before the cast because converting a double outside the SInt16 range is
    // undefined.
    auto side = [](double x) { return SInt16(std::fmax(-32768.0, std::fmin(32767.0, std::trunc(x)))); };
    r->top = side(r->top + dv);
    r->bottom = side(r->bottom - dv);
    r->left = side(r->left + dh);
    r->right = side(r->right - dh);
}

PolyHandle rotatepoly(PolyHandle poly, SInt16 degrees) {
    const Size size = poly ? GetHandleSize(poly) : 0;
    if (size < polygonHeaderSize) return PolyHandle();
    HandleGuard copy;
    if (PtrToHand(deref(poly), copy.out(), size) != noErr) return PolyHandle();
    auto* p = derefas<Polygon>(copy.get());
    // The smaller of the stored size and the real handle size sets the count, so a size word
    // larger than the block cannot lead the loop past its end.
    const Size points = (std::min<Size>(p->polySize, size) - polygonHeaderSize) / Size(sizeof(Point));
    const Rect box = p->polyBBox;
    const SInt32 ch = (box.left + box.right) >> 1, cv = (box.top + box.bottom) >> 1;
    const double a = degrees * std::numbers::pi / 180.0, cosa = std::cos(a), sina = std::sin(a);
    for (Size i = 0; i < points; ++i) {
        Point& pt = p->polyPoints[i];
        // Both offsets are taken before pt.h changes, since the new v needs the old h. With v
        // growing downward, a positive angle turns clockwise: at 90 degrees a point 10 right of
        // the centre lands 10 below it.
        const double dh = pt.h - ch, dv = pt.v - cv;
        pt.h = SInt16(std::trunc(dh * cosa - dv * sina) + ch);
        pt.v = SInt16(std::trunc(dh * sina + dv * cosa) + cv);
    }
    // The bounding box is the turned vertices' own: an offset by nothing
    // lays it over them again.
    OffsetPoly(PolyHandle(copy.get()), 0, 0);
    return PolyHandle(copy.release());
}

// The result is an empty region when the polygon is null or has no points, and null when NewRgn
// gives none. The caller owns it.
RgnHandle polytorgn(PolyHandle poly) {
    RgnHandle region = NewRgn();
    const Size size = poly ? GetHandleSize(poly) : 0;
    if (!region || size < polygonHeaderSize + Size(sizeof(Point))) return region;
    const auto* p = derefas<Polygon>(poly);
    const Size points = (std::min<Size>(p->polySize, size) - polygonHeaderSize) / Size(sizeof(Point));
    if (points == 0) return region;
    OpenRgn();
    MoveTo(p->polyPoints[0].h, p->polyPoints[0].v);
    for (Size i = 1; i < points; ++i) LineTo(p->polyPoints[i].h, p->polyPoints[i].v);
    LineTo(p->polyPoints[0].h, p->polyPoints[0].v);
    CloseRgn(region);
    return region;
}

// 200 by 100 against a box of 100 by 100 has ratios 2 and 1: fit divides by 2 and gives 100 by 50,
// cover divides by 1. A zero box side or zero factor leaves both values unchanged.
void MyProportionallyScale(SInt32* width, SInt32* height, SInt32 boxwidth, SInt32 boxheight, Boolean fit) {
    if (boxwidth == 0 || boxheight == 0) return;
    const float rw = float(*width) / float(boxwidth), rh = float(*height) / float(boxheight);
    const float factor = fit ? std::max(rw, rh) : std::min(rw, rh);
    if (factor == 0) return;
    *width = SInt32(std::trunc(float(*width) / factor));
    *height = SInt32(std::trunc(float(*height) / factor));
}

// Each test sees the rectangle as the earlier ones moved it: sides 0 and 50 against bounds 10 and
// 40 become 10 and 60, then -10 and 40.
void clampRect(Rect* rect, const Rect* bounds) {
    if (rect->left < bounds->left) OffsetRect(rect, SInt16(bounds->left - rect->left), 0);
    if (rect->top < bounds->top) OffsetRect(rect, 0, SInt16(bounds->top - rect->top));
    if (rect->right > bounds->right) OffsetRect(rect, SInt16(bounds->right - rect->right), 0);
    if (rect->bottom > bounds->bottom) OffsetRect(rect, 0, SInt16(bounds->bottom - rect->bottom));
}

void setrectsize(Rect* r, SInt32 width, SInt32 height) {
    r->right = SInt16(std::clamp<SInt32>(r->left + width, -32768, 32767));
    r->bottom = SInt16(std::clamp<SInt32>(r->top + height, -32768, 32767));
}

// An axis where inner is at least as large as outer is left where it stands, not aligned. A width
// of 31 within 0 to 100 gives left 50 - 15 = 35 and right 66.
void MyCenterRectInRect(Rect* inner, const Rect* outer) {
    const SInt32 iw = inner->right - inner->left, ih = inner->bottom - inner->top;
    if (outer->right - outer->left > iw) {
        inner->left = SInt16((outer->left + outer->right) / 2 - iw / 2);
        inner->right = SInt16(inner->left + iw);
    }
    if (outer->bottom - outer->top > ih) {
        inner->top = SInt16((outer->top + outer->bottom) / 2 - ih / 2);
        inner->bottom = SInt16(inner->top + ih);
    }
}
