// Ports, offscreen worlds, colours, text state and the coverage primitive.
#include "platform/quickdraw/colortable.h"
#include "platform/quickdraw/internal.h"
#include "platform/quickdraw/porttext.h"
#include "platform/quickdraw/record.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace qd {

namespace {

// Ports by id (platform/slottable.h), from 0x100001 upward: a disposed port's id
// is refused from then on. Made on first use and never destroyed, so that
// ports may still be looked up and disposed while the program exits.
slots::IdTable<GrafPtr, std::unique_ptr<Port>>& ports() {
    static auto* table = new slots::IdTable<GrafPtr, std::unique_ptr<Port>>(0x100001);
    return *table;
}
// Kept as an id, not a pointer: each use goes through portof, so an id whose port is gone yields
// null and not a dangling pointer.
GrafPtr currentport;
// One counter for all ports. setregion and touchgeometry raise it, and drawarea recomputes a
// port's clip whenever its own clipstamp differs.
std::uint64_t stamp = 1;

// The port's id; null (and the port gone) when the table is full.
GrafPtr addport(std::unique_ptr<Port> p) {
    // The raw pointer stays good after the move because the Port lives on the heap. It must not be
    // touched when the add fails, as the port is then already destroyed; hence the test on id.
    Port* port = p.get();
    GrafPtr id = ports().add(std::move(p));
    if (id) port->id = id.id;
    return id;
}

// Clears the current port as well when it is the one removed, so GetPort does not go on handing
// out a dead id.
void removeport(GrafPtr port) {
    ports().remove(port);
    if (currentport == port) currentport = GrafPtr();
}

const Pattern blackpat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const Pattern whitepat{{0, 0, 0, 0, 0, 0, 0, 0}};

// Needs at least one colour: ctSize holds the last index, not the count, so 4 colours are stored
// as ctSize 3 with 32 bytes of entries after the header. Returns a null handle when memory runs
// out.
CTabHandle newtable(const std::vector<std::uint32_t>& colors, SInt32 seed) {
    const CTabHandle h(NewHandleClear(Size(colorTableHeaderSize + 8 * colors.size())));
    if (!h) return h;
    ColorTable* t = derefas<ColorTable>(h);
    t->ctSeed = seed;
    t->ctFlags = 0;
    t->ctSize = SInt16(colors.size() - 1);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        t->ctTable[i].value = SInt16(i);
        t->ctTable[i].rgb = rgbcolor(colors[i]);
    }
    return h;
}

// Only the count and the RGB values, in order, enter the hash. Two tables with the same colours
// but different seeds or flags therefore share one entry in lookups.
std::uint64_t tablehash(const ColorTable* t, int count) {
    std::uint64_t h = 1469598103934665603ull ^ std::uint64_t(count);
    for (int i = 0; i < count; ++i) {
        h = (h ^ rgbof(t->ctTable[i].rgb)) * 1099511628211ull;
    }
    return h;
}

// Inverse tables by colour hash. The map owns them, and lookupfor hands out bare pointers that die
// when it empties the map, so they should not be kept from one drawing call to the next.
std::unordered_map<std::uint64_t, std::unique_ptr<ColorLookup>> lookups;

void initport(Port& p, PixMapHandle pm, const Rect& bounds) {
    GrafPortRecord& r = p.rec;
    r.portPixMap = pm;
    r.portRect = bounds;
    r.visRgn = newregion(Region(bounds));
    // A clip this wide cuts nothing in practice: until a caller sets another, drawing is bounded
    // by visRgn and the pixel map.
    r.clipRgn = newregion(Region(Rect{-32768, -32768, 32767, 32767}));
    r.bkPat = whitepat;
    r.fillPat = blackpat;
    r.pnPat = blackpat;
    r.pnLoc = Point{0, 0};
    r.pnSize = Point{1, 1};
    r.pnMode = patCopy;
    // Zero means visible. HidePen counts down from here and ShowPen counts up; QDDrawCoverage
    // draws nothing below zero.
    r.pnVis = 0;
    r.txFont = 0;
    r.txFace = normal;
    r.txMode = srcOr;
    r.txSize = 0;
    r.spExtra = 0;
    r.chExtra = 0;
    r.rgbFgColor = RGBColor{0, 0, 0};
    r.rgbBkColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    r.rgbOpColor = RGBColor{0, 0, 0};
    r.rgbHiliteColor = RGBColor{0x9999, 0x9999, 0xFFFF};
    r.grafProcs = nullptr;
}

// Derives fgColor and bkColor, the raw pixel values, from the RGB colours at the port's depth. Run
// it after any change to those colours, or the two forms disagree.
void updatepixelvalues(Port& p) {
    PixelTarget t = targetof(p);
    // Without a usable table an indexed colour has no pixel value, so the earlier values stay.
    if (!t.base && t.depth <= 8 && !t.lookup) return;
    p.rec.fgColor = SInt32(pixelvalue(t, rgbof(p.rec.rgbFgColor)));
    p.rec.bkColor = SInt32(pixelvalue(t, rgbof(p.rec.rgbBkColor)));
}

