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
    i64 yc = 2 * j + 1 - h;
    i64 ww = i64(w) * w, hh = i64(h) * h;
    i64 rest = ww * hh - yc * yc * ww;
    if (rest < 0) {
        a = b = 0;
        return;
    }
    i64 x = isqrt(rest / hh);  // the largest |2i+1-w| allowed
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

struct Dir {
    i64 x, y;
};

// The direction of an angle in the doubled pixel space of a w x h box.
Dir direction(int degrees, int w, int h) {
    degrees %= 360;
    if (degrees < 0) degrees += 360;
    double rad = degrees * M_PI / 180.0;
    i64 s = std::llround(std::sin(rad) * 16384), c = std::llround(std::cos(rad) * 16384);
    return Dir{s * w, -c * h};
}

i64 cross(Dir a, Dir b) { return a.x * b.y - a.y * b.x; }

// Keeps only the pixels of r inside the wedge.
Region wedge(const Region& r, const Rect& box, int start, int arc) {
    if (arc == 0) return Region();
    if (arc < 0) {
        start += arc;
        arc = -arc;
    }
    if (arc >= 360) return r;
    int w = box.right - box.left, h = box.bottom - box.top;
    Dir ds = direction(start, w, h), de = direction(start + arc, w, h);
    auto inside = [&](Dir v) {
        if (arc <= 180) return cross(ds, v) >= 0 && cross(v, de) > 0;
        return !(cross(de, v) >= 0 && cross(v, ds) > 0);
    };
    RegionBuilder b;
    std::vector<int> xs;
    r.forbands([&](int top, int bottom, std::span<const SInt16> spans) {
        for (int y = top; y < bottom; ++y) {
            xs.clear();
            bool in = false;
            for (std::size_t k = 0; k + 1 < spans.size(); k += 2) {
                for (int x = spans[k]; x < spans[k + 1]; ++x) {
                    Dir v{2 * (x - box.left) + 1 - w, 2 * (y - box.top) + 1 - h};
                    bool now = inside(v);
                    if (now != in) {
                        xs.push_back(x);
                        in = now;
                    }
                }
                if (in) {
                    xs.push_back(spans[k + 1]);
                    in = false;
                }
            }
            b.addrow(y, xs);
        }
    });
    return b.finish();
}

Rect insetrect(const Rect& r, int dh, int dv) {
    return makerect(r.top + dv, r.left + dh, r.bottom - dv, r.right - dh);
}

} // namespace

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
            // The edge crosses the row's centre line y + 0.5.
            int ylo = std::min(e.y0, e.y1), yhi = std::max(e.y0, e.y1);
            if (y < ylo || y >= yhi) continue;
            // First pixel whose centre lies right of the crossing:
            // ceil(((2 x0 - 1)(y1 - y0) + (2y + 1 - 2 y0)(x1 - x0)) / (2 (y1 - y0))).
            i64 d = e.y1 - e.y0;
            i64 n = i64(2 * e.x0 - 1) * d + i64(2 * y + 1 - 2 * e.y0) * (e.x1 - e.x0);
            if (d < 0) {
                n = -n;
                d = -d;
            }
            xs.push_back(int(-floordiv(-n, 2 * d)));
        }
        std::sort(xs.begin(), xs.end());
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
        const Point& b = points[(i + 1) % points.size()];
        edges.push_back({a.h, a.v, b.h, b.v});
    }
    return edgeregion(edges);
}

namespace {
void linerows(Rows& rows, Point a, Point b, int pw, int ph) {
    int dx = b.h - a.h, dy = b.v - a.v;
    int n = std::max(std::abs(dx), std::abs(dy));
    // The leftmost and rightmost point of the line on each of its rows.
    int ytop = std::min(a.v, b.v), ybottom = std::max(a.v, b.v);
    std::vector<std::pair<int, int>> span(std::size_t(ybottom - ytop + 1), {INT_MAX, INT_MIN});
    for (int i = 0; i <= n; ++i) {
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
        int first = std::max(ytop, y - ph + 1), last = std::min(ybottom, y);
        const auto& p = span[std::size_t(first - ytop)];
        const auto& q = span[std::size_t(last - ytop)];
        rows.add(y, std::min(p.first, q.first), std::max(p.second, q.second) + pw);
    }
}
} // namespace

Region lineregion(Point a, Point b, int penwidth, int penheight) {
    if (penwidth <= 0 || penheight <= 0) return Region();
    Rows rows;
    linerows(rows, a, b, penwidth, penheight);
    return rows.finish();
}

Region polyline(std::span<const Point> points, int penwidth, int penheight) {
    if (penwidth <= 0 || penheight <= 0 || points.empty()) return Region();
    Rows rows;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) linerows(rows, points[i], points[i + 1], penwidth, penheight);
    if (points.size() == 1) linerows(rows, points[0], points[0], penwidth, penheight);
    return rows.finish();
}

} // namespace qd
