// Copying between pixel maps and flood fills, with no global state.
#pragma once

#include "platform/quickdraw/blit.h"
#include "platform/quickdraw/region.h"

#include <cstdint>
#include <vector>

namespace qd {

// A pixel map placed in its own coordinates: pixel (0, 0) sits at
// (bounds.left, bounds.top).
struct PlacedPixels {
    PixelTarget pixels;
    Rect bounds;
};

// The part of dstrect that srcrect's pixels inside the source map reach,
// when srcrect is scaled onto dstrect.
Region reachable(const PlacedPixels& src, const Rect& srcrect, const Rect& dstrect);

// Copies srcrect onto dstrect (nearest pixel scaling) wherever area (in
// destination coordinates; the caller keeps it inside dstrect, the
// destination map and reachable()) says, in a transfer mode. When weights is
// given, a second map of the same placement as src whose grey levels weigh
// the source in (black all, white nothing). Rows run bottom-up when the
// source lies in the same pixels above the destination.
void copypixels(const PlacedPixels& src, const PlacedPixels& dst, const Rect& srcrect, const Rect& dstrect,
                const Region& area, int mode, const DrawColors& colors, const PlacedPixels* weights = nullptr);

// Flood fill over a width x height grid of cells that paint may cover,
// 4-connected, from every cell in seeds. Returns one byte per cell: 1 where
// the paint reached.
std::vector<std::uint8_t> floodfill(const std::vector<std::uint8_t>& open, int width, int height,
                                    const std::vector<int>& seeds);
// Seeds of every open cell on the edge of the grid.
std::vector<int> edgeseeds(const std::vector<std::uint8_t>& open, int width, int height);

} // namespace qd

namespace qd {
// Draws srcrect of src through the inverse of a 3x3 matrix (row vectors,
// source to destination) into dst wherever area allows, sampling the nearest
// source pixel for each destination pixel's centre, in a transfer or alpha
// graphics mode.
void drawtransformed(const PlacedPixels& src, const Rect& srcrect, const double inverse[3][3], const PlacedPixels& dst,
                     const Region& area, int mode, const DrawColors& colors);
} // namespace qd
