/*
 * Turns rectangles, ovals, rounded rectangles, arcs, polygons and pen lines into rows of
 * x-intervals. There are two routes: ShapeRows works out the intervals of one row on request from
 * an outer and an inner piece, while the free functions build whole Regions through RegionBuilder.
 * Both take oval rows from ovalrow, in exact integer arithmetic. Frames are the shape minus the
 * same shape inset by the pen, and arcs are ovals cut by a Wedge. Polygon edges and pen lines
 * share one rounding rule, so painted and framed outlines meet.
 */
#include "platform/quickdraw/shapes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>

namespace qd {

namespace {

using i64 = std::int64_t;

i64 floordiv(i64 a, i64 b) {  // b > 0
    i64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The double square root can be off by rounding for large v, so the loops move r to the exact
// floor.
i64 isqrt(i64 v) {
    if (v <= 0) return 0;
    i64 r = i64(std::sqrt(double(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

// The pixels [a, b) of row j of the oval inscribed in a w x h box.
void ovalrow(int w, int h, int j, int& a, int& b) {
    // Pixel i is inside when (2i+1-w)^2 h^2 + (2j+1-h)^2 w^2 <= w^2 h^2.
    // w^2 h^2 takes 64 bits at the largest boxes, so the products are
    // worked out in 128.
    i64 yc = 2 * j + 1 - h;
    // Coordinates are doubled so that pixel centres are whole numbers. For w = h = 4, row 0 has yc
    // = -3, rest = 16 * 7 = 112 and x = isqrt(7) = 2, giving [1, 3); row 1 has x = isqrt(15) = 3
    // and gives [0, 4).
    i64 ww = i64(w) * w, hh = i64(h) * h;
    const __int128 rest = __int128(ww) * (hh - yc * yc);
    if (rest < 0) {
        a = b = 0;
        return;
    }
    i64 x = isqrt(i64(rest / hh));  // the largest |2i+1-w| allowed
    a = int(std::max<i64>(0, floordiv(w - 1 - x + 1, 2)));
    b = int(std::min<i64>(w, floordiv(w - 1 + x, 2) + 1));
}

// Rows of single intervals, collected by row and built into a region.
class Rows {
public:
    void add(int y, int x1, int x2) {
        if (x2 <= x1) return;
        rows_[y].push_back({x1, x2});
    }
    Region finish() {
        RegionBuilder b;
        std::vector<int> xs;
        // Segments of a polyline revisit rows in any order; the map hands them to the builder in
        // increasing y, with overlapping spans joined.
        for (auto& [y, spans] : rows_) {
            std::sort(spans.begin(), spans.end());
            xs.clear();
            for (auto [x1, x2] : spans) {
                if (!xs.empty() && x1 <= xs.back()) {
                    xs.back() = std::max(xs.back(), x2);
                    continue;
                }
                xs.push_back(x1);
                xs.push_back(x2);
            }
            b.addrow(y, xs);
        }
        return b.finish();
    }

private:
    std::map<int, std::vector<std::pair<int, int>>> rows_;
};

// The direction of an angle in the doubled pixel space of a w x h box.
std::pair<i64, i64> direction(int degrees, int w, int h) {
    // Zero degrees points up and angles run clockwise, with y growing downwards. Scaling by w and
    // h bends the angle to the box, so 45 degrees points at the top right corner whatever the
    // proportions. Rounding makes the right angles exact.
    degrees %= 360;
    if (degrees < 0) degrees += 360;
    double rad = degrees * M_PI / 180.0;
    i64 s = std::llround(std::sin(rad) * 16384), c = std::llround(std::cos(rad) * 16384);
    return {s * w, -c * h};
}

// Keeps only the pixels of r inside the wedge.
Region wedge(const Region& r, const Rect& box, int start, int arc) {
    const Wedge keep(box, start, arc);
    if (keep.keepsnone()) return Region();
    if (keep.keepsall()) return r;
    RegionBuilder b;
    std::vector<int> xs;
    r.forbands([&](int top, int bottom, std::span<const SInt16> spans) {
        // The wedge's edges move from row to row, so a band is taken apart here and the builder
        // merges equal rows again.
        for (int y = top; y < bottom; ++y) {
            xs.clear();
            for (std::size_t k = 0; k + 1 < spans.size(); k += 2) keep.row(y, spans[k], spans[k + 1], xs);
            b.addrow(y, xs);
        }
    });
    return b.finish();
}

// A pen of half the size or more leaves an empty or inverted rectangle: 10 wide with a pen of 5
// has left equal to right. The frame is then the whole shape.
Rect insetrect(const Rect& r, int dh, int dv) {
    return makerect(r.top + dv, r.left + dh, r.bottom - dv, r.right - dh);
}

} // namespace

Wedge::Wedge(const Rect& box, int start, int arc) : box_(box) {
    // A backward arc becomes the same sweep taken forwards: start 90 with arc -30 is start 60 with
    // arc 30.
    if (arc < 0) {
        start += arc;
        arc = -arc;
    }
    arc_ = std::min(arc, 360);
    if (arc_ == 0 || arc_ >= 360) return;
    const int w = box.right - box.left, h = box.bottom - box.top;
    auto [sx, sy] = direction(start, w, h);
    auto [ex, ey] = direction(start + arc, w, h);
    start_ = Dir{sx, sy};
    end_ = Dir{ex, ey};
}

// With y downwards, a positive cross(a, b) means b lies clockwise of a. Below 180 degrees a pixel
// on the start ray is in and one on the end ray is out, so neighbouring arcs do not share it. The
// two half-plane tests describe at most a half turn, so a larger arc is tested as the complement
// of the gap from end to start.
bool Wedge::inside(Dir v) const {
    auto cross = [](Dir a, Dir b) { return a.x * b.y - a.y * b.x; };
    if (arc_ <= 180) return cross(start_, v) >= 0 && cross(v, end_) > 0;
    return !(cross(end_, v) >= 0 && cross(v, start_) > 0);
}

void Wedge::row(int y, int x1, int x2, std::vector<int>& out) const {
    if (x2 <= x1 || arc_ == 0) return;
    if (arc_ >= 360) {
        out.push_back(x1);
        out.push_back(x2);
        return;
    }
    const int w = box_.right - box_.left, h = box_.bottom - box_.top;
    const i64 vy = 2 * (y - box_.top) + 1 - h;
    bool in = false;
    // Appends without clearing out, so the intervals of one row can be passed in turn. An arc
    // above 180 degrees can split one interval in two.
    for (int x = x1; x < x2; ++x) {
        const bool now = inside(Dir{2 * (x - box_.left) + 1 - w, vy});
        if (now != in) {
            out.push_back(x);
            in = now;
        }
    }
    if (in) out.push_back(x2);
}

ShapeRows::Piece ShapeRows::rectpiece(const Rect& r) {
    Piece p;
    p.box = r;
    if (r.right - r.left > 0 && r.bottom - r.top > 0) p.kind = Kind::rect;
    return p;
}

ShapeRows::Piece ShapeRows::ovalpiece(const Rect& r) {
    Piece p;
    p.box = r;
    if (r.right - r.left > 0 && r.bottom - r.top > 0) p.kind = Kind::oval;
    return p;
}

ShapeRows::Piece ShapeRows::rrectpiece(const Rect& r, int ovalwidth, int ovalheight) {
    Piece p;
    p.box = r;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return p;
    p.ow = std::min(ovalwidth, w);
    p.oh = std::min(ovalheight, h);
    // A corner at most 1 wide or high cuts nothing off. Inner frame pieces can arrive with zero or
    // negative ovals, and they become rectangles here too.
    p.kind = (p.ow <= 1 || p.oh <= 1) ? Kind::rect : Kind::rrect;
    return p;
}

void ShapeRows::Piece::span(int y, int& a, int& b) const {
    a = b = 0;
    if (kind == Kind::none || y < box.top || y >= box.bottom) return;
    const int j = y - box.top;
    switch (kind) {
    case Kind::none: return;
    case Kind::rect: a = box.left, b = box.right; return;
    case Kind::oval: {
        int s, e;
        ovalrow(box.right - box.left, box.bottom - box.top, j, s, e);
        if (e > s) a = box.left + s, b = box.left + e;
        return;
    }
    case Kind::rrect: {
        // The corner oval is split into a top and a bottom half. With h = 20 and oh = 8, rows 0 to
        // 3 use oval rows 0 to 3, rows 16 to 19 use oval rows 4 to 7, and the rows between keep
        // the full width.
        const int h = box.bottom - box.top, half = oh / 2;
        int s = 0, e = ow;
        if (j < half) ovalrow(ow, oh, j, s, e);
        else if (j >= h - half) ovalrow(ow, oh, oh - (h - j), s, e);
        const int x1 = box.left + s, x2 = box.right - (ow - e);
        if (x2 > x1) a = x1, b = x2;
        return;
    }
    }
}

ShapeRows ShapeRows::rect(const Rect& r) {
    ShapeRows rows;
    rows.outer_ = rectpiece(r);
    return rows;
}

ShapeRows ShapeRows::rectframe(const Rect& r, int penwidth, int penheight) {
    ShapeRows rows;
    if (penwidth <= 0 || penheight <= 0) return rows;
    rows.outer_ = rectpiece(r);
    rows.inner_ = rectpiece(insetrect(r, penwidth, penheight));
    return rows;
}

ShapeRows ShapeRows::oval(const Rect& r) {
    ShapeRows rows;
    rows.outer_ = ovalpiece(r);
    return rows;
}

ShapeRows ShapeRows::rrect(const Rect& r, int ovalwidth, int ovalheight) {
    ShapeRows rows;
    rows.outer_ = rrectpiece(r, ovalwidth, ovalheight);
    return rows;
}

ShapeRows ShapeRows::ovalframe(const Rect& r, int penwidth, int penheight) {
    ShapeRows rows;
    if (penwidth <= 0 || penheight <= 0) return rows;
    rows.outer_ = ovalpiece(r);
    rows.inner_ = ovalpiece(insetrect(r, penwidth, penheight));
    return rows;
}

ShapeRows ShapeRows::rrectframe(const Rect& r, int ovalwidth, int ovalheight, int penwidth, int penheight) {
    ShapeRows rows;
    if (penwidth <= 0 || penheight <= 0) return rows;
    rows.outer_ = rrectpiece(r, ovalwidth, ovalheight);
    // The pen takes its size off both sides of the oval, so a 16 wide corner with a pen of 3 has a
    // 10 wide inner one.
    rows.inner_ = rrectpiece(insetrect(r, penwidth, penheight), ovalwidth - 2 * penwidth, ovalheight - 2 * penheight);
    return rows;
}

int ShapeRows::Piece::next(int y) const {
    // Gives the next row at which span may change, always past y, and INT_MAX when nothing
    // follows. Oval rows and corner rows are taken to change each time.
    if (kind == Kind::none || y >= box.bottom) return INT_MAX;
    if (y < box.top) return box.top;
    switch (kind) {
    case Kind::rect: return box.bottom;
    case Kind::rrect: {
        // The rows between the corners are the whole width.
        const int half = oh / 2, j = y - box.top, h = box.bottom - box.top;
        return j >= half && j < h - half ? box.bottom - half : y + 1;
    }
    default: return y + 1;
    }
}

// Writes 0, 2 or 4 coordinates and returns that count. The result holds for the rows from y up to
// *until, which is set even when the row is empty.
int ShapeRows::row(int y, int xs[4], int* until) const {
    if (until) *until = std::min(outer_.next(y), inner_.next(y));
    int a, b, c, d;
    outer_.span(y, a, b);
    if (a >= b) return 0;
    inner_.span(y, c, d);
    if (c >= d || d <= a || c >= b) {
        xs[0] = a, xs[1] = b;
        return 2;
    }
    // Outer [0, 20) less inner [3, 17) gives 0, 3, 17, 20. An inner span covering the outer one
    // leaves nothing.
    int n = 0;
    if (a < c) xs[n++] = a, xs[n++] = c;
    if (d < b) xs[n++] = d, xs[n++] = b;
    return n;
}

Region ShapeRows::region() const {
    RegionBuilder b;
    int xs[4];
    for (int y = top(); y < bottom(); ++y) {
        const int n = row(y, xs);
        b.addrow(y, std::span<const int>(xs, std::size_t(n)));
    }
    return b.finish();
}

Region ovalregion(const Rect& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return Region();
    RegionBuilder b;
    for (int j = 0; j < h; ++j) {
        int a, e;
        ovalrow(w, h, j, a, e);
        int xs[2] = {r.left + a, r.left + e};
        b.addrow(r.top + j, xs);
    }
    return b.finish();
}

Region rrectregion(const Rect& r, int ovalwidth, int ovalheight) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return Region();
    int ow = std::min(ovalwidth, w), oh = std::min(ovalheight, h);
    if (ow <= 1 || oh <= 1) return Region(r);
    RegionBuilder b;
    // The same corner arithmetic as rrectpiece and Piece::span; change them together, or the
    // region and the row form of a shape will differ.
    int half = oh / 2;
    for (int j = 0; j < h; ++j) {
        int a = 0, e = ow;
        if (j < half) ovalrow(ow, oh, j, a, e);
        else if (j >= h - half) ovalrow(ow, oh, oh - (h - j), a, e);
        int xs[2] = {r.left + a, r.right - (ow - e)};
        b.addrow(r.top + j, xs);
    }
    return b.finish();
}

Region arcregion(const Rect& r, int startangle, int arcangle) {
    return wedge(ovalregion(r), r, startangle, arcangle);
}

Region rectframe(const Rect& r, int penwidth, int penheight) {
    if (penwidth <= 0 || penheight <= 0) return Region();
    return diff(Region(r), Region(insetrect(r, penwidth, penheight)));
}

Region ovalframe(const Rect& r, int penwidth, int penheight) {
    if (penwidth <= 0 || penheight <= 0) return Region();
    return diff(ovalregion(r), ovalregion(insetrect(r, penwidth, penheight)));
}

Region rrectframe(const Rect& r, int ovalwidth, int ovalheight, int penwidth, int penheight) {
    if (penwidth <= 0 || penheight <= 0) return Region();
    return diff(rrectregion(r, ovalwidth, ovalheight),
                rrectregion(insetrect(r, penwidth, penheight), ovalwidth - 2 * penwidth, ovalheight - 2 * penheight));
}

Region arcframe(const Rect& r, int startangle, int arcangle, int penwidth, int penheight, const Region& within) {
    // Cutting to within first leaves fewer pixels for the wedge to test. The angles still refer to
    // the whole box r.
    return wedge(sect(ovalframe(r, penwidth, penheight), within), r, startangle, arcangle);
}

Region arcregion(const Rect& r, int startangle, int arcangle, const Region& within) {
    return wedge(sect(ovalregion(r), within), r, startangle, arcangle);
}

Region regionframe(const Region& r, int penwidth, int penheight) {
    if (penwidth <= 0 || penheight <= 0) return Region();
    return diff(r, inset(r, penwidth, penheight));
}

Region edgeregion(std::span<const Edge> edges) {
    int top = INT_MAX, bottom = INT_MIN;
    for (const Edge& e : edges) {
        if (e.y0 == e.y1) continue;
        top = std::min({top, e.y0, e.y1});
        bottom = std::max({bottom, e.y0, e.y1});
    }
    if (top >= bottom) return Region();
    RegionBuilder b;
    std::vector<int> xs;
    for (int y = top; y < bottom; ++y) {
        xs.clear();
        for (const Edge& e : edges) {
            int ylo = std::min(e.y0, e.y1), yhi = std::max(e.y0, e.y1);
            // Each edge owns its upper end but not its lower one, so a vertex shared by two edges
            // going down is counted once. Horizontal edges never match, so d below is not zero.
            if (y < ylo || y >= yhi) continue;
            // Where the edge's own line lies on the row (at its top, rounded
            // as linerows rounds it): the pixels left of it are inside, and a
            // frame drawn along the edge begins on the first one outside, so
            // a polygon painted and framed has no gap between the two.
            // x0 + round((x1 - x0)(y - y0) / (y1 - y0)), halves up.
            i64 d = e.y1 - e.y0;
            // For the edge (0, 0) to (5, 2) at y = 1, n = 12 and d = 2, so x = floor(12 / 4) = 3.
            // The reversed edge also gives 3, as the sign change below keeps halves rounding up.
            i64 n = 2 * i64(e.x1 - e.x0) * (y - e.y0) + d;
            if (d < 0) {
                n = -n;
                d = -d;
            }
            xs.push_back(e.x0 + int(floordiv(n, 2 * d)));
        }
        std::sort(xs.begin(), xs.end());
        // Closed outlines cross a row an even number of times; loose edges may not, and the
        // rightmost crossing then has no partner.
        if (xs.size() & 1) xs.pop_back();
        // Even-odd pairs; equal neighbours make empty spans the builder drops.
        b.addrow(y, xs);
    }
    return b.finish();
}

Region polyregion(std::span<const Point> points) {
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        // The modulo joins the last point to the first. If they are equal, the edge has no height
        // and is ignored.
        const Point& b = points[(i + 1) % points.size()];
        edges.push_back({a.h, a.v, b.h, b.v});
    }
    return edgeregion(edges);
}

namespace {
// Calls row(y, x1, x2) for each row the line covers, in increasing y.
template <class Row> void linerows(Point a, Point b, int pw, int ph, Row&& row) {
    int dx = b.h - a.h, dy = b.v - a.v;
    int n = std::max(std::abs(dx), std::abs(dy));
    // The leftmost and rightmost point of the line on each of its rows.
    int ytop = std::min(a.v, b.v), ybottom = std::max(a.v, b.v);
    std::vector<std::pair<int, int>> span(std::size_t(ybottom - ytop + 1), {INT_MAX, INT_MIN});
    for (int i = 0; i <= n; ++i) {
        // Steps once per pixel along the longer axis, so each row from ytop to ybottom gets a
        // point. When a equals b, n is 0 and the division is avoided.
        int x = a.h + (n ? int(floordiv(2 * i64(dx) * i + n, 2 * i64(n))) : 0);
        int y = a.v + (n ? int(floordiv(2 * i64(dy) * i + n, 2 * i64(n))) : 0);
        auto& s = span[std::size_t(y - ytop)];
        s.first = std::min(s.first, x);
        s.second = std::max(s.second, x);
    }
    // The pen covers rows y .. y + ph - 1 below each point; x moves one way
    // only, so the points reaching a row span from one end of their rows to
    // the other.
    for (int y = ytop; y < ybottom + ph; ++y) {
        // The points whose pen reaches row y, limited to the line's own rows. For (0, 0) to (5, 2)
        // with a 2 by 2 pen, row 1 takes points from rows 0 and 1, with x from 0 to 3, and gives
        // [0, 5).
        int first = std::max(ytop, y - ph + 1), last = std::min(ybottom, y);
        const auto& p = span[std::size_t(first - ytop)];
        const auto& q = span[std::size_t(last - ytop)];
        row(y, std::min(p.first, q.first), std::max(p.second, q.second) + pw);
    }
}
} // namespace

Region lineregion(Point a, Point b, int penwidth, int penheight) {
    if (penwidth <= 0 || penheight <= 0) return Region();
    // One line has one interval a row and gives its rows in order.
    RegionBuilder out;
    linerows(a, b, penwidth, penheight, [&](int y, int x1, int x2) {
        const int xs[2] = {x1, x2};
        out.addrow(y, xs);
    });
    return out.finish();
}

Region polyline(std::span<const Point> points, int penwidth, int penheight) {
    if (penwidth <= 0 || penheight <= 0 || points.empty()) return Region();
    Rows rows;
    auto add = [&](int y, int x1, int x2) { rows.add(y, x1, x2); };
    // The line is left open: nothing joins the last point to the first. A single point gives one
    // pen-sized mark.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) linerows(points[i], points[i + 1], penwidth, penheight, add);
    if (points.size() == 1) linerows(points[0], points[0], penwidth, penheight, add);
    return rows.finish();
}

} // namespace qd
