// The paint tools that put pixels into the bitmap being painted: brush and
// spray, bucket, pencil and eraser, line, the rectangle shapes and polygons.
// Each opens (or makes) the bitmap through firstbits, draws through the paint
// port into the bitmap's pixels and copies what changed to the card window.
#include "card/painttools.h"

#include "card/drawgeometry.h"
#include "card/painting.h"
#include "card/tools.h"
#include "commands/move.h"
#include "foundation/errors.h"
#include "foundation/system.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/quickdraw/copy.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "render/graphics.h"
#include "state/mainglobals.h"
#include "shell/utilities.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

using Shape = std::array<UInt8, 32>;

GrafPtr windowport() {
    return IsValidWindowPtr(mainglobals.paintwind) ? GrafPtr(GetWindowPort(mainglobals.paintwind)) : GrafPtr();
}

const BitMap* bits(GrafPtr port) { return GetPortBitMapForCopyBits(port); }

// Copies a rectangle of the bitmap to the card window.
void show(Rect r) {
    GrafPtr window = windowport();
    if (!window || !mainglobals.paintport || !SectRect(&r, &mainglobals.paintbounds, &r)) return;
    PortGuard guard(window);
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    restcolor();
    CopyBits(bits(mainglobals.paintport), bits(window), &r, &r, srcCopy, RgnHandle{});
}

void copybuffer(GrafPtr from, GrafPtr to) {
    if (!from || !to) return;
    PortGuard guard(to);
    restcolor();
    const Rect b = mainglobals.paintbounds;
    CopyBits(bits(from), bits(to), &b, &b, srcCopy, RgnHandle{});
}

// The bitmap as it was before the line (the scratch copy), and the line
// from one point to the other drawn with the outline set-up.
void rubberline(Point from, Point to) {
    copybuffer(mainglobals.scratchport, mainglobals.paintport);
    PortGuard guard(mainglobals.paintport);
    pencolorup();
    MoveTo(from.h, from.v);
    LineTo(to.h, to.v);
    PenNormal();
    restcolor();
}

Shape sprayshape() {
    Shape s{};
    Handle h = GetResource(FOUR_CHAR_CODE("CURS"), 1006);
    if (h && GetHandleSize(h) >= 32) std::memcpy(s.data(), derefread(h), 32);
    else s.fill(0xFF);
    return s;
}

// Stamps the shape with its top-left pixel at p: the ink's pixels where the
// shape has set bits. Answers the stamped rectangle.
Rect stamp(GWorldPtr ink, const Shape& shape, Point p) {
    Rect r{p.v, p.h, SInt16(p.v + 16), SInt16(p.h + 16)};
    Rect clipped;
    if (!SectRect(&r, &mainglobals.paintbounds, &clipped)) return r;
    Rect maskrect{SInt16(clipped.top - r.top), SInt16(clipped.left - r.left), SInt16(clipped.bottom - r.top),
                  SInt16(clipped.right - r.left)};
    BitMap mask{Ptr(const_cast<UInt8*>(shape.data())), 2, Rect{0, 0, 16, 16}};
    PortGuard guard(mainglobals.paintport);
    restcolor();
    CopyMask(bits(ink), &mask, bits(mainglobals.paintport), &clipped, &maskrect, &clipped);
    return r;
}

// The colour of the bitmap's pixel at a card point.
RGBColor pixelcolour(Point p) {
    PortGuard guard(mainglobals.paintport);
    RGBColor c{};
    if (!PtInRect(p, &mainglobals.paintbounds)) return c;
    const Rect b = mainglobals.paintbounds;
    const SInt32 row = ((b.right - b.left) + 3) & ~3;
    const UInt8 index = derefread(mainglobals.paintbits)[size_t((p.v - b.top) * row + (p.h - b.left))];
    Index2Color(index, &c);
    return c;
}