bool gooddepth(int depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32; }

} // namespace

// Builds a pixel map without pixels: the caller must still set baseAddr. It owns its colour table,
// which has to be disposed along with it, as DisposeGWorld does.
PixMapHandle newpixmap(int depth, const Rect& bounds, CTabHandle ctab, long rowbytes) {
    const PixMapHandle h(NewHandleClear(Size(sizeof(PixMap))));
    if (!h) return h;
    PixMap* pm = derefas<PixMap>(h);
    // The top bit marks this as a PixMap and not a plain BitMap, and targetof tests it. Readers
    // mask it away with 0x3FFF: 64 bytes a row is stored as 0x8040.
    pm->rowBytes = SInt16(0x8000 | rowbytes);
    pm->bounds = bounds;
    // Fixed point with 16 fraction bits: 72 dots per inch both ways.
    pm->hRes = pm->vRes = 72 << 16;
    pm->pixelSize = SInt16(depth);
    if (depth >= 16) {
        pm->pixelType = 16;
        pm->cmpCount = 3;
        pm->cmpSize = depth == 32 ? 8 : 5;
        pm->pixelFormat = depth == 32 ? FOUR_CHAR_CODE("BGRA") : FOUR_CHAR_CODE("B555");
    } else {
        pm->pixelType = 0;
        pm->cmpCount = 1;
        pm->cmpSize = SInt16(depth);
        pm->pixelFormat = OSType(depth);
    }
    CTabHandle table;
    // The pixel map owns a copy of the caller's table: without memory for the
    // copy there is no pixel map (it must never own the caller's table).
    if (depth <= 8 && ctab && GetHandleSize(ctab) >= colorTableHeaderSize) {
        // HandToHand overwrites the handle it is given with the copy, so it works on a local
        // variable and ctab still names the caller's table.
        Handle copy = ctab;
        if (HandToHand(&copy) != noErr) {
            DisposeHandle(h);
            return PixMapHandle();
        }
        table = CTabHandle(copy);
    } else {
        // Also taken for 16 and 32 bits, where a table passed in is ignored and the standard 8-bit
        // one is attached.
        table = newtable(standardcolors(depth <= 8 ? depth : 8), depth <= 8 ? depth : 8);
    }
    // Dereferenced afresh: a handle's block may move when others are allocated, so pm from above
    // cannot be relied on here.
    derefas<PixMap>(h)->pmTable = table;
    return h;
}

namespace {

// Rounds a row up to whole 32-bit words. Ten pixels at 8 bits are 80 bits, (80 + 31) / 32 = 3
// words, so 12 bytes; 33 pixels at 1 bit take 8 bytes.
long rowbytesfor(int depth, int width) { return ((long(width) * depth + 31) / 32) * 4; }

// At 16 bits each pixel becomes the bytes FF 7F, that is 0x7FFF low byte first: all three 5-bit
// components full and the top bit clear. Indexed depths get index 0, so the colour seen is
// whatever the table holds there.
void fillwhite(Ptr base, long rowbytes, int depth, int height) {
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = base + y * rowbytes;
        if (depth == 32) std::memset(row, 0xFF, std::size_t(rowbytes));
        else if (depth == 16)
            for (long i = 0; i + 1 < rowbytes; i += 2) { row[i] = 0xFF; row[i + 1] = 0x7F; }
        else std::memset(row, 0, std::size_t(rowbytes));
    }
}

// Common path of NewGWorld and NewGWorldFromPtr. A null base means the world allocates, whitens
// and owns its pixels; otherwise the caller's buffer is borrowed, left as it is and never freed
// here. Once the arguments pass the first test, *world is null unless the call succeeds.
OSErr makeworld(GWorldPtr* world, int depth, const Rect* bounds, CTabHandle ctab, GDHandle device, Ptr base,
                long rowbytes) {
    if (!world || !bounds) return paramErr;
    *world = GWorldPtr();
    const PixMap* devicemap = nullptr;
    // A handle too small to hold a GDevice counts as no device at all, so neither its depth nor
    // its table is used.
    if (GetHandleSize(device) >= Size(sizeof(GDevice))) devicemap = derefas<PixMap>(derefas<GDevice>(device)->gdPMap);
    else device = GDHandle();
    // Depth 0 asks for the device's depth, or 32 when there is no device or its depth is not one
    // of the supported ones.
    if (depth == 0) depth = devicemap && gooddepth(devicemap->pixelSize) ? devicemap->pixelSize : 32;
    if (!gooddepth(depth)) return cDepthErr;
    // The device's table fits only pixels of the device's own depth. Borrowing the handle is
    // harmless, since newpixmap copies it.
    if (!ctab && devicemap && devicemap->pixelSize == depth) ctab = devicemap->pmTable;
    int width = bounds->right - bounds->left, height = bounds->bottom - bounds->top;
    if (width < 0 || height < 0) return paramErr;
    Ptr own = nullptr;
    if (!base) {
        rowbytes = rowbytesfor(depth, width);
        // The row length must fit the 14 bits that readers keep of rowBytes. At 32 bits a width of
        // 4095 gives 16380 and passes; 4096 gives 16384 and is refused.
        if (rowbytes > 0x3FFE) return cDepthErr;
        // A world with no width or no height is allowed. Asking for at least one byte still gives
        // it a real address, which targetof needs before it reads anything else.
        own = NewPtr(Size(std::max(1L, rowbytes * height)));
        if (!own) return memFullErr;
        fillwhite(own, rowbytes, depth, height);
        base = own;
    } else if (rowbytes < rowbytesfor(depth, width) || rowbytes > 0x3FFE) {
        return paramErr;
    }
    PixMapHandle pm = newpixmap(depth, *bounds, ctab, rowbytes);
    if (!pm) {
        // Only memory allocated above is released; a caller's buffer stays with the caller.
        if (own) DisposePtr(own);
        return memFullErr;
    }
    // Has to come before updatepixelvalues, because targetof gives an empty target for a pixel map
    // that has no base address.
    derefas<PixMap>(pm)->baseAddr = base;
    auto p = std::make_unique<Port>();
    p->ownpixels = own;
    p->device = device;
    initport(*p, pm, *bounds);
    updatepixelvalues(*p);
    *world = addport(std::move(p));
    return *world ? noErr : memFullErr;
}

} // namespace


