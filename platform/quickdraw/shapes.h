// Scan conversion of the QuickDraw shapes into regions, with no global state.
// A pixel belongs to a shape when its centre does: a rectangle covers its
// pixels up to but not including its right and bottom edges, and so do the
// oval, rounded rectangle, arc and polygon inscribed in it.
#pragma once

#include "platform/quickdraw/region.h"

#include <cstdint>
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

// A rectangle, an oval, a rounded rectangle or the frame of one, row by row: each row's
// intervals are those the region of the same shape holds on that row, so a
// caller that clips to a rectangle can fill them without building regions.
class ShapeRows {
public:
    static ShapeRows rect(const Rect& r);
    static ShapeRows oval(const Rect& r);
    static ShapeRows rrect(const Rect& r, int ovalwidth, int ovalheight);
    // The shape less the same shape inset by the pen size (empty for an
    // empty pen).
    static ShapeRows rectframe(const Rect& r, int penwidth, int penheight);
    static ShapeRows ovalframe(const Rect& r, int penwidth, int penheight);
    static ShapeRows rrectframe(const Rect& r, int ovalwidth, int ovalheight, int penwidth, int penheight);

    // The rows that may hold pixels: [top, bottom).
    int top() const { return outer_.box.top; }
    int bottom() const { return outer_.kind == Kind::none ? outer_.box.top : outer_.box.bottom; }
    // Row y's sorted, disjoint, non-empty intervals (at most two) into xs;
    // answers the number of coordinates written. When until is given it
    // receives the first row after y that may hold other intervals.
    int row(int y, int xs[4], int* until = nullptr) const;
    Region region() const;

private:
    enum class Kind : std::uint8_t { none, rect, oval, rrect };
    struct Piece {
        Rect box{0, 0, 0, 0};
        int ow = 0, oh = 0;
        Kind kind = Kind::none;
        // The piece's interval on row y; a == b when it has none.
        void span(int y, int& a, int& b) const;
        // The first row after y whose interval may differ from row y's.
        int next(int y) const;
    };
    static Piece rectpiece(const Rect& r);
    static Piece ovalpiece(const Rect& r);
    static Piece rrectpiece(const Rect& r, int ovalwidth, int ovalheight);
    Piece outer_, inner_;
};

// The wedge of the oval in box from startangle, arcangle degrees, as
// arcregion measures them: an arc of 0 keeps no pixel, of 360 or more every one.
class Wedge {
public:
    Wedge(const Rect& box, int startangle, int arcangle);
    bool keepsnone() const { return arc_ == 0; }
    bool keepsall() const { return arc_ >= 360; }
    // Appends to out the intervals of the pixels of row y within [x1, x2)
    // that lie in the wedge.
    void row(int y, int x1, int x2, std::vector<int>& out) const;

private:
    struct Dir {
        std::int64_t x, y;
    };
    bool inside(Dir v) const;
    Rect box_;
    int arc_ = 0;
    Dir start_{0, 0}, end_{0, 0};
};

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
