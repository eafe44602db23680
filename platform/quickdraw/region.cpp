/*
 * Region arithmetic on band lists: set operations, shifting, insetting, scaling, and conversion
 * from bitmaps and to and from the stored picture form. Results that are not a copy, a plain
 * rectangle or empty are put together by RegionBuilder, fed in increasing y and closed by finish,
 * which works out the bounds. addband clamps, joins and merges, so equal pixel sets end up as
 * equal data, which isrect and operator== rely on. combine sweeps two regions together; vertical
 * calls it on shifted copies, and inset chains horizontal and vertical.
 */
#include "platform/quickdraw/region.h"

#include <algorithm>
#include <climits>

namespace qd {

namespace {


// xs points straight into the region's own band data, so the region must stay alive and unchanged
// while this is in use.
struct BandRef {
    int top, bottom;
    const SInt16* xs;
    int n;  // number of coordinates (2 per interval)
};

std::vector<BandRef> bandsof(const Region& r) {
    std::vector<BandRef> out;
    r.forbands([&](int top, int bottom, std::span<const SInt16> xs) {
        out.push_back({top, bottom, xs.data(), int(xs.size())});
    });
    return out;
}

// False when both inputs are false, whatever the operation, so nothing appears where neither
// region has pixels and a merged list ends with an even count.
bool apply(RegionOp op, bool a, bool b) {
    switch (op) {
    case RegionOp::unite: return a || b;
    case RegionOp::sect: return a && b;
    case RegionOp::diff: return a && !b;
    case RegionOp::exclusive: return a != b;
    }
    return false;
}

// Boolean combination of two sorted boundary lists.
void mergeintervals(const SInt16* a, int na, const SInt16* b, int nb, RegionOp op, std::vector<int>& out) {
    out.clear();
    // Sweeps x over both lists, flipping ina or inb at each boundary, and writes x only where the
    // combined state changes. Uniting [0, 10) with [5, 15) visits 0, 5, 10 and 15 but writes 0 and
    // 15.
    int ia = 0, ib = 0;
    bool ina = false, inb = false, inside = false;
    while (ia < na || ib < nb) {
        int x = INT_MAX;
        if (ia < na) x = std::min(x, int(a[ia]));
        if (ib < nb) x = std::min(x, int(b[ib]));
        while (ia < na && a[ia] == x) { ina = !ina; ++ia; }
        while (ib < nb && b[ib] == x) { inb = !inb; ++ib; }
        bool now = apply(op, ina, inb);
        if (now != inside) {
            out.push_back(x);
            inside = now;
        }
    }
}

} // namespace

Rect sectrect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
    if (emptyrect(r)) return Rect{0, 0, 0, 0};
    return r;
}

Rect unionrect(const Rect& a, const Rect& b) {
    if (emptyrect(a)) return b;
    if (emptyrect(b)) return a;
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
}

Region::Region(const Rect& r) {
    if (emptyrect(r)) return;
    // The same five numbers the builder makes for one band with one interval, so both routes
    // compare equal.
    data_ = {r.top, r.bottom, 1, r.left, r.right};
    bounds_ = r;
}

bool Region::contains(int h, int v) const {
    if (v < bounds_.top || v >= bounds_.bottom || h < bounds_.left || h >= bounds_.right) return false;
    bool found = false;
    forbands([&](int top, int bottom, std::span<const SInt16> xs) {
        if (found || v < top || v >= bottom) return;
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
            if (h >= xs[i] && h < xs[i + 1]) found = true;
    });
    return found;
}

bool Region::intersects(const Rect& r) const {
    if (emptyrect(sectrect(r, bounds_))) return false;
    bool found = false;
    forbands([&](int top, int bottom, std::span<const SInt16> xs) {
        if (found || bottom <= r.top || top >= r.bottom) return;
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
            if (xs[i] < r.right && xs[i + 1] > r.left) found = true;
    });
    return found;
}

int Region::bandcount() const {
    int n = 0;
    forbands([&](int, int, std::span<const SInt16>) { ++n; });
    return n;
}

bool Region::fromdata(std::span<const SInt16> data, Region& out) {
    out = Region();
    RegionBuilder b;
    std::vector<int> xs;
    std::size_t i = 0;
    int lastbottom = INT_MIN;
    while (i < data.size()) {
        if (data.size() - i < 3) return false;
        int top = data[i], bottom = data[i + 1], n = data[i + 2];
        // Touching bands pass, overlapping ones fail. At least 3 values remain here, so the
        // subtraction cannot wrap, and n is checked before iterators are formed from it.
        if (top >= bottom || top < lastbottom || n <= 0 || std::size_t(2 * n) > data.size() - i - 3) return false;
        xs.assign(data.begin() + std::ptrdiff_t(i + 3), data.begin() + std::ptrdiff_t(i + 3 + 2 * std::size_t(n)));
        for (std::size_t k = 0; k + 1 < xs.size(); ++k)
            if (xs[k] >= xs[k + 1]) return false;
        b.addband(top, bottom, xs);
        lastbottom = bottom;
        i += 3 + 2 * std::size_t(n);
    }
    out = b.finish();
    return true;
}

