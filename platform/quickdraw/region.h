// Regions as span lists: a region is a list of horizontal bands, each band a
// run of rows [top, bottom) covered by the same sorted, disjoint x-intervals
// [x1, x2). Bands are in increasing y, never empty, and two touching bands
// never carry the same intervals (they are merged). A plain value type with no
// global state; the QuickDraw glue stores it in the bytes of a RgnHandle.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qd {

// Coordinates inside regions are 16-bit like the rest of QuickDraw; every
// result is clamped into that range.
constexpr int coordmin = -32768;
constexpr int coordmax = 32767;

inline Rect makerect(int top, int left, int bottom, int right) {
    auto c = [](int v) { return SInt16(v < coordmin ? coordmin : v > coordmax ? coordmax : v); };
    return Rect{c(top), c(left), c(bottom), c(right)};
}
inline bool emptyrect(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }
Rect sectrect(const Rect& a, const Rect& b);   // empty result is all zeros
Rect unionrect(const Rect& a, const Rect& b);  // an empty operand is ignored

class Region {
public:
    Region() = default;
    explicit Region(const Rect& r);  // an empty rectangle gives the empty region

    // Band data: for each band, top, bottom, n, then n pairs x1 x2.
    const std::vector<SInt16>& data() const { return data_; }
    const Rect& bounds() const { return bounds_; }
    bool empty() const { return data_.empty(); }
    bool isrect() const { return data_.size() == 5; }
    bool contains(int h, int v) const;
    bool intersects(const Rect& r) const;  // some pixel of r is in the region
    int bandcount() const;

    // Builds a region from raw band data; returns false (leaving an empty
    // region) when the data is not a well-formed band list.
    static bool fromdata(std::span<const SInt16> data, Region& out);

    friend bool operator==(const Region& a, const Region& b) { return a.data_ == b.data_; }

    // Calls fn(top, bottom, xs) for each band, xs holding 2n coordinates.
    template <class Fn> void forbands(Fn&& fn) const {
        std::size_t i = 0;
        while (i < data_.size()) {
            int top = data_[i], bottom = data_[i + 1], n = data_[i + 2];
            fn(top, bottom, std::span<const SInt16>(&data_[i + 3], std::size_t(2 * n)));
            i += 3 + 2 * std::size_t(n);
        }
    }

private:
    friend class RegionBuilder;
    std::vector<SInt16> data_;
    Rect bounds_{0, 0, 0, 0};
};

// Collects rows (or bands) in increasing y and merges equal neighbours.
class RegionBuilder {
public:
    // Adds the band [top, bottom) with the sorted, disjoint intervals xs
    // (2n coordinates). Bands must come in increasing, non-overlapping y.
    // Empty intervals are dropped; touching intervals are joined.
    void addband(int top, int bottom, std::span<const int> xs);
    void addrow(int y, std::span<const int> xs) { addband(y, y + 1, xs); }
    Region finish();

private:
    std::vector<SInt16> data_;
    std::vector<int> scratch_;
    std::size_t lastband_ = SIZE_MAX;
    int lastbottom_ = 0;
};

enum class RegionOp { unite, sect, diff, exclusive };
Region combine(const Region& a, const Region& b, RegionOp op);
inline Region unite(const Region& a, const Region& b) { return combine(a, b, RegionOp::unite); }
inline Region sect(const Region& a, const Region& b) { return combine(a, b, RegionOp::sect); }
inline Region diff(const Region& a, const Region& b) { return combine(a, b, RegionOp::diff); }
inline Region exclusive(const Region& a, const Region& b) { return combine(a, b, RegionOp::exclusive); }
Region offset(const Region& r, int dh, int dv);
// Shrinks (positive) or grows (negative) the region by dh horizontally and dv
// vertically on every side.
Region inset(const Region& r, int dh, int dv);
// Scales the region from the rectangle src onto dst.
Region map(const Region& r, const Rect& src, const Rect& dst);

// A 1-bit image (rows of rowbytes bytes, most significant bit first) whose
// top-left pixel sits at (left, top): the region of its set pixels.
Region frombits(const std::uint8_t* bits, int rowbytes, int left, int top, int width, int height);

// The classic stored region form used in pictures: a 16-bit size, the bounding
// box, then for each row where the outline changes its y followed by the x
// positions where coverage flips relative to the row above, closed by 0x7FFF;
// a final 0x7FFF ends the list. All numbers big-endian. A size of 10 is a
// rectangle. Decoding checks every count and returns false on damaged data.
bool decodestored(std::span<const std::uint8_t> bytes, Region& out);
std::vector<std::uint8_t> encodestored(const Region& r);

} // namespace qd