// The gate from a public id to the port behind it; null for an id that names no live port. The
// table keeps ownership, so the pointer ends with DisposeGWorld.
Port* portof(GrafPtr port) {
    std::unique_ptr<Port>* p = ports().find(port);
    return p ? p->get() : nullptr;
}

Port* current() { return portof(currentport); }

std::uint64_t regionstamp() { return stamp; }
// Call this after changing a pixel map's bounds without going through setregion, or drawarea keeps
// returning the clip computed for the old bounds.
void touchgeometry() { ++stamp; }

// Layout in the handle: a 2-byte size, an 8-byte box, then 16-bit band data if the shape is not a
// rectangle. The handle's own size decides which form it is, not the stored size word: below 10
// bytes is empty, exactly 10 is just the box. The result is a copy that no longer depends on the
// handle.
Region getregion(RgnHandle h) {
    Size size = GetHandleSize(h);
    if (size < 10) return Region();
    const std::uint8_t* bytes = deref(h);
    Rect box;
    std::memcpy(&box, bytes + 2, sizeof box);
    if (size == 10) return Region(box);
    std::vector<SInt16> data(std::size_t(size - 10) / 2);
    std::memcpy(data.data(), bytes + 10, data.size() * 2);
    Region r;
    Region::fromdata(data, r);
    return r;
}

// Every region written to a handle passes through here, so a port's cached clip goes stale as soon
// as its regions change. The stamp rises for regions outside ports too, which costs only a
// recomputation.
void setregion(RgnHandle h, const Region& r) {
    if (!h) return;
    ++stamp;
    // Rectangles and empty regions are fully described by the 10-byte header. A shape with 14 data
    // words takes 28 more, 38 in all.
    std::size_t extra = r.isrect() || r.empty() ? 0 : r.data().size() * 2;
    SetHandleSize(h, Size(10 + extra));
    // On failure nothing is written, and MemError still holds the error for callers such as
    // BitMapToRegion.
    if (MemError() != noErr) return;
    std::uint8_t* bytes = deref(h);
    // The size word stops at 0x7FFF, but getregion goes by the handle's size, so a larger region
    // still reads back whole.
    UInt16 size = UInt16(std::min<std::size_t>(10 + extra, 0x7FFF));
    std::memcpy(bytes, &size, 2);
    Rect box = r.empty() ? Rect{0, 0, 0, 0} : r.bounds();
    std::memcpy(bytes + 2, &box, sizeof box);
    if (extra) std::memcpy(bytes + 10, r.data().data(), extra);
}

// Ten zero bytes already form a valid empty region, so if setregion cannot grow the handle the
// caller gets an empty region and not a broken one.
RgnHandle newregion(const Region& r) {
    const RgnHandle h(NewHandleClear(10));
    if (h) setregion(h, r);
    return h;
}

// Reads just the stored box, without decoding the bands as getregion would.
Rect regionbounds(RgnHandle h) {
    Rect box{0, 0, 0, 0};
    if (GetHandleSize(h) >= 10) std::memcpy(&box, deref(h) + 2, sizeof box);
    return box;
}

PixMap* pixmapof(const Port& p) { return derefas<PixMap>(p.rec.portPixMap); }

Rect pixelbounds(const Port& p) {
    const PixMap* pm = pixmapof(p);
    return pm ? pm->bounds : Rect{0, 0, 0, 0};
}