bool samecolour(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

Rect spanrect(Point a, Point b) {
    Rect r;
    Pt2Rect(a, b, &r);
    return r;
}

// The pixels a line from a to b touches, the pen hanging right and below:
// never empty, so that a horizontal or vertical line counts in a union.
Rect linerect(Point a, Point b) {
    Rect r = spanrect(a, b);
    r.right = SInt16(r.right + std::max<SInt16>(1, mainglobals.penwidth));
    r.bottom = SInt16(r.bottom + std::max<SInt16>(1, mainglobals.penheight));
    return r;
}

// The polygon tools give up waiting for the next vertex when no press can
// come: a simulated click or drag, or a host whose input has ended.
bool nomorepresses() {
    if (velevents::mousesource()) return true;
    const velhost::Host* host = velhost::current();
    return !host || host->inputended();
}

// The paint port prepared, and the window's port current: the mouse is read
// in the window's coordinates.
void prepare() {
    portup(mainglobals.paintport, 1, mainglobals.paintbits);
    if (GrafPtr window = windowport()) SetPort(window);
}

// The start of a stroke: the click opened the paint bits and the ink the tool
// draws with (the pen or the fill) is shown. False, with *status, when the
// stroke ends there: an error, no paint port, or 0 when the ink is hidden;
// otherwise the paint is marked changed.
bool began(Handle parts, Point where, bool inked, SInt16* status) {
    *status = firstbits(parts, where);
    if (*status != 0 || !mainglobals.paintport || !inked) return false;
    mainglobals.paintchanged = 1;
    return true;
}

// A tool that rubber-bands its shape: the paint made ready and its bits kept
// in the scratch port, from which each pass starts again.
void rubberstart() {
    prepare();
    copybuffer(mainglobals.paintport, mainglobals.scratchport);
}

} // namespace

std::array<UInt8, 32> brushshape(SInt16 n) {
    Shape s{};
    s.fill(0xFF);
    Handle list = mainglobals.brushlist;
    if (!list || n < 0 || n >= 16 || GetHandleSize(list) < 32) return s;
    // The sixteen offsets are in the machine's order in memory (the head
    // record's byte order routine turns them); the images are bytes.
    const UInt8* p = derefread(list);
    UInt16 offset = 0;
    std::memcpy(&offset, p + 2 * n, 2);
    if (GetHandleSize(list) < 32 + Size(offset) + 32) return s;
    std::memcpy(s.data(), p + 32 + offset, 32);
    return s;
}

SInt16 genericbrush(Handle parts, Point where, SInt16 kind) {
    SInt16 status;
    if (!began(parts, where, mainglobals.filled, &status)) return status;
    const Shape shape = kind == 1 ? brushshape(mainglobals.brush) : sprayshape();
    const SInt16 minmove = kind == 1 ? 1 : std::max<SInt16>(1, mainglobals.penwidth);
    const Rect bounds = mainglobals.paintbounds;
    GWorldPtr ink = nullptr;
    if (NewGWorld(&ink, 8, &bounds, CTabHandle(mainglobals.paintclut), {}, pixelsLocked) != noErr) {
        VLBeep();
        return errnomemory;
    }
    {
        PortGuard guard(ink);
        fillcolorup();
        PaintRect(&bounds);
        PenNormal();
        restcolor();
    }
    prepare();
    Point last = where, mouse = where;
    SInt16 axis = 0;
    bool first = true;
    SInt16 result = 0;
    for (;;) {
        getmouse(&mouse);
        constrain(where, &mouse, &axis);
        if (!first && localpt(last, mouse, minmove)) {
            if (!stilldown()) break;
            continue;
        }
        first = false;
        Point p = last;
        Rect damage = stamp(ink, shape, p);
        if (kind == 1) {
            while (p.h != mouse.h || p.v != mouse.v) {
                stepoint(last, mouse, 1, &p);
                const Rect r = stamp(ink, shape, p);
                UnionRect(&damage, &r, &damage);
            }
        }
        if (!mainglobals.paintport) {
            result = -992;
            break;
        }
        show(damage);
        last = mouse;
        if (!stilldown()) break;
    }
    DisposeGWorld(ink);
    restcolor();
    return result;
}

