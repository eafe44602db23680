// CopyBits and its relatives, masks, flood fills and scrolling.
#include "platform/quickdraw/copy.h"
#include "platform/quickdraw/internal.h"
#include "platform/quickdraw/record.h"

#include <algorithm>
#include <cstring>

using namespace qd;

namespace {

// Pairs a map's pixels with its bounds, so that users can turn a coordinate into a column or row
// by subtracting bounds.left or bounds.top. A null map gets a zero bounds; copyinto and writemask
// test pixels.base before they touch any pixel.
PlacedPixels placed(const BitMap* bits) { return PlacedPixels{targetof(bits), bits ? bits->bounds : Rect{}}; }

// Compares addresses, not contents: a copy of the port's map header does not count as the port's
// map, even if it describes the same pixels. CopyBits and CopyDeepMask choose port clipping by
// this answer.
bool isportbits(const Port* p, const BitMap* bits) {
    return p && bits && reinterpret_cast<const BitMap*>(pixmapof(*p)) == bits;
}

// Copies into any map; clip is the area the copy may touch (destination
// coordinates), or null for the whole destination.
void copyinto(const BitMap* srcBits, const BitMap* dstBits, const Rect& srcRect, const Rect& dstRect, int mode,
              const Region* mask, const Region* clip, const DrawColors& colors, const BitMap* weights = nullptr) {
    PlacedPixels src = placed(srcBits), dst = placed(dstBits);
    if (!src.pixels.base || !dst.pixels.base) return;
    // The area only ever shrinks from here on: each step intersects, so copypixels gets nothing
    // outside the destination rectangle, the destination's own rows and columns, the clip or the
    // mask.
    Region area = sect(Region(dstRect), reachable(src, srcRect, dstRect));
    area = sect(area, Region(makerect(dst.bounds.top, dst.bounds.left, dst.bounds.top + dst.pixels.height,
                                      dst.bounds.left + dst.pixels.width)));
    if (clip) area = sect(area, *clip);
    if (mask) area = sect(area, *mask);
    PlacedPixels w;
    if (weights) {
        w = placed(weights);
        if (!w.pixels.base) return;
    }
    copypixels(src, dst, srcRect, dstRect, area, mode, colors, weights ? &w : nullptr);
}

// The colours are those of the current port whichever map is the destination; with no port the
// defaults apply.
DrawColors copycolors(const BitMap* dstBits) {
    Port* p = current();
    if (p) return colorsof(*p);
    (void)dstBits;
    return DrawColors{};
}

// Cells of a map inside r that count as open for a fill. A search procedure
// decides where it answers; otherwise a pixel is open when its colour is seed
// (a seed fill) or is not seed (paint from the edges, seed being the
// boundary). Cells outside the map are open only to paint from the edges,
// which runs round a map smaller than the rectangle.
enum class Pour { seed, edges };
// Returns one byte per cell, row by row, with r's top left as cell 0. r must not be empty, since
// its width and height size the grid; callers check this first.
std::vector<std::uint8_t> opencells(const BitMap* bits, const Rect& r, std::uint32_t seed, ColorSearchProcPtr proc,
                                    Pour pour) {
    PlacedPixels src = placed(bits);
    int w = r.right - r.left, h = r.bottom - r.top;
    // Every cell starts with the answer for outside the map, so the loops below can simply skip
    // cells that have no pixel.
    std::uint8_t outside = pour == Pour::edges;
    std::vector<std::uint8_t> open(std::size_t(w) * std::size_t(h), outside);
    for (int y = 0; y < h; ++y) {
        int by = r.top + y - src.bounds.top;
        if (by < 0 || by >= src.pixels.height) continue;
        for (int x = 0; x < w; ++x) {
            int bx = r.left + x - src.bounds.left;
            if (bx < 0 || bx >= src.pixels.width) continue;
            std::uint32_t c = readpixel(src.pixels, bx, by);
            // For a seed fill this is c == seed; for paint from the edges the second comparison is
            // false, which turns it into c != seed.
            bool isopen = (c == seed) == (pour == Pour::seed);
            if (proc) {
                RGBColor rgb = rgbcolor(c);
                SInt32 position = 0;
                // When the procedure returns true, position 0 means open and any other position
                // closed. When it returns false, the colour comparison above stands.
                if (proc(&rgb, &position)) isopen = position == 0;
            }
            open[std::size_t(y) * std::size_t(w) + std::size_t(x)] = isopen;
        }
    }
    return open;
}

// Writes one byte per cell of a w x h grid as bits into a one-bit map's rect.
void writemask(const BitMap* dstBits, const Rect& dstRect, const std::vector<std::uint8_t>& cells, int w, int h) {
    // The grid is stretched or shrunk to dstRect by picking one cell per pixel. Only one-bit maps
    // are written, and bits outside dstRect keep their values.
    PlacedPixels dst = placed(dstBits);
    if (!dst.pixels.base || dst.pixels.depth != 1) return;
    int dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
    for (int y = 0; y < dh; ++y) {
        int by = dstRect.top + y - dst.bounds.top;
        if (by < 0 || by >= dst.pixels.height) continue;
        // With 4 rows of cells on 8 rows of pixels, y = 5 gives 5 * 4 / 8 = row 2. An empty
        // dstRect never gets here, so dh is not zero.
        int cy = int((long(y) * h) / dh);
        std::uint8_t* row = dst.pixels.base + by * dst.pixels.rowbytes;
        for (int x = 0; x < dw; ++x) {
            int bx = dstRect.left + x - dst.bounds.left;
            if (bx < 0 || bx >= dst.pixels.width) continue;
            int cx = int((long(x) * w) / dw);
            // The leftmost pixel is the high bit: bx = 10 is mask 0x20 in byte 1.
            std::uint8_t bit = std::uint8_t(0x80 >> (bx & 7));
            if (cells[std::size_t(cy) * std::size_t(w) + std::size_t(cx)]) row[bx >> 3] |= bit;
            else row[bx >> 3] &= std::uint8_t(~bit);
        }
    }
}

} // namespace