// Finds or builds the nearest-colour table for a colour table. The entry count is the smallest of
// ctSize + 1, 256 and what the handle has room for, so a ctSize of 255 in a handle with 16 entries
// gives 16.
const ColorLookup* lookupfor(CTabHandle table) {
    if (GetHandleSize(table) < colorTableHeaderSize) return nullptr;
    const ColorTable* t = derefas<ColorTable>(table);
    int count = std::clamp(int(t->ctSize) + 1, 0, 256);
    count = std::min<long>(count, (GetHandleSize(table) - colorTableHeaderSize) / 8);
    if (count <= 0) return nullptr;
    std::uint64_t key = tablehash(t, count);
    auto it = lookups.find(key);
    if (it != lookups.end()) return it->second.get();
    // Drops everything at once when a new table arrives and more than 64 are held. Earlier
    // pointers die here, which is why targets are fetched anew for each drawing call.
    if (lookups.size() > 64) lookups.clear();
    auto lookup = std::make_unique<ColorLookup>();
    lookup->count = count;
    for (int i = 0; i < count; ++i) lookup->colors[i] = rgbof(t->ctTable[i].rgb);
    // Runs last because it works from the count and colours just filled in.
    buildinverse(*lookup);
    return (lookups[key] = std::move(lookup)).get();
}

const ColorLookup* lookupfor(const PixMap& pm) {
    if (pm.pixelSize > 8) return nullptr;
    return lookupfor(pm.pmTable);
}

// Turns a BitMap, or a PixMap passed as one, into what the span routines need. A null base in the
// result means there is nothing to draw on, so callers need test only that.
PixelTarget targetof(const BitMap* bits) {
    PixelTarget t;
    if (!bits || !bits->baseAddr) return t;
    t.base = bits->baseAddr;
    t.width = bits->bounds.right - bits->bounds.left;
    t.height = bits->bounds.bottom - bits->bounds.top;
    if (bits->rowBytes & SInt16(0x8000)) {
        const PixMap* pm = reinterpret_cast<const PixMap*>(bits);
        t.rowbytes = bits->rowBytes & 0x3FFF;
        t.depth = pm->pixelSize;
        if (t.depth <= 8) {
            t.lookup = lookupfor(*pm);
            // Indexed pixels mean nothing without colours, so the target is marked unusable.
            if (!t.lookup) t.base = nullptr;
        }
    } else {
        // A plain BitMap carries no colour table. This fixed one, built on first use, makes bit 0
        // white and bit 1 black.
        static const ColorLookup* mono = [] {
            static ColorLookup l;
            l.count = 2;
            l.colors[0] = white;
            l.colors[1] = black;
            buildinverse(l);
            return &l;
        }();
        t.rowbytes = bits->rowBytes & 0x3FFF;
        t.depth = 1;
        t.lookup = mono;
    }
    // Refuses a row too short for its pixels: 100 pixels at 16 bits are 1600 bits and need a
    // rowbytes of 200 or more.
    if (t.width <= 0 || t.height <= 0 || long(t.width) * t.depth > t.rowbytes * 8 || !gooddepth(t.depth))
        t.base = nullptr;
    return t;
}

PixelTarget targetof(const Port& p) { return targetof(reinterpret_cast<const BitMap*>(pixmapof(p))); }

// The part of the port that may be drawn on: clip, visible region and pixel bounds intersected, in
// local coordinates. portRect plays no part. The reference points into the port's cache, which is
// overwritten by the first call after the stamp changes.
const Region& drawarea(Port& p) {
    if (p.clipstamp != stamp) {
        Region area = sect(getregion(p.rec.clipRgn), getregion(p.rec.visRgn));
        p.clipcache = sect(area, Region(pixelbounds(p)));
        p.clipstamp = stamp;
    }
    return p.clipcache;
}

// Gathers the colours for one drawing call. At 8 bits or less fore, back and hilite become the
// closest table entries, while op stays as the caller set it.
DrawColors colorsof(const Port& p) {
    DrawColors c;
    c.fore = rgbof(p.rec.rgbFgColor);
    c.back = rgbof(p.rec.rgbBkColor);
    c.op = p.rec.rgbOpColor;
    c.hilite = rgbof(p.rec.rgbHiliteColor);
    const PixMap* pm = pixmapof(p);
    if (pm && pm->pixelSize <= 8) {
        // Indexed ports draw the nearest colours of their table.
        if (const ColorLookup* l = lookupfor(*pm)) {
            c.fore = l->colors[l->nearest(c.fore)];
            c.back = l->colors[l->nearest(c.back)];
            c.hilite = l->colors[l->nearest(c.hilite)];
        }
    }
    return c;
}

RowFill::RowFill(Port& p, const Pattern& pat, int mode, const DrawColors& colors, const ColorTile* tile,
                 const Rect& clip)
    : target_(targetof(p)), bounds_(pixelbounds(p)), clip_(clip), pat_(pat), mode_(mode), colors_(colors),
      tile_(tile) {
    // An empty clip makes band fill nothing, so callers need not check for pixels themselves.
    if (!target_.base) clip_ = Rect{0, 0, 0, 0};
}

