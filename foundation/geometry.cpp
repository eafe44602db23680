// Geometry and colour remapping.
#include "foundation/geometry.h"

#include "platform/memory.h"
#include "state/mainglobals.h"
#include "storage/records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int colourslots[4] = {27 - 22, 29 - 22, 31 - 22, 33 - 22};  // in spot.draw
constexpr int maxgroupdepth = 64;

using colourmap = std::array<UInt8, 256>;

// The entries of a colour table: count and a pointer to the first.
SInt32 entries(CTabHandle table, const ColorSpec** first) {
    const Size size = table ? GetHandleSize(table) : 0;
    if (size < colorTableHeaderSize) return 0;
    const auto* t = derefas<ColorTable>(table);
    const SInt32 count = std::min<SInt32>(t->ctSize + 1, SInt32((size - colorTableHeaderSize) / sizeof(ColorSpec)));
    *first = t->ctTable;
    return std::clamp<SInt32>(count, 0, 256);
}

colourmap buildmap(CTabHandle source, CTabHandle target) {
    colourmap map{};
    for (int i = 0; i < 256; ++i) map[std::size_t(i)] = UInt8(i);
    const ColorSpec *from = nullptr, *to = nullptr;
    const SInt32 n = entries(source, &from), m = entries(target, &to);
    for (SInt32 i = 0; i < n && m > 0; ++i) {
        const RGBColor c = from[i].rgb;
        SInt32 best = 0, bestsum = 0x7FFFFFFF;
        for (SInt32 j = 0; j < m; ++j) {
            const RGBColor d = to[j].rgb;
            const SInt32 sum = std::abs(c.red - d.red) + std::abs(c.green - d.green) + std::abs(c.blue - d.blue);
            if (sum < bestsum) {
                bestsum = sum;
                best = j;
                if (sum == 0) break;
            }
        }
        map[std::size_t(i)] = UInt8(best);
    }
    return map;
}

void remap(Handle list, SInt32 first, SInt32 end, const colourmap& map, int depth) {
    const SInt32 count = SInt32(entrycount<spot>(list));
    for (SInt32 i = std::max<SInt32>(first, 0); i < std::min(end, count); ++i) {
        spot s = loadentry<spot>(list, i);
        if (s.style == stylebitmap && spotcolorflag(s) && s.contents) {
            UInt8* p = deref(s.contents);
            for (Size k = 0, n = GetHandleSize(s.contents); k < n; ++k) p[k] = map[p[k]];
        } else if (s.style == stylegroup && s.contents) {
            if (depth < maxgroupdepth) remap(s.contents, 0, SInt32(entrycount<spot>(s.contents)), map, depth + 1);
        } else {
            for (int slot : colourslots) s.draw[slot] = map[s.draw[slot]];
        }
        storeentry(list, i, s);
    }
}

} // namespace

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

void scalerect(Rect* r, double factor) {
    const double height = r->bottom - r->top, width = r->right - r->left;
    const double dv = (height - height * factor) / 2, dh = (width - width * factor) / 2;
    r->top = SInt16(std::trunc(r->top + dv));
    r->bottom = SInt16(std::trunc(r->bottom - dv));
    r->left = SInt16(std::trunc(r->left + dh));
    r->right = SInt16(std::trunc(r->right - dh));
}

PolyHandle rotatepoly(PolyHandle poly, SInt16 degrees) {
    const Size size = poly ? GetHandleSize(poly) : 0;
    if (size < polygonHeaderSize) return PolyHandle();
    HandleGuard copy;
    if (PtrToHand(deref(poly), copy.out(), size) != noErr) return PolyHandle();
    auto* p = derefas<Polygon>(copy.get());
    const Size points = (std::min<Size>(p->polySize, size) - polygonHeaderSize) / Size(sizeof(Point));
    const Rect box = p->polyBBox;
    const SInt32 ch = (box.left + box.right) >> 1, cv = (box.top + box.bottom) >> 1;
    const double a = degrees * std::numbers::pi / 180.0, cosa = std::cos(a), sina = std::sin(a);
    for (Size i = 0; i < points; ++i) {
        Point& pt = p->polyPoints[i];
        const double dh = pt.h - ch, dv = pt.v - cv;
        pt.h = SInt16(std::trunc(dh * cosa - dv * sina) + ch);
        pt.v = SInt16(std::trunc(dh * sina + dv * cosa) + cv);
    }
    return copy.release();
}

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

void MyProportionallyScale(SInt32* width, SInt32* height, SInt32 boxwidth, SInt32 boxheight, Boolean fit) {
    if (boxwidth == 0 || boxheight == 0) return;
    const float rw = float(*width) / float(boxwidth), rh = float(*height) / float(boxheight);
    const float factor = fit ? std::max(rw, rh) : std::min(rw, rh);
    if (factor == 0) return;
    *width = SInt32(std::trunc(float(*width) / factor));
    *height = SInt32(std::trunc(float(*height) / factor));
}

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

void changecolor(Handle partlist, SInt32 first, SInt32 end, CTabHandle source) {
    if (!mainglobals.remapcolor) return;
    CTabHandle target = mainglobals.curclut;
    if (!target) {
        if (GrafPtr port = GetQDPort())
            if (PixMapHandle pm = GetPortPixMap(port)) target = derefas<PixMap>(pm)->pmTable;
    }
    remap(partlist, first, end, buildmap(source, target), 0);
}