void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode, RgnHandle maskRgn) {
    Port* p = current();
    if (!p || !srcBits || !srcRect || !dstRect) return;
    // This comes before the pnVis test, so a hidden pen stops the drawing below but not this call.
    picbits(*p, srcBits, *srcRect, *dstRect, mode, maskRgn);
    if (p->rec.pnVis < 0) return;
    Region mask;
    if (maskRgn) mask = getregion(maskRgn);
    Region area = drawarea(*p);
    copyinto(srcBits, reinterpret_cast<const BitMap*>(pixmapof(*p)), *srcRect, *dstRect, mode,
             maskRgn ? &mask : nullptr, &area, colorsof(*p));
}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
              RgnHandle maskRgn) {
    if (!srcBits || !dstBits || !srcRect || !dstRect) return;
    Port* p = current();
    // Copies to the port's own map go through the port's bottleneck, or StdBits if there is none,
    // and StdBits adds the port's clipping and pen visibility. Any other map is written directly,
    // limited only by dstRect, its own size and maskRgn.
    if (isportbits(p, dstBits)) {
        const QDProcs* procs = p->rec.grafProcs;
        if (procs && procs->bitsProc) procs->bitsProc(srcBits, srcRect, dstRect, mode, maskRgn);
        else StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
        return;
    }
    Region mask;
    if (maskRgn) mask = getregion(maskRgn);
    copyinto(srcBits, dstBits, *srcRect, *dstRect, mode, maskRgn ? &mask : nullptr, nullptr, copycolors(dstBits));
}