// xs holds pairs of left and right edges, the right one excluded. With edges 2, 5, 8, 12 and a
// clip from 4 to 10, the spans filled are 4 to 5 and 8 to 10.
void RowFill::band(int top, int bottom, std::span<const int> xs) const {
    top = std::max<int>(top, clip_.top);
    bottom = std::min<int>(bottom, clip_.bottom);
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        const int x1 = std::max<int>(xs[i], clip_.left), x2 = std::min<int>(xs[i + 1], clip_.right);
        if (x2 <= x1) continue;
        // Subtracting bounds_ turns local coordinates into rows and columns of the pixel buffer.
        // The negated bounds passed along are where local 0,0 falls in the buffer, which ties the
        // pattern to local coordinates and not to the buffer's corner.
        for (int y = top; y < bottom; ++y) {
            if (tile_)
                tilespan(target_, y - bounds_.top, x1 - bounds_.left, x2 - bounds_.left, *tile_, -bounds_.left,
                         -bounds_.top, mode_, colors_);
            else
                fillspan(target_, y - bounds_.top, x1 - bounds_.left, x2 - bounds_.left, pat_.pat, -bounds_.left,
                         -bounds_.top, mode_, colors_);
        }
    }
}

void fillregion(Port& p, const Region& shape, const Pattern& pat, int mode, const DrawColors& colors,
                const ColorTile* tile) {
    if (shape.empty()) return;
    // A rectangular area cuts each band as it is filled; another is
    // intersected first.
    const Region& area = drawarea(p);
    Region cut;
    if (!area.isrect()) cut = sect(shape, area);
    const Region& r = area.isrect() ? shape : cut;
    // When the area is a rectangle the bands come straight from shape and this clip trims them.
    // Otherwise cut is already trimmed, and its own bounds take nothing more away.
    const RowFill fill(p, pat, mode, colors, tile, area.isrect() ? area.bounds() : cut.bounds());
    std::vector<int> row;
    r.forbands([&](int top, int bottom, std::span<const SInt16> xs) {
        row.assign(xs.begin(), xs.end());
        fill.band(top, bottom, row);
    });
}

} // namespace qd

using namespace qd;

// --- ports -------------------------------------------------------------------

void SetPort(GrafPtr port) { currentport = portof(port) ? port : GrafPtr(); }
void GetPort(GrafPtr* port) {
    if (port) *port = currentport;
}
GrafPtr GetQDPort() { return currentport; }
bool IsValidPort(GrafPtr port) { return portof(port) != nullptr; }
// Points into the live port and ends with it. Writing rgbFgColor through it leaves fgColor as it
// was, whereas RGBForeColor updates both.
GrafPortRecord* GetPortRecord(GrafPtr port) {
    Port* p = portof(port);
    return p ? &p->rec : nullptr;
}

// Renumbers the port's coordinates without moving any pixels: portRect, pixel bounds and visible
// region shift together. From left 0, SetOrigin(10, 0) makes bounds.left 10, so local 10 is now
// column 0. clipRgn is not shifted, and so covers different pixels afterwards.
void SetOrigin(SInt16 h, SInt16 v) {
    Port* p = current();
    if (!p) return;
    int dh = h - p->rec.portRect.left, dv = v - p->rec.portRect.top;
    if (dh == 0 && dv == 0) return;
    auto move = [&](Rect& r) { r = makerect(r.top + dv, r.left + dh, r.bottom + dv, r.right + dh); };
    move(p->rec.portRect);
    if (PixMap* pm = pixmapof(*p)) move(pm->bounds);
    // The stamp raised in setregion also covers the change of bounds just above.
    setregion(p->rec.visRgn, offset(getregion(p->rec.visRgn), dh, dv));
    picorigin(*p, dh, dv);
}

// screenposition is the global position of the buffer's top left pixel. With s.h 100 and
// bounds.left -10, global 130 is column 30 and so local 20.
void GlobalToLocal(Point* pt) {
    Port* p = current();
    if (!p || !pt) return;
    Rect b = pixelbounds(*p);
    Point s = p->screenposition;
    *pt = Point{SInt16(pt->v - s.v + b.top), SInt16(pt->h - s.h + b.left)};
}

// The exact inverse of GlobalToLocal: local 20 gives 20 + 10 + 100 = 130 with the same numbers.
void LocalToGlobal(Point* pt) {
    Port* p = current();
    if (!p || !pt) return;
    Rect b = pixelbounds(*p);
    Point s = p->screenposition;
    *pt = Point{SInt16(pt->v - b.top + s.v), SInt16(pt->h - b.left + s.h)};
}

void QDSetPortScreenPosition(GrafPtr port, SInt16 h, SInt16 v) {
    if (Port* p = portof(port)) p->screenposition = Point{v, h};
}

// Points a port at another buffer of the same depth, keeping its top left coordinates. A port that
// owns its pixels is refused, since DisposeGWorld frees ownpixels and not baseAddr. As depth and
// table stay, fgColor and bkColor remain right.
OSErr QDSetPortPixels(GrafPtr port, Ptr baseAddr, SInt32 rowBytes, SInt16 width, SInt16 height) {
    Port* p = portof(port);
    PixMap* pm = p ? pixmapof(*p) : nullptr;
    if (!pm || p->ownpixels || !baseAddr || width < 0 || height < 0) return paramErr;
    if (rowBytes < rowbytesfor(pm->pixelSize, width) || rowBytes > 0x3FFE) return paramErr;
    Rect& r = p->rec.portRect;
    r = makerect(r.top, r.left, r.top + height, r.left + width);
    pm->baseAddr = baseAddr;
    pm->rowBytes = SInt16(0x8000 | rowBytes);
    pm->bounds = r;
    setregion(p->rec.visRgn, Region(r));
    // setregion returns before raising the stamp when the region handle is null, so the new bounds
    // are announced here in any case.
    touchgeometry();
    return noErr;
}

