// Scan conversion of the QuickDraw shapes into regions, with no global state.
// A pixel belongs to a shape when its centre does: a rectangle covers its
// pixels up to but not including its right and bottom edges, and so do the
// oval, rounded rectangle, arc and polygon inscribed in it.
#pragma once

#include "platform/quickdraw/region.h"

#include <span>
#include <vector>

namespace qd {

Region ovalregion(const Rect& r);
Region rrectregion(const Rect& r, int ovalwidth, int ovalheight);
// The wedge of the oval from startangle, arcangle degrees (clockwise when
// positive) with angles measured as if r were a square, 0 at 12 o'clock.
Region arcregion(const Rect& r, int startangle, int arcangle);
// Only the part within a region: arcs test each pixel, so callers clip first.
Region arcregion(const Rect& r, int startangle, int arcangle, const Region& within);

// Frames: the shape less the same shape inset by the pen size.
Region rectframe(const Rect& r, int penwidth, int penheight);
Region ovalframe(const Rect& r, int penwidth, int penheight);
Region rrectframe(const Rect& r, int ovalwidth, int ovalheight, int penwidth, int penheight);
Region arcframe(const Rect& r, int startangle, int arcangle, int penwidth, int penheight, const Region& within);
Region regionframe(const Region& r, int penwidth, int penheight);

struct Edge {
    int x0, y0, x1, y1;
};
// The even-odd interior of a set of edges; the polygon of points is closed
// from its last point back to its first.
Region edgeregion(std::span<const Edge> edges);
Region polyregion(std::span<const Point> points);

// The line from a to b drawn by a pen of the given size that hangs to the
// right of and below every point it passes.
Region lineregion(Point a, Point b, int penwidth, int penheight);
// Lines between consecutive points.
Region polyline(std::span<const Point> points, int penwidth, int penheight);

} // namespace qd