void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect, SInt16 mode, RgnHandle maskRgn) {
    if (!srcBits || !maskBits || !dstBits || !srcRect || !maskRect || !dstRect) return;
    PlacedPixels m = placed(maskBits);
    if (!m.pixels.base) return;
    // Without a mask region the whole destination rectangle stands in, so the code below always
    // has a region to narrow.
    Region region = maskRgn ? getregion(maskRgn) : Region(*dstRect);
    Port* p = current();
    Region clip = isportbits(p, dstBits) ? drawarea(*p) : Region(*dstRect);
    if (isportbits(p, dstBits) && p->rec.pnVis < 0) return;
    if (m.pixels.depth == 1) {
        // One-bit masks become a region over the destination.
        Region bitsrgn = frombits(m.pixels.base, int(m.pixels.rowbytes), m.bounds.left, m.bounds.top, m.pixels.width,
                                  m.pixels.height);
        // The cut to maskRect is made in the mask's coordinates and has to come before map, which
        // carries the result over to dstRect, scaling it if the sizes differ.
        Region inrect = sect(bitsrgn, Region(*maskRect));
        region = sect(region, map(inrect, *maskRect, *dstRect));
        copyinto(srcBits, dstBits, *srcRect, *dstRect, mode, &region, &clip, copycolors(dstBits));
        return;
    }
    // A deep mask weighs the source in, pixel for pixel.
    if (maskRect->right - maskRect->left != srcRect->right - srcRect->left ||
        maskRect->bottom - maskRect->top != srcRect->bottom - srcRect->top)
        return;
    // Place the mask so that maskRect falls on srcRect.
    PixMap placedmask = *reinterpret_cast<const PixMap*>(maskBits);
    // If maskRect starts at 10 and srcRect at 50, dh is 40 and the mask pixel at 10 is then found
    // at 50, beside the source pixel it weighs. Only the local copy of the header moves; the
    // caller's map keeps its bounds.
    int dh = srcRect->left - maskRect->left, dv = srcRect->top - maskRect->top;
    const Rect& mb = maskBits->bounds;
    placedmask.bounds = makerect(mb.top + dv, mb.left + dh, mb.bottom + dv, mb.right + dh);
    copyinto(srcBits, dstBits, *srcRect, *dstRect, mode, &region, &clip, copycolors(dstBits),
             reinterpret_cast<const BitMap*>(&placedmask));
}

void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* maskRect, const Rect* dstRect) {
    CopyDeepMask(srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, srcCopy, RgnHandle());
}

namespace {

// The clear bits of one-bit rows (words 16-bit words wide) as open cells.
std::vector<std::uint8_t> clearbits(const void* srcPtr, SInt16 srcRow, int w, int h) {
    const std::uint8_t* src = static_cast<const std::uint8_t*>(srcPtr);
    std::vector<std::uint8_t> open(std::size_t(w) * std::size_t(h));
    // A cell is 1 where the bit is 0, so set bits act as walls for the fill. Pixel x = 10 is read
    // from byte 1, shifted right by 5.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            open[std::size_t(y * w + x)] = !((src[y * srcRow + (x >> 3)] >> (7 - (x & 7))) & 1);
    return open;
}

// Writes cells as bits of one-bit rows: set where the cell is 1.
void setbits(void* dstPtr, SInt16 dstRow, const std::vector<std::uint8_t>& cells, int w, int h) {
    std::uint8_t* dst = static_cast<std::uint8_t*>(dstPtr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
            // Only the first w bits of each row change; any further bytes up to dstRow are left as
            // they were.
            std::uint8_t& byte = dst[y * dstRow + (x >> 3)];
            if (cells[std::size_t(y * w + x)]) byte |= bit;
            else byte &= std::uint8_t(~bit);
        }
}

// Each row must hold all its words: 2 words are 32 pixels and need at least 4 bytes. Since words
// is positive, this also rejects zero and negative row sizes.
bool onebitargs(const void* srcPtr, void* dstPtr, SInt16 srcRow, SInt16 dstRow, SInt16 height, SInt16 words) {
    return srcPtr && dstPtr && height > 0 && words > 0 && srcRow >= 2 * words && dstRow >= 2 * words;
}

} // namespace