SInt16 dobucket(Handle parts, Point where) {
    SInt16 status;
    if (!began(parts, where, mainglobals.filled, &status)) return status;
    prepare();
    const Rect b = mainglobals.paintbounds;
    if (!PtInRect(where, &b)) return 0;
    const int width = b.right - b.left, height = b.bottom - b.top;
    const SInt32 row = (width + 3) & ~3;
    UInt8* pixels = deref(mainglobals.paintbits);
    // The region: pixels of exactly the seed's colour (by the colours of
    // their indexes), joined to it horizontally or vertically. The fill
    // pattern puts the fill fore colour on its set bits and the fill back
    // colour on the others, aligned to the card.
    std::array<bool, 256> seedcolour{};
    UInt8 fore = 0, back = 0;
    {
        PortGuard guard(mainglobals.paintport);
        RGBColor seed;
        Index2Color(pixels[(where.v - b.top) * row + (where.h - b.left)], &seed);
        for (int i = 0; i < 256; ++i) {
            RGBColor c;
            Index2Color(i, &c);
            seedcolour[size_t(i)] = samecolour(c, seed);
        }
        fillcolorup();
        RGBColor f, k;
        GetForeColor(&f);
        GetBackColor(&k);
        fore = UInt8(Color2Index(&f));
        back = UInt8(Color2Index(&k));
        PenNormal();
        restcolor();
    }
    std::vector<std::uint8_t> open(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) open[size_t(y * width + x)] = seedcolour[pixels[y * row + x]];
    const std::vector<std::uint8_t> region =
        qd::floodfill(open, width, height, {(where.v - b.top) * width + (where.h - b.left)});
    const Pattern pattern = paintpattern(mainglobals.fillpat);
    Rect changed{};
    for (int y = 0; y < height; ++y) {
        const int v = b.top + y;
        const UInt8 bits = pattern.pat[v & 7];
        const std::uint8_t* r = &region[size_t(y * width)];
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            if (!r[x]) continue;
            const int h = b.left + x;
            pixels[y * row + x] = (bits >> (7 - (h & 7))) & 1 ? fore : back;
            if (first < 0) first = x;
            last = x;
        }
        if (first >= 0) {
            const Rect line{SInt16(v), SInt16(b.left + first), SInt16(v + 1), SInt16(b.left + last + 1)};
            if (EmptyRect(&changed)) changed = line;
            else UnionRect(&changed, &line, &changed);
        }
    }
    show(changed);
    return 0;
}

SInt16 genericpen(Handle parts, Point where, SInt16 kind) {
    SInt16 status;
    if (!began(parts, where, true, &status)) return status;
    prepare();
    bool erase = false;
    if (kind == 2) {
        RGBColor fore;
        {
            PortGuard guard(mainglobals.paintport);
            fillcolorup();
            GetForeColor(&fore);
            restcolor();
            PenNormal();
        }
        erase = samecolour(pixelcolour(where), fore);
    }
    Point last = where, mouse = where;
    SInt16 axis = 0;
    bool first = true;
    for (;;) {
        getmouse(&mouse);
        constrain(where, &mouse, &axis);
        if (!first && mouse.h == last.h && mouse.v == last.v) {
            if (!stilldown()) break;
            continue;
        }
        first = false;
        {
            PortGuard guard(mainglobals.paintport);
            addsearch(1);
            Pattern p;
            if (kind == 2 && !erase) {
                fillcolorup();
                GetQDGlobalsBlack(&p);
                PenPat(&p);
            } else {
                restcolor();
                GetQDGlobalsWhite(&p);
                PenPat(&p);
                if (kind == 1) PenSize(16, 16);
            }
            MoveTo(last.h, last.v);
            LineTo(mouse.h, mouse.v);
            delsearch(1);
            PenNormal();
            restcolor();
        }
        Rect damage = spanrect(last, mouse);
        damage.right = SInt16(damage.right + 16);
        damage.bottom = SInt16(damage.bottom + 16);
        show(damage);
        last = mouse;
        if (!stilldown()) break;
    }
    return 0;
}