// Clamping comes before the tests for emptiness, so whatever lies beyond the range collapses and
// is dropped: [32770, 32780) becomes [32767, 32767).
void RegionBuilder::addband(int top, int bottom, std::span<const int> xs) {
    top = std::clamp(top, coordmin, coordmax);
    bottom = std::clamp(bottom, coordmin, coordmax);
    if (bottom <= top) return;
    // Drop empty intervals and join touching ones.
    scratch_.clear();
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        int x1 = std::clamp(xs[i], coordmin, coordmax), x2 = std::clamp(xs[i + 1], coordmin, coordmax);
        if (x2 <= x1) continue;
        if (!scratch_.empty() && x1 <= scratch_.back()) {
            scratch_.back() = std::max(scratch_.back(), x2);
            continue;
        }
        scratch_.push_back(x1);
        scratch_.push_back(x2);
    }
    if (scratch_.empty()) return;
    // A band that continues the last one with the same intervals only moves its bottom: rows 3 and
    // 4 both holding [0, 8) become one band [3, 5).
    if (lastband_ != SIZE_MAX && lastbottom_ == top) {
        int n = data_[lastband_ + 2];
        if (std::size_t(2 * n) == scratch_.size() &&
            std::equal(scratch_.begin(), scratch_.end(), data_.begin() + std::ptrdiff_t(lastband_ + 3))) {
            data_[lastband_ + 1] = SInt16(bottom);
            lastbottom_ = bottom;
            return;
        }
    }
    lastband_ = data_.size();
    lastbottom_ = bottom;
    data_.push_back(SInt16(top));
    data_.push_back(SInt16(bottom));
    data_.push_back(SInt16(scratch_.size() / 2));
    for (int x : scratch_) data_.push_back(SInt16(x));
}

Region RegionBuilder::finish() {
    Region r;
    r.data_ = std::move(data_);
    // A moved-from vector has no promised contents. Clearing it and resetting lastband_ lets the
    // builder start another region.
    data_.clear();
    lastband_ = SIZE_MAX;
    if (r.data_.empty()) return r;
    int top = r.data_[0], bottom = 0, left = INT_MAX, right = INT_MIN;
    r.forbands([&](int, int b, std::span<const SInt16> xs) {
        bottom = b;
        left = std::min(left, int(xs.front()));
        right = std::max(right, int(xs.back()));
    });
    r.bounds_ = Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
    return r;
}

Region combine(const Region& a, const Region& b, RegionOp op) {
    switch (op) {
    case RegionOp::sect:
        if (a.empty() || b.empty() || emptyrect(sectrect(a.bounds(), b.bounds()))) return Region();
        if (a.isrect() && b.isrect()) return Region(sectrect(a.bounds(), b.bounds()));
        break;
    case RegionOp::unite:
    case RegionOp::exclusive:
        if (a.empty()) return b;
        if (b.empty()) return a;
        break;
    case RegionOp::diff:
        if (a.empty() || b.empty() || emptyrect(sectrect(a.bounds(), b.bounds()))) return a;
        break;
    }
    std::vector<BandRef> ba = bandsof(a), bb = bandsof(b);
    RegionBuilder out;
    std::vector<int> merged;
    std::size_t ia = 0, ib = 0;
    // The sweep cuts y into strips in which neither input changes. Bands [0, 10) in a and [5, 20)
    // in b give strips [0, 5), [5, 10) and [10, 20).
    int y = std::min(ba.empty() ? INT_MAX : ba[0].top, bb.empty() ? INT_MAX : bb[0].top);
    while (ia < ba.size() || ib < bb.size()) {
        int topa = ia < ba.size() ? ba[ia].top : INT_MAX;
        int topb = ib < bb.size() ? bb[ib].top : INT_MAX;
        if (y < topa && y < topb) y = std::min(topa, topb);
        bool ina = ia < ba.size() && topa <= y;
        bool inb = ib < bb.size() && topb <= y;
        // A region inside a band limits the strip by that band's bottom, otherwise by the top of
        // its next band, or INT_MAX when it has none. Either lies past y, so the loop advances.
        int yend = std::min(ina ? ba[ia].bottom : topa, inb ? bb[ib].bottom : topb);
        mergeintervals(ina ? ba[ia].xs : nullptr, ina ? ba[ia].n : 0, inb ? bb[ib].xs : nullptr,
                       inb ? bb[ib].n : 0, op, merged);
        out.addband(y, yend, merged);
        y = yend;
        if (ina && ba[ia].bottom == y) ++ia;
        if (inb && bb[ib].bottom == y) ++ib;
    }
    return out.finish();
}

