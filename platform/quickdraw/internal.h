// Shared state of the QuickDraw glue: port objects, regions in handles, the
// clip of a port and its pixels as a blit target. Only platform/quickdraw
// includes this.
#pragma once

#include "platform/quickdraw.h"
#include "platform/quickdraw/blit.h"
#include "platform/quickdraw/region.h"
#include "platform/quickdraw/regionhandle.h"

#include <memory>
#include <span>
#include <vector>

namespace qd {

struct PictureRecorder;
struct RegionRecorder;
struct PolyRecorder;

// What a pen, the background or a fill paints with beyond its one-bit
// pattern (which the port record keeps): nothing more for type 0, a tile of
// colours for pixel patterns of type 1 and for one colour (type 2, 1 by 1).
struct Paint {
    SInt16 type = 0;
    std::shared_ptr<const ColorTile> tile;
    const ColorTile* colours() const { return type ? tile.get() : nullptr; }
};

struct Port {
    GrafPortRecord rec{};
    std::uint32_t id = 0;
    Ptr ownpixels = nullptr;  // pixels allocated by NewGWorld
    GDHandle device;          // the device given with noNewDevice
    Paint penpaint, backpaint, fillpaint;
    GWorldFlags pixelstate = 0;
    // Recording in progress (pictures, regions and polygons of this port).
    std::unique_ptr<PictureRecorder> picture;
    std::unique_ptr<RegionRecorder> region;
    std::unique_ptr<PolyRecorder> poly;
    // The cached drawable area: clip, visible region and pixel bounds.
    Region clipcache;
    std::uint64_t clipstamp = ~0ull;
    // Where the top-left pixel of the pixel map lies on the screen, for ports
    // whose pixels are a window's own buffer (QDSetPortScreenPosition).
    Point screenposition{0, 0};
    Port();
    ~Port();
};

Port* portof(GrafPtr port);
Port* current();

std::uint64_t regionstamp();  // changes whenever any region or port geometry changes
void touchgeometry();

PixMap* pixmapof(const Port& p);
// A pixel map record of a depth over bounds (no pixels yet); indexed depths
// copy ctab when given, every depth gets the standard table otherwise.
PixMapHandle newpixmap(int depth, const Rect& bounds, CTabHandle ctab, long rowbytes);
// Pixel bounds of the port in local coordinates.
Rect pixelbounds(const Port& p);
// The port's pixels as a target in buffer coordinates (local less the pixel
// bounds' corner).
PixelTarget targetof(const Port& p);
// Where drawing may land, in local coordinates.
const Region& drawarea(Port& p);
DrawColors colorsof(const Port& p);
const ColorLookup* lookupfor(CTabHandle table);
const ColorLookup* lookupfor(const PixMap& pm);
PixelTarget targetof(const BitMap* bits);  // null base for unusable maps
// The colours of the current device when SetGDevice chose an indexed one.
const ColorLookup* devicelookup();

// Pixel patterns in handles taken apart and the paint they make.
struct PixelPattern;
bool takeapart(PixPatHandle pp, PixelPattern& out);  // false when damaged
Paint paintof(const PixelPattern& pattern);
PixPatHandle newpixpat(const PixelPattern& pattern);  // null when memory runs out
PixelPattern patternof(const Paint& paint, const Pattern& bits);

// Fills a region given in local coordinates with a pattern and mode through
// the port's drawing area; with a tile the tile's colours take the place of
// the one-bit pattern.
void fillregion(Port& p, const Region& shape, const Pattern& pat, int mode, const DrawColors& colors,
                const ColorTile* tile = nullptr);

// Fills rows of intervals given in local coordinates as fillregion does,
// each interval cut to a rectangle that lies within the drawing area: for
// shapes drawn row by row when that area is a rectangle.
class RowFill {
public:
    RowFill(Port& p, const Pattern& pat, int mode, const DrawColors& colors, const ColorTile* tile, const Rect& clip);
    // Rows [top, bottom) with the same sorted, disjoint intervals (2n
    // coordinates).
    void band(int top, int bottom, std::span<const int> xs) const;

private:
    PixelTarget target_;
    Rect bounds_, clip_;
    const Pattern& pat_;
    int mode_;
    const DrawColors& colors_;
    const ColorTile* tile_;
};

} // namespace qd