// Moves the pixel bounds under an unchanged portRect, so that its top left corner lands on the
// given row and column of the buffer. With portRect.left 0 and leftGlobal 20, bounds.left becomes
// -20 and local 0 is column 20.
void MovePortTo(SInt16 leftGlobal, SInt16 topGlobal) {
    Port* p = current();
    if (!p) return;
    PixMap* pm = pixmapof(*p);
    if (!pm) return;
    int w = pm->bounds.right - pm->bounds.left, h = pm->bounds.bottom - pm->bounds.top;
    int left = p->rec.portRect.left - leftGlobal, top = p->rec.portRect.top - topGlobal;
    pm->bounds = makerect(top, left, top + h, left + w);
    touchgeometry();
}

// Changes portRect alone. Neither the visible region nor the buffer follows, and drawarea does not
// read portRect, so no stamp is needed.
void PortSize(SInt16 width, SInt16 height) {
    Port* p = current();
    if (!p) return;
    Rect& r = p->rec.portRect;
    r = makerect(r.top, r.left, r.top + height, r.left + width);
}

Rect* GetPortBounds(GrafPtr port, Rect* rect) {
    Port* p = portof(port);
    if (p && rect) *rect = p->rec.portRect;
    return rect;
}

// Unlike SetOrigin, this leaves the pixel bounds and visible region where they are.
void SetPortBounds(GrafPtr port, const Rect* rect) {
    Port* p = portof(port);
    if (p && rect) p->rec.portRect = *rect;
}

// Returns the port's own handle, not a copy. LockPixels and its relatives find the port again by
// comparing this handle.
PixMapHandle GetPortPixMap(GrafPtr port) {
    Port* p = portof(port);
    return p ? p->rec.portPixMap : PixMapHandle();
}

const BitMap* GetPortBitMapForCopyBits(GrafPtr port) {
    Port* p = portof(port);
    return p ? reinterpret_cast<const BitMap*>(pixmapof(*p)) : nullptr;
}

// Copies into the caller's region, which must already exist; for an id without a port it is left
// untouched.
RgnHandle GetPortVisibleRegion(GrafPtr port, RgnHandle rgn) {
    if (Port* p = portof(port)) setregion(rgn, getregion(p->rec.visRgn));
    return rgn;
}

RgnHandle GetPortClipRegion(GrafPtr port, RgnHandle rgn) {
    if (Port* p = portof(port)) setregion(rgn, getregion(p->rec.clipRgn));
    return rgn;
}

// The contents are copied, so the caller keeps rgn and may dispose of it afterwards.
void SetPortVisibleRegion(GrafPtr port, RgnHandle rgn) {
    if (Port* p = portof(port)) setregion(p->rec.visRgn, getregion(rgn));
}

void SetPortClipRegion(GrafPtr port, RgnHandle rgn) {
    if (Port* p = portof(port)) setregion(p->rec.clipRgn, getregion(rgn));
}

// These getters answer 0 for an id that names no port. A new port also has font and size 0, so the
// result alone does not show that the id was good.
SInt16 GetPortTextFont(GrafPtr port) { Port* p = portof(port); return p ? p->rec.txFont : 0; }
Style GetPortTextFace(GrafPtr port) { Port* p = portof(port); return p ? p->rec.txFace : 0; }
SInt16 GetPortTextSize(GrafPtr port) { Port* p = portof(port); return p ? p->rec.txSize : 0; }
SInt16 GetPortTextMode(GrafPtr port) { Port* p = portof(port); return p ? p->rec.txMode : 0; }
SInt16 GetPortPenMode(GrafPtr port) { Port* p = portof(port); return p ? p->rec.pnMode : 0; }
SInt16 GetPortPenVisibility(GrafPtr port) { Port* p = portof(port); return p ? p->rec.pnVis : 0; }

Point* GetPortPenSize(GrafPtr port, Point* size) {
    Port* p = portof(port);
    if (p && size) *size = p->rec.pnSize;
    return size;
}

Point* GetPortPenLocation(GrafPtr port, Point* pt) {
    Port* p = portof(port);
    if (p && pt) *pt = p->rec.pnLoc;
    return pt;
}

RGBColor* GetPortForeColor(GrafPtr port, RGBColor* color) {
    Port* p = portof(port);
    if (p && color) *color = p->rec.rgbFgColor;
    return color;
}

RGBColor* GetPortBackColor(GrafPtr port, RGBColor* color) {
    Port* p = portof(port);
    if (p && color) *color = p->rec.rgbBkColor;
    return color;
}

// --- offscreen worlds ----------------------------------------------------------