Region offset(const Region& r, int dh, int dv) {
    if (dh == 0 && dv == 0) return r;
    RegionBuilder b;
    std::vector<int> xs;
    r.forbands([&](int top, int bottom, std::span<const SInt16> s) {
        xs.clear();
        // Shifted as int and narrowed by addband, so what leaves the 16-bit range is cut off, not
        // wrapped round.
        for (SInt16 x : s) xs.push_back(int(x) + dh);
        b.addband(top + dv, bottom + dv, xs);
    });
    return b.finish();
}

namespace {

// Grows (grow = true) or shrinks every interval by d on each side.
Region horizontal(const Region& r, int d, bool grow) {
    RegionBuilder b;
    std::vector<int> xs;
    r.forbands([&](int top, int bottom, std::span<const SInt16> s) {
        xs.clear();
        // Shrinking by 2 turns [0, 10) into [2, 8) and removes intervals 4 wide or less. Growing
        // by 2 makes [0, 10) and [12, 20) overlap, and they join as [-2, 22).
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            int x1 = grow ? s[i] - d : s[i] + d;
            int x2 = grow ? s[i + 1] + d : s[i + 1] - d;
            if (x2 <= x1) continue;
            if (!xs.empty() && x1 <= xs.back()) {
                xs.back() = std::max(xs.back(), x2);
                continue;
            }
            xs.push_back(x1);
            xs.push_back(x2);
        }
        b.addband(top, bottom, xs);
    });
    return b.finish();
}

// Dilates (grow) or erodes the region vertically by d rows: each step combines
// the region with itself shifted up and down by s, which covers every shift in
// [-reach, reach] as long as s never exceeds the reach so far plus one.
Region vertical(const Region& r, int d, bool grow) {
    Region cur = r;
    int reach = 0;
    while (reach < d && !cur.empty()) {
        // For d = 5 the steps are 1, 2 and 2, taking reach to 1, 3 and 5. Near-doubling keeps the
        // combine calls few.
        int s = std::min(reach + 1, d - reach);
        RegionOp op = grow ? RegionOp::unite : RegionOp::sect;
        cur = combine(combine(cur, offset(cur, 0, s), op), offset(cur, 0, -s), op);
        reach += s;
    }
    return cur;
}

} // namespace

Region inset(const Region& r, int dh, int dv) {
    if (r.empty()) return r;
    Region out = r;
    if (dh != 0) out = horizontal(out, std::abs(dh), dh < 0);
    // Working on the horizontal result makes the two passes together act as a box around each
    // pixel. The coordinate range spans 65535 rows, so the cap changes no result.
    if (dv != 0) out = vertical(out, std::min(std::abs(dv), 65536), dv < 0);
    return out;
}

Region map(const Region& r, const Rect& src, const Rect& dst) {
    long sw = src.right - src.left, sh = src.bottom - src.top;
    long dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    if (sw <= 0 || sh <= 0) return r;
    // With src 10 wide and dst 5 wide, offsets 2 and 3 both map to 1, so an interval between them
    // becomes empty and the builder drops it. src.right lands exactly on dst.right.
    auto mx = [&](int x) { return int(dst.left + (long(x - src.left) * dw) / sw); };
    auto my = [&](int y) { return int(dst.top + (long(y - src.top) * dh) / sh); };
    RegionBuilder b;
    std::vector<int> xs;
    r.forbands([&](int top, int bottom, std::span<const SInt16> s) {
        xs.clear();
        for (SInt16 x : s) xs.push_back(mx(x));
        b.addband(my(top), my(bottom), xs);
    });
    return b.finish();
}

Region frombits(const std::uint8_t* bits, int rowbytes, int left, int top, int width, int height) {
    RegionBuilder b;
    std::vector<int> xs;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + std::ptrdiff_t(y) * rowbytes;
        xs.clear();
        bool in = false;
        for (int x = 0; x < width; ++x) {
            std::uint8_t byte = row[x >> 3];
            // Skips eight clear pixels at once, the loop's ++x adding the eighth. The width test
            // leaves a partial last byte to the bit-by-bit path, so padding bits are not taken as
            // pixels.
            if (!in && byte == 0 && (x & 7) == 0 && x + 8 <= width) {
                x += 7;
                continue;
            }
            if (in && byte == 0xFF && (x & 7) == 0 && x + 8 <= width) {
                x += 7;
                continue;
            }
            bool set = (byte >> (7 - (x & 7))) & 1;
            if (set != in) {
                xs.push_back(left + x);
                in = set;
            }
        }
        if (in) xs.push_back(left + width);
        b.addrow(top + y, xs);
    }
    return b.finish();
}