SInt16 genericline(Handle parts, Point where) {
    SInt16 status;
    if (!began(parts, where, mainglobals.showpen, &status)) return status;
    rubberstart();
    Point previous = where, mouse = where;
    bool first = true;
    do {
        getmouse(&mouse);
        if (shift()) shiftpoint(where, &mouse, 0);
        if (first || mouse.h != previous.h || mouse.v != previous.v) {
            rubberline(where, mouse);
            Rect a = linerect(where, mouse), b = linerect(where, previous);
            UnionRect(&a, &b, &a);
            InsetRect(&a, SInt16(-mainglobals.penwidth), SInt16(-mainglobals.penheight));
            show(a);
            previous = mouse;
            first = false;
        }
    } while (stilldown());
    return 0;
}

SInt16 genericrect(Handle parts, Point where, SInt16 kind) {
    SInt16 status;
    if (!began(parts, where, true, &status)) return status;
    rubberstart();
    Rect last{where.v, where.h, where.v, where.h};
    Point mouse = where;
    bool first = true;
    do {
        getmouse(&mouse);
        Rect r = spanrect(where, mouse);
        shiftrect(&r, where, mouse);
        if (first || !EqualRect(&r, &last)) {
            copybuffer(mainglobals.scratchport, mainglobals.paintport);
            {
                PortGuard guard(mainglobals.paintport);
                if (mainglobals.filled) {
                    fillcolorup();
                    if (kind == 1) PaintRect(&r);
                    else if (kind == 2) PaintRoundRect(&r, 15, 15);
                    else PaintOval(&r);
                    PenNormal();
                }
                if (mainglobals.showpen) {
                    pencolorup();
                    if (kind == 1) FrameRect(&r);
                    else if (kind == 2) FrameRoundRect(&r, 15, 15);
                    else FrameOval(&r);
                    PenNormal();
                }
                restcolor();
            }
            Rect both;
            UnionRect(&r, &last, &both);
            show(both);
            last = r;
            first = false;
        }
    } while (stilldown());
    return 0;
}

SInt16 genericpoly(Handle parts, Point where) {
    SInt16 status;
    if (!began(parts, where, mainglobals.showpen, &status)) return status;
    rubberstart();
    std::vector<Point> vertices{where};
    Point previous = where, mouse = where, reading = where;
    bool closed = false;
    // Draws the rubber edge from the last vertex to the mouse.
    auto track = [&] {
        getmouse(&mouse);
        if (shift()) shiftpoint(previous, &mouse, 0);
        if (mouse.h == reading.h && mouse.v == reading.v) return;
        rubberline(previous, mouse);
        Rect a = linerect(previous, mouse), b = linerect(previous, reading);
        UnionRect(&a, &b, &a);
        show(a);
        reading = mouse;
    };
    for (;;) {
        do track(); while (stilldown());
        bool pressed = false;
        while (!nomorepresses()) {
            if (Button()) {
                pressed = true;
                break;
            }
            track();
            Delay(2, nullptr);
        }
        if (!pressed) break;
        getmouse(&mouse);
        if (localpt(where, mouse, 6)) {
            closed = true;
            break;
        }
        if (dclick(mouse, TickCount())) {
            closed = mainglobals.filled != 0;
            break;
        }
        copybuffer(mainglobals.paintport, mainglobals.scratchport);
        vertices.push_back(mouse);
        previous = reading = mouse;
        if (vertices.size() * 4 + 10 >= 32767) break;
    }
    // The last edge tracked stays when the outline is left open.
    if (!closed && (mouse.h != previous.h || mouse.v != previous.v)) vertices.push_back(mouse);
    copybuffer(mainglobals.scratchport, mainglobals.paintport);
    {
        PortGuard guard(mainglobals.paintport);
        PolyHandle poly = OpenPoly();
        MoveTo(vertices[0].h, vertices[0].v);
        for (size_t i = 1; i < vertices.size(); ++i) LineTo(vertices[i].h, vertices[i].v);
        if (closed) LineTo(vertices[0].h, vertices[0].v);
        ClosePoly();
        if (poly) {
            if (mainglobals.filled && closed) {
                fillcolorup();
                PaintPoly(poly);
                PenNormal();
            }
            pencolorup();
            FramePoly(poly);
            PenNormal();
            restcolor();
            KillPoly(poly);
        }
    }
    show(mainglobals.paintbounds);
    FlushEvents(mDownMask | mUpMask, 0);
    return 0;
}