OSErr NewGWorld(GWorldPtr* world, SInt16 depth, const Rect* boundsRect, CTabHandle cTable, GDHandle device,
                GWorldFlags flags) {
    // The device counts only together with noNewDevice. Without that flag a depth of 0 therefore
    // gives 32 bits.
    return makeworld(world, depth, boundsRect, cTable, flags & noNewDevice ? device : GDHandle(), nullptr, 0);
}

OSErr NewGWorldFromPtr(GWorldPtr* world, UInt32 depth, const Rect* boundsRect, CTabHandle cTable, GDHandle device,
                       GWorldFlags flags, Ptr baseAddr, SInt32 rowBytes) {
    // Checked here because makeworld takes a null base as a request to allocate pixels.
    if (!baseAddr) return paramErr;
    return makeworld(world, int(depth), boundsRect, cTable, flags & noNewDevice ? device : GDHandle(), baseAddr,
                     rowBytes);
}

// Frees what the port owns, inside out: the colour table goes before the pixel map, the only path
// to it. removeport comes last, as it destroys the Port that p points to.
void DisposeGWorld(GWorldPtr world) {
    Port* p = portof(world);
    if (!p) return;
    disposepicture(*p);
    if (PixMap* pm = pixmapof(*p)) DisposeHandle(pm->pmTable);
    DisposeHandle(p->rec.portPixMap);
    DisposeHandle(p->rec.visRgn);
    DisposeHandle(p->rec.clipRgn);
    if (p->ownpixels) DisposePtr(p->ownpixels);
    removeport(world);
}

void GetGWorld(CGrafPtr* port, GDHandle* device) {
    if (port) *port = currentport;
    if (device) *device = GetGDevice();
}

void SetGWorld(CGrafPtr port, GDHandle device) {
    SetPort(port);
    Port* p = portof(port);
    // A world made with a device brings its own; the argument is used only when the port has none.
    SetGDevice(p && p->device ? p->device : device);
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) { return GetPortPixMap(world); }

namespace {
// Searches all ports for the one holding this very handle; null if the pixel map belongs to none.
Port* portofpixmap(PixMapHandle pm) {
    Port* found = nullptr;
    ports().foreach([&](GrafPtr, std::unique_ptr<Port>& p) {
        if (!found && p && p->rec.portPixMap == pm) found = p.get();
    });
    return found;
}
} // namespace

// Locking just sets a flag on the owning port. The result tells whether the pixel map itself is
// there, so one that belongs to no port also succeeds.
Boolean LockPixels(PixMapHandle pm) {
    if (Port* p = portofpixmap(pm)) p->pixelstate |= pixelsLocked;
    return derefas<PixMap>(pm) != nullptr;
}

void UnlockPixels(PixMapHandle pm) {
    if (Port* p = portofpixmap(pm)) p->pixelstate &= ~pixelsLocked;
}

GWorldFlags GetPixelsState(PixMapHandle pm) {
    Port* p = portofpixmap(pm);
    return p ? p->pixelstate : 0;
}

// Replaces the whole state, lock flag included, so a value saved from GetPixelsState can be put
// back.
void SetPixelsState(PixMapHandle pm, GWorldFlags state) {
    if (Port* p = portofpixmap(pm)) p->pixelstate = state;
}

Ptr GetPixBaseAddr(PixMapHandle pm) {
    PixMap* m = derefas<PixMap>(pm);
    return m ? m->baseAddr : nullptr;
}

SInt32 GetPixRowBytes(PixMapHandle pm) {
    PixMap* m = derefas<PixMap>(pm);
    // The mask removes the PixMap mark: 0x8040 reads as 64.
    return m ? (m->rowBytes & 0x3FFF) : 0;
}

SInt16 GetPixDepth(PixMapHandle pm) {
    PixMap* m = derefas<PixMap>(pm);
    return m ? m->pixelSize : 0;
}

Rect* GetPixBounds(PixMapHandle pm, Rect* bounds) {
    PixMap* m = derefas<PixMap>(pm);
    if (m && bounds) *bounds = m->bounds;
    return bounds;
}

// --- colours -----------------------------------------------------------------

namespace {
// Any value without a case of its own gives black.
RGBColor classiccolor(SInt32 c) {
    switch (c) {
    case whiteColor: return {0xFFFF, 0xFFFF, 0xFFFF};
    case redColor: return {0xDD6B, 0x08C2, 0x06A2};
    case greenColor: return {0x0000, 0x8000, 0x11B0};
    case blueColor: return {0x0000, 0x0000, 0xD400};
    case cyanColor: return {0x0241, 0xAB54, 0xEAFF};
    case magentaColor: return {0xF2D7, 0x0856, 0x84EC};
    case yellowColor: return {0xFC00, 0xF37D, 0x052F};
    default: return {0, 0, 0};
    }
}
} // namespace

void RGBForeColor(const RGBColor* color) {
    Port* p = current();
    if (!p || !color) return;
    p->rec.rgbFgColor = *color;
    updatepixelvalues(*p);
}

void RGBBackColor(const RGBColor* color) {
    Port* p = current();
    if (!p || !color) return;
    p->rec.rgbBkColor = *color;
    updatepixelvalues(*p);
}