namespace {

int be16(const std::uint8_t* p) { return SInt16(UInt16((p[0] << 8) | p[1])); }
void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(std::uint8_t(UInt16(v) >> 8));
    out.push_back(std::uint8_t(UInt16(v) & 0xFF));
}

// The symmetric difference of two sorted lists of distinct values.
void toggles(const std::vector<int>& a, const std::vector<int>& b, std::vector<int>& out) {
    // Works in both directions: decoding applies flips to a row, encoding finds the flips between
    // rows. {0, 10} and {0, 20} give {10, 20}; toggling {0, 10} with that gives {0, 20} again.
    out.clear();
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i] < b[j])) out.push_back(a[i++]);
        else if (i == a.size() || b[j] < a[i]) out.push_back(b[j++]);
        else { ++i; ++j; }
    }
}

} // namespace

bool decodestored(std::span<const std::uint8_t> bytes, Region& out) {
    out = Region();
    if (bytes.size() < 10) return false;
    std::size_t size = UInt16(be16(bytes.data()));
    if (size < 10 || size > bytes.size()) return false;
    Rect box{SInt16(be16(&bytes[2])), SInt16(be16(&bytes[4])), SInt16(be16(&bytes[6])), SInt16(be16(&bytes[8]))};
    if (size == 10) {
        out = Region(box);
        return true;
    }
    // In this longer form the stored box is not used; finish derives the bounds from the rows.
    if ((size & 1) != 0) return false;
    RegionBuilder b;
    std::vector<int> current, listed, next;
    std::size_t i = 10;
    int lasty = INT_MIN;
    while (true) {
        if (i + 2 > size) return false;
        int y = be16(&bytes[i]);
        i += 2;
        if (y == 0x7FFF) break;
        if (y <= lasty) return false;
        // current covers the rows from lasty to y, so a band can be added only once the next y is
        // known.
        if (lasty != INT_MIN) b.addband(lasty, y, current);
        listed.clear();
        while (true) {
            if (i + 2 > size) return false;
            int x = be16(&bytes[i]);
            i += 2;
            if (x == 0x7FFF) break;
            listed.push_back(x);
        }
        std::sort(listed.begin(), listed.end());
        // A value listed twice on one line flips twice: it cancels out.
        std::vector<int> unique;
        for (std::size_t k = 0; k < listed.size(); ++k) {
            if (k + 1 < listed.size() && listed[k] == listed[k + 1]) { ++k; continue; }
            unique.push_back(listed[k]);
        }
        toggles(current, unique, next);
        current.swap(next);
        if (current.size() & 1) return false;
        lasty = y;
    }
    // The last line must switch all coverage off, or the final band would have no bottom.
    if (!current.empty()) return false;
    out = b.finish();
    return true;
}

std::vector<std::uint8_t> encodestored(const Region& r) {
    std::vector<std::uint8_t> out;
    put16(out, 10);
    const Rect& box = r.bounds();
    put16(out, box.top);
    put16(out, box.left);
    put16(out, box.bottom);
    put16(out, box.right);
    if (r.empty() || r.isrect()) return out;
    std::vector<int> prev, cur, flips;
    int prevbottom = INT_MIN;
    auto line = [&](int y, const std::vector<int>& list) {
        put16(out, y);
        for (int x : list) put16(out, x);
        put16(out, 0x7FFF);
    };
    // Bands [0, 10) with {0, 20} and [10, 20) with {0, 10} give three lines: y 0 flips 0 and 20, y
    // 10 flips 10 and 20, y 20 flips 0 and 10. That is 10 + 3 * 8 + 2 = 36 bytes.
    r.forbands([&](int top, int bottom, std::span<const SInt16> xs) {
        if (prevbottom != INT_MIN && prevbottom != top) {
            line(prevbottom, prev);  // the rows in between are empty
            prev.clear();
        }
        cur.assign(xs.begin(), xs.end());
        toggles(prev, cur, flips);
        line(top, flips);
        prev.swap(cur);
        prevbottom = bottom;
    });
    line(prevbottom, prev);
    put16(out, 0x7FFF);
    // An empty vector means the region is too large to store; an empty region still gives 10
    // bytes.
    if (out.size() > 0x7FFF) return {};
    out[0] = std::uint8_t(out.size() >> 8);
    out[1] = std::uint8_t(out.size() & 0xFF);
    return out;
}

} // namespace qd
