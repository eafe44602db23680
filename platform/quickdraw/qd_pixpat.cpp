// Pixel patterns: the records in handles, 'ppat' resources, and the pen and
// background of ports.
#include "platform/quickdraw/internal.h"
#include "platform/quickdraw/pattern.h"
#include "platform/resources.h"

#include <cstring>

using namespace qd;

namespace {

// A block too small for a PixPat gives null, which callers take as no pattern.
PixPat* recordof(PixPatHandle pp) {
    return GetHandleSize(pp) >= Size(sizeof(PixPat)) ? derefas<PixPat>(pp) : nullptr;
}

// Clears the fields after disposal, so a second call or a failed store cannot free the same parts
// twice.
void disposeparts(PixPat& r) {
    DisposePixMap(r.patMap);
    DisposeHandle(r.patData);
    DisposeHandle(r.patXData);
    DisposeHandle(r.patXMap);
    r.patMap = PixMapHandle();
    r.patData = r.patXData = r.patXMap = Handle();
}

// Puts a taken-apart pattern into a record, replacing what it held.
bool store(PixPatHandle pp, const PixelPattern& pattern) {
    PixPat* r = recordof(pp);
    if (!r) return false;
    disposeparts(*r);
    Handle data;
    PixMapHandle map;
    if (pattern.type == 0) {
        // A plain pattern keeps its eight bytes both in patData and in pat1Data, which is set
        // below.
        if (PtrToHand(pattern.bits.pat, &data, 8) != noErr) return false;
    } else {
        const ColorTile& t = pattern.tile;
        Rect bounds{0, 0, SInt16(t.height), SInt16(t.width)};
        map = newpixmap(32, bounds, CTabHandle(), long(t.width) * 4);
        data = NewHandle(Size(t.pixels.size() * 4));
        // Either allocation may have failed alone, so both are released. The record is then left
        // with null parts.
        if (!map || !data) {
            DisposePixMap(map);
            DisposeHandle(data);
            return false;
        }
        std::uint32_t* pixels = reinterpret_cast<std::uint32_t*>(deref(data));
        for (std::size_t i = 0; i < t.pixels.size(); ++i) pixels[i] = t.pixels[i] | 0xFF000000u;
        // takeapart reads a type 2 colour from this table entry and not from the pixels.
        if (pattern.type == 2) {
            PixMap* pm = derefas<PixMap>(map);
            ColorTable* table = derefas<ColorTable>(pm->pmTable);
            table->ctTable[0].rgb = rgbcolor(t.pixels.empty() ? 0 : t.pixels[0]);
        }
    }
    // Fetched again, because the allocations above may have moved the record's block and left the
    // earlier pointer stale.
    r = recordof(pp);
    r->patType = SInt16(pattern.type);
    r->patMap = map;
    r->patData = data;
    r->patXValid = -1;
    r->pat1Data = pattern.bits;
    return true;
}

// Zeroed, because store first disposes of the parts it finds and must find null handles in a new
// record.
PixPatHandle newrecord() { return PixPatHandle(NewHandleClear(Size(sizeof(PixPat)))); }

} // namespace

namespace qd {

// The reverse of store: checks the record and copies it into plain values. On false, out may be
// partly filled, so callers must test the result before using it.
bool takeapart(PixPatHandle pp, PixelPattern& out) {
    const PixPat* r = recordof(pp);
    if (!r) return false;
    out = PixelPattern{};
    out.bits = r->pat1Data;
    if (r->patType == 0) return true;
    const PixMap* pm = derefas<PixMap>(r->patMap);
    if (!pm || GetHandleSize(r->patMap) < Size(sizeof(PixMap))) return false;
    if (r->patType == 2) {
        const ColorTable* t = derefas<ColorTable>(pm->pmTable);
        // Needs room for the header and one eight-byte colour entry.
        if (!t || GetHandleSize(pm->pmTable) < colorTableHeaderSize + 8) return false;
        out.type = 2;
        out.tile = ColorTile{1, 1, {rgbof(t->ctTable[0].rgb)}};
        return true;
    }
    if (r->patType != 1) return false;
    int width = pm->bounds.right - pm->bounds.left, height = pm->bounds.bottom - pm->bounds.top;
    // Drops the two top bits of rowBytes, which are flags and not part of the length.
    int rowbytes = pm->rowBytes & 0x3FFF, depth = pm->pixelSize;
    if (width <= 0 || height <= 0 || width > maxtile || height > maxtile) return false;
    // Each row must be long enough for its pixels, and the data for its rows. Eight pixels at
    // depth 32 need 256 bits, which is 32 bytes a row.
    if (long(rowbytes) * 8 < long(width) * depth || GetHandleSize(r->patData) < Size(rowbytes) * height) return false;
    // The pixels are in memory in the host's order: read them as a map.
    PixMap copy = *pm;
    // Only the local copy is pointed at patData and moved to a zero origin, so the pattern's own
    // map stays as it was.
    copy.baseAddr = deref(r->patData);
    copy.bounds = Rect{0, 0, SInt16(height), SInt16(width)};
    PixelTarget t = targetof(reinterpret_cast<const BitMap*>(&copy));
    if (!t.base) return false;
    out.type = 1;
    out.tile.width = width;
    out.tile.height = height;
    out.tile.pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        readrow(t, 0, y, width, &out.tile.pixels[std::size_t(y) * std::size_t(width)]);
        for (int x = 0; x < width; ++x) out.tile.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] &= white;
    }
    return true;
}