void CalcMask(const void* srcPtr, void* dstPtr, SInt16 srcRow, SInt16 dstRow, SInt16 height, SInt16 words) {
    if (!onebitargs(srcPtr, dstPtr, srcRow, dstRow, height, words)) return;
    int w = words * 16, h = height;
    // The source is read completely before setbits writes, so both pointers may name the same
    // bits.
    std::vector<std::uint8_t> open = clearbits(srcPtr, srcRow, w, h);
    std::vector<std::uint8_t> reached = floodfill(open, w, h, edgeseeds(open, w, h));
    // The fill reaches the clear cells connected to the edges. Inverting leaves set the walls and
    // whatever they enclose: a closed ring comes out as a solid disc.
    for (auto& c : reached) c = !c;
    setbits(dstPtr, dstRow, reached, w, h);
}

void SeedFill(const void* srcPtr, void* dstPtr, SInt16 srcRow, SInt16 dstRow, SInt16 height, SInt16 words,
              SInt16 seedH, SInt16 seedV) {
    if (!onebitargs(srcPtr, dstPtr, srcRow, dstRow, height, words)) return;
    int w = words * 16, h = height;
    std::vector<std::uint8_t> open = clearbits(srcPtr, srcRow, w, h);
    std::vector<int> seeds;
    // Cells are numbered row by row: with w = 32, seedH = 5 and seedV = 2 give 69. A seed outside
    // the grid leaves the list empty, so the fill has no starting point.
    if (seedH >= 0 && seedV >= 0 && seedH < w && seedV < h) seeds.push_back(seedV * w + seedH);
    setbits(dstPtr, dstRow, floodfill(open, w, h, seeds), w, h);
}

void CalcCMask(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect,
               const RGBColor* seedRGB, ColorSearchProcPtr matchProc, SInt32) {
    if (!srcBits || !dstBits || !srcRect || !dstRect || emptyrect(*srcRect)) return;
    int w = srcRect->right - srcRect->left, h = srcRect->bottom - srcRect->top;
    // The seed colour is the boundary here, not the colour to fill; without one, black bounds the
    // shape.
    std::uint32_t seed = seedRGB ? rgbof(*seedRGB) : black;
    std::vector<std::uint8_t> open = opencells(srcBits, *srcRect, seed, matchProc, Pour::edges);
    std::vector<std::uint8_t> reached = floodfill(open, w, h, edgeseeds(open, w, h));
    // Turns the outside that was reached into the mask: boundary pixels and areas closed off by
    // them become 1.
    for (auto& c : reached) c = !c;
    writemask(dstBits, *dstRect, reached, w, h);
}

void SeedCFill(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 seedH,
               SInt16 seedV, ColorSearchProcPtr matchProc, SInt32) {
    if (!srcBits || !dstBits || !srcRect || !dstRect || emptyrect(*srcRect)) return;
    int w = srcRect->right - srcRect->left, h = srcRect->bottom - srcRect->top;
    // Written out when the seed is unusable, so that the caller gets a cleared mask rather than
    // old bits.
    std::vector<std::uint8_t> none(std::size_t(w) * std::size_t(h), 0);
    Point seedpt{seedV, seedH};
    PlacedPixels src = placed(srcBits);
    if (!PtInRect(seedpt, srcRect) || !src.pixels.base) {
        writemask(dstBits, *dstRect, none, w, h);
        return;
    }
    // A seed inside srcRect can still lie outside the map, so it is checked against the real
    // pixels before readpixel.
    int bx = seedH - src.bounds.left, by = seedV - src.bounds.top;
    if (bx < 0 || by < 0 || bx >= src.pixels.width || by >= src.pixels.height) {
        writemask(dstBits, *dstRect, none, w, h);
        return;
    }
    std::uint32_t seed = readpixel(src.pixels, bx, by);
    std::vector<std::uint8_t> open = opencells(srcBits, *srcRect, seed, matchProc, Pour::seed);
    // Cell numbers count from srcRect, not from the map's bounds as bx and by do. With srcRect at
    // left 10, top 20 and 100 wide, seedH = 15 and seedV = 23 give cell 305.
    std::vector<int> seeds{(seedV - srcRect->top) * w + (seedH - srcRect->left)};
    writemask(dstBits, *dstRect, floodfill(open, w, h, seeds), w, h);
}