void GetForeColor(RGBColor* color) {
    Port* p = current();
    if (p && color) *color = p->rec.rgbFgColor;
}

void GetBackColor(RGBColor* color) {
    Port* p = current();
    if (p && color) *color = p->rec.rgbBkColor;
}

// Goes through RGBForeColor so that the stored pixel value follows the colour.
void ForeColor(SInt32 color) {
    RGBColor c = classiccolor(color);
    RGBForeColor(&c);
}

void BackColor(SInt32 color) {
    RGBColor c = classiccolor(color);
    RGBBackColor(&c);
}

// Neither this colour nor the hilite colour has a stored pixel value to refresh; colorsof picks
// both up at the next drawing call.
void OpColor(const RGBColor* color) {
    Port* p = current();
    if (p && color) p->rec.rgbOpColor = *color;
}

void HiliteColor(const RGBColor* color) {
    Port* p = current();
    if (p && color) p->rec.rgbHiliteColor = *color;
}

void GetHiliteColor(RGBColor* color) {
    Port* p = current();
    if (p && color) *color = p->rec.rgbHiliteColor;
}

// --- text state ----------------------------------------------------------------

void TextFont(SInt16 font) { if (Port* p = current()) p->rec.txFont = font; }
void TextFace(SInt16 face) { if (Port* p = current()) p->rec.txFace = Style(face); }
void TextMode(SInt16 mode) { if (Port* p = current()) p->rec.txMode = mode; }
void TextSize(SInt16 size) { if (Port* p = current()) p->rec.txSize = size; }
void TextFontFaceSize(SInt16 font, SInt16 face, SInt16 size) {
    if (Port* p = current()) {
        p->rec.txFont = font;
        p->rec.txFace = Style(face);
        p->rec.txSize = size;
    }
}
void SpaceExtra(Fixed extra) { if (Port* p = current()) p->rec.spExtra = extra; }
void CharExtra(Fixed extra) { if (Port* p = current()) p->rec.chExtra = extra; }

// Draws the foreground through a mask of one byte per pixel, in the text mode, with its top left
// at the given local position. Nothing is drawn while the pen is hidden.
void QDDrawCoverage(const std::uint8_t* coverage, int width, int height, int rowBytes, int left, int top) {
    Port* p = current();
    if (!p || !coverage || width <= 0 || height <= 0 || p->rec.pnVis < 0) return;
    PixelTarget t = targetof(*p);
    if (!t.base) return;
    const Region& area = drawarea(*p);
    Rect box = makerect(top, left, top + height, left + width);
    if (!area.intersects(box)) return;
    Rect pb = pixelbounds(*p);
    DrawColors colors = colorsof(*p);
    int mode = p->rec.txMode;
    area.forbands([&](int btop, int bbottom, std::span<const SInt16> xs) {
        int y1 = std::max(btop, int(box.top)), y2 = std::min(bbottom, int(box.bottom));
        for (int y = y1; y < y2; ++y) {
            // Offsets count from top and left, not from the clipped edge, so a cut mask still
            // lines up: with left 10 and a span starting at 14, reading starts at byte 4 of the
            // row.
            const std::uint8_t* row = coverage + std::ptrdiff_t(y - top) * rowBytes;
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                int x1 = std::max(int(xs[i]), int(box.left)), x2 = std::min(int(xs[i + 1]), int(box.right));
                if (x1 < x2) coveragespan(t, x1 - pb.left, y - pb.top, x2 - x1, row + (x1 - left), mode, colors);
            }
        }
    });
}

// --- pen position ----------------------------------------------------------------

void MoveTo(SInt16 h, SInt16 v) { if (Port* p = current()) p->rec.pnLoc = Point{v, h}; }
void Move(SInt16 dh, SInt16 dv) {
    if (Port* p = current()) p->rec.pnLoc = Point{SInt16(p->rec.pnLoc.v + dv), SInt16(p->rec.pnLoc.h + dh)};
}
void GetPen(Point* pt) {
    Port* p = current();
    if (p && pt) *pt = p->rec.pnLoc;
}

// --- single pixels ---------------------------------------------------------------

void GetCPixel(SInt16 h, SInt16 v, RGBColor* color) {
    if (!color) return;
    *color = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    Port* p = current();
    if (!p) return;
    PixelTarget t = targetof(*p);
    Rect pb = pixelbounds(*p);
    int x = h - pb.left, y = v - pb.top;
    // Only the buffer's edges limit reading, not the clip. Outside them the white set at the start
    // stands.
    if (!t.base || x < 0 || y < 0 || x >= t.width || y >= t.height) return;
    *color = rgbcolor(readpixel(t, x, y));
}

void SetCPixel(SInt16 h, SInt16 v, const RGBColor* color) {
    Port* p = current();
    // drawarea never reaches beyond the pixel bounds, so passing this test also keeps the write
    // inside the buffer. Pen visibility and modes are not consulted.
    if (!p || !color || !drawarea(*p).contains(h, v)) return;
    PixelTarget t = targetof(*p);
    Rect pb = pixelbounds(*p);
    if (t.base) writepixel(t, h - pb.left, v - pb.top, rgbof(*color));
}