// The tile is copied once and then shared as const, so ports, recorders and guards can copy a
// Paint cheaply, and later changes to the source pattern do not reach it.
Paint paintof(const PixelPattern& pattern) {
    Paint p;
    p.type = SInt16(pattern.type);
    if (pattern.type) p.tile = std::make_shared<const ColorTile>(pattern.tile);
    return p;
}

PixPatHandle newpixpat(const PixelPattern& pattern) {
    PixPatHandle pp = newrecord();
    if (pp && !store(pp, pattern)) {
        // Disposing of the bare handle is enough, as store leaves no parts behind when it fails.
        DisposeHandle(pp);
        return PixPatHandle();
    }
    return pp;
}

PixelPattern patternof(const Paint& paint, const Pattern& bits) {
    PixelPattern out;
    out.type = paint.type;
    out.bits = bits;
    if (paint.tile) out.tile = *paint.tile;
    return out;
}

} // namespace qd

PixPatHandle NewPixPat() {
    PixelPattern white;
    white.type = 1;
    // The local variable hides the colour of the same name, hence the qualified qd::white.
    white.tile = ColorTile{8, 8, std::vector<std::uint32_t>(64, qd::white)};
    return newpixpat(white);
}

void DisposePixPat(PixPatHandle pp) {
    // The parts are separate blocks and have to go before the record that points to them.
    if (PixPat* r = recordof(pp)) disposeparts(*r);
    DisposeHandle(pp);
}

// Goes through a plain copy, so the two handles share no parts afterwards. If src cannot be read,
// dst is unchanged.
void CopyPixPat(PixPatHandle src, PixPatHandle dst) {
    PixelPattern pattern;
    if (src != dst && takeapart(src, pattern)) store(dst, pattern);
}

void MakeRGBPat(PixPatHandle pp, const RGBColor* color) {
    if (!color) return;
    PixelPattern pattern;
    pattern.type = 2;
    pattern.tile = ColorTile{1, 1, {rgbof(*color)}};
    pattern.bits = ditherfor(rgbof(*color));
    store(pp, pattern);
}

PixPatHandle NewPixPatFromResourceData(const void* data, Size size) {
    PixelPattern pattern;
    if (!data || size <= 0 ||
        !readppat(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), std::size_t(size)), pattern))
        return PixPatHandle();
    return newpixpat(pattern);
}

// The new pattern is a separate handle that the caller owns and may dispose of without touching
// the resource.
PixPatHandle GetPixPat(SInt16 patID) {
    Handle h = GetResource(FOUR_CHAR_CODE("ppat"), patID);
    if (!h) return PixPatHandle();
    // Copied out first: making the pattern may move the resource's block.
    std::vector<std::uint8_t> bytes(deref(h), deref(h) + GetHandleSize(h));
    return NewPixPatFromResourceData(bytes.data(), Size(bytes.size()));
}

// The bits and the paint describe one pen and must be set together. The port takes copies, so pp
// still belongs to the caller, and an unreadable pp leaves the pen unchanged.
void PenPixPat(PixPatHandle pp) {
    Port* p = current();
    PixelPattern pattern;
    if (!p || !takeapart(pp, pattern)) return;
    p->rec.pnPat = pattern.bits;
    p->penpaint = paintof(pattern);
}

void BackPixPat(PixPatHandle pp) {
    Port* p = current();
    PixelPattern pattern;
    if (!p || !takeapart(pp, pattern)) return;
    p->rec.bkPat = pattern.bits;
    p->backpaint = paintof(pattern);
}

// Fills a pattern the caller already has and returns that same handle. Without a port it comes
// back unchanged.
PixPatHandle GetPortPenPixPat(CGrafPtr port, PixPatHandle pp) {
    if (Port* p = portof(port)) store(pp, patternof(p->penpaint, p->rec.pnPat));
    return pp;
}

PixPatHandle GetPortBackPixPat(CGrafPtr port, PixPatHandle pp) {
    if (Port* p = portof(port)) store(pp, patternof(p->backpaint, p->rec.bkPat));
    return pp;
}