void ScrollRect(const Rect* r, SInt16 dh, SInt16 dv, RgnHandle updateRgn) {
    Port* p = current();
    if (!p || !r) {
        if (updateRgn) SetEmptyRgn(updateRgn);
        return;
    }
    Region area = sect(Region(*r), drawarea(*p));
    // Keeps only pixels that were drawable before the move and still are after it. For an area
    // from 0 to 100 across and dh = 10, moved is 10 to 100 and uncovered 0 to 10.
    Region moved = sect(offset(area, dh, dv), area);
    Region uncovered = diff(area, moved);
    // With a hidden pen no pixels change, but updateRgn is still set below.
    if (p->rec.pnVis >= 0) {
        const BitMap* bits = reinterpret_cast<const BitMap*>(pixmapof(*p));
        Rect to = makerect(r->top + dv, r->left + dh, r->bottom + dv, r->right + dh);
        // The rectangles are the same size, so nothing is scaled, and moved already lies within
        // the draw area, so no clip is passed. Default colours keep the port's foreground and
        // background out of the move. Source and destination are one map, so this relies on
        // copypixels coping with overlap.
        copyinto(bits, bits, *r, to, srcCopy, &moved, nullptr, DrawColors{});
        fillregion(*p, uncovered, p->rec.bkPat, patCopy, colorsof(*p), p->backpaint.colours());
    }
    if (updateRgn) setregion(updateRgn, uncovered);
}

GWorldFlags UpdateGWorld(GWorldPtr* world, SInt16 depth, const Rect* boundsRect, CTabHandle cTable, GDHandle device,
                         GWorldFlags flags) {
    Port* old = world ? portof(*world) : nullptr;
    if (!old || !boundsRect) return gwFlagErr;
    const PixMap* pm = pixmapof(*old);
    // Depth 0 keeps the old depth. Likewise a missing device is taken from the old world, and a
    // missing colour table too if the old depth is at most 8.
    if (depth == 0) depth = pm->pixelSize;
    GWorldPtr fresh;
    if (!device) device = old->device;
    // The new world is built beside the old one, so a failure here returns with *world still
    // valid.
    if (NewGWorld(&fresh, depth, boundsRect, cTable ? cTable : (pm->pixelSize <= 8 ? pm->pmTable : CTabHandle()),
                  device, device ? GWorldFlags(noNewDevice) : 0) != noErr)
        return gwFlagErr;
    // Without either flag the old pixels are not carried over.
    if (flags & (clipPix | stretchPix)) {
        const BitMap* from = reinterpret_cast<const BitMap*>(pm);
        Rect src = pm->bounds, dst = *boundsRect;
        // Clipping keeps the old size at the new top left, so pixels copy one to one and copyinto
        // trims the excess: an old width of 100 in a new one of 60 loses 40 columns. If both flags
        // are set, stretching wins.
        if (!(flags & stretchPix)) dst = Rect{boundsRect->top, boundsRect->left, SInt16(boundsRect->top + src.bottom - src.top),
                                              SInt16(boundsRect->left + src.right - src.left)};
        copyinto(from, GetPortBitMapForCopyBits(fresh), src, dst, srcCopy, nullptr, nullptr, DrawColors{});
    }
    // Has to be asked while *world still names the old world; the copy above likewise needs the
    // old pixels before they are disposed of.
    bool wascurrent = GetQDPort() == *world;
    DisposeGWorld(*world);
    *world = fresh;
    if (wascurrent) SetPort(fresh);
    // Reports which of the two pixel flags were asked for, so 0 is success with no pixels copied.
    return flags & (clipPix | stretchPix);
}
