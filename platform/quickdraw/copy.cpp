/*
 * Copies pixels between two placed pixel maps, limited to a region, either from rectangle to
 * rectangle or through a 3x3 matrix, and fills connected areas of a byte grid. reachable works out
 * which destination pixels have a source pixel behind them, using the same rounding as sample.
 * copypixels and drawtransformed walk the region band by band, gather the source pixels of each
 * run and hand them to the span functions, which apply the mode. Neither clips runs to the
 * destination's left and right edges, so the region must already lie within it. floodfill and
 * edgeseeds share no state with the copying code.
 */
#include "platform/quickdraw/copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qd {

namespace {

using i64 = std::int64_t;

// Integer division truncates towards zero, which already rounds a negative quotient up: -7 / 2 is
// -3. Only a positive one with a remainder needs the extra 1, so 7 / 2 gives 4.
i64 ceildiv(i64 a, i64 b) {  // b > 0
    i64 q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// The destination range whose sampled source coordinate lies in [v1, v2).
void reach(int s1, int s2, int d1, int d2, int v1, int v2, int& out1, int& out2) {
    // Solves the formula in sample for the destination coordinate. Doubling 0..4 to 0..8 with v1
    // of 1 gives (2 * 1 * 8 - 4) / 8 = 1.5, rounded up to 2, and pixel 2 is indeed the first to
    // sample source 1. 64-bit products avoid overflow, and sw must be positive. The clamped range
    // can come out empty.
    i64 sw = s2 - s1, dw = d2 - d1;
    out1 = int(d1 + ceildiv(2 * (i64(v1) - s1) * dw - sw, 2 * sw));
    out2 = int(d1 + ceildiv(2 * (i64(v2) - s1) * dw - sw, 2 * sw));
    out1 = std::max(out1, d1);
    out2 = std::min(out2, d2);
}

inline int sample(int d, int d1, int dsize, int s1, int ssize) {
    // Samples at the centre of the destination pixel, with both sides doubled to stay in integers.
    // Shrinking 8 pixels to 4 picks sources 1, 3, 5 and 7. d must not lie before d1, as truncation
    // would then round the wrong way.
    return s1 + int(((2 * i64(d - d1) + 1) * ssize) / (2 * i64(dsize)));
}

// The leftmost pixel is the high bit: x of 10 is bit 5 of byte 1.
inline int bitat(const std::uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

inline std::uint8_t greyweight(std::uint32_t c) {
    // The factors add up to 100, so white gives exactly 255 and thus weight 0, while black gives
    // weight 255. Pure red has a luminance of 77 and weighs 178.
    int lum = (int((c >> 16) & 0xFF) * 30 + int((c >> 8) & 0xFF) * 59 + int(c & 0xFF) * 11 + 50) / 100;
    return std::uint8_t(255 - lum);
}

} // namespace

// The result is in destination coordinates. The source's extent comes from its pixel width and
// height, not from the far edges of its bounds, and an empty rectangle yields an empty region.
Region reachable(const PlacedPixels& src, const Rect& srcrect, const Rect& dstrect) {
    if (emptyrect(srcrect) || emptyrect(dstrect)) return Region();
    Rect valid = sectrect(srcrect, makerect(src.bounds.top, src.bounds.left, src.bounds.top + src.pixels.height,
                                            src.bounds.left + src.pixels.width));
    if (emptyrect(valid)) return Region();
    int x1, x2, y1, y2;
    reach(srcrect.left, srcrect.right, dstrect.left, dstrect.right, valid.left, valid.right, x1, x2);
    reach(srcrect.top, srcrect.bottom, dstrect.top, dstrect.bottom, valid.top, valid.bottom, y1, y2);
    return Region(makerect(y1, x1, y2, x2));
}

// Rectangles and area are in the coordinates of their map's bounds, and dorow turns them into
// buffer positions by subtracting the top left corner. Empty rectangles or an empty area draw
// nothing.
void copypixels(const PlacedPixels& src, const PlacedPixels& dst, const Rect& srcrect, const Rect& dstrect,
                const Region& area, int mode, const DrawColors& colors, const PlacedPixels* weights) {
    int sw = srcrect.right - srcrect.left, sh = srcrect.bottom - srcrect.top;
    int dw = dstrect.right - dstrect.left, dh = dstrect.bottom - dstrect.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || area.empty()) return;
    const PixelTarget& s = src.pixels;
    const PixelTarget& d = dst.pixels;
    bool mono = s.depth == 1;
    bool unscaled = sw == dw && sh == dh;
    bool plain = colors.plain() && (mode == srcCopy || mode == ditherCopy) && !weights && unscaled;
    bool rawcopy = plain && s.depth == d.depth && !mono &&
                   (s.depth >= 16 || (s.lookup && d.lookup && s.lookup->count == d.lookup->count &&
                                      std::equal(s.lookup->colors, s.lookup->colors + s.lookup->count, d.lookup->colors)));
    int bytesper = s.depth / 8;

    struct Band {
        int top, bottom;
        std::span<const SInt16> xs;
    };
    // The bands are collected first so that they can be walked in either direction. xs is a view
    // and not a copy, so the coordinates behind it must stay alive and unchanged until the last
    // row is drawn.
    std::vector<Band> bands;
    area.forbands([&](int top, int bottom, std::span<const SInt16> xs) { bands.push_back({top, bottom, xs}); });
    // Same pixels with the destination lower: walk upwards so no source row is
    // overwritten before it is read.
    bool upward = s.base == d.base && (dstrect.top - dst.bounds.top) > (srcrect.top - src.bounds.top);

    std::vector<std::uint32_t> row, local;
    std::vector<std::uint8_t> bits, picked, weight;
    // Stands for no cached row. It cannot match a real one, because dorow returns on a negative
    // row before comparing.
    int cachedrow = INT32_MIN;
    // The usable columns in buffer coordinates: the source rectangle cut to the pixels that exist.
    // Returning when there are none also keeps the clamp in dorow valid, which needs at least one
    // column.
    int rowleft = std::max(int(srcrect.left), int(src.bounds.left)) - src.bounds.left;
    int rowright = std::min(int(srcrect.right), int(src.bounds.left) + s.width) - src.bounds.left;
    if (rowright <= rowleft) return;

    // The weight of the source pixel at buffer position (bx, by): the weight
    // map has its own placement, and pixels outside it weigh nothing.
    auto weightat = [&](int bx, int by) -> std::uint8_t {
        // Goes from the source buffer to shared coordinates and on into the weight map's buffer,
        // so the map lines up with the source and not with the destination.
        int wx = bx + src.bounds.left - weights->bounds.left, wy = by + src.bounds.top - weights->bounds.top;
        if (wx < 0 || wy < 0 || wx >= weights->pixels.width || wy >= weights->pixels.height) return 0;
        return greyweight(readpixel(weights->pixels, wx, wy));
    };

    auto dorow = [&](int y, std::span<const SInt16> xs) {
        int sy = unscaled ? y - dstrect.top + srcrect.top : sample(y, dstrect.top, dh, srcrect.top, sh);
        int by = sy - src.bounds.top;
        int dy = y - dst.bounds.top;
        // Only rows are checked here. Columns outside the destination have to be kept out of area
        // by the caller.
        if (by < 0 || by >= s.height || dy < 0 || dy >= d.height) return;
        const std::uint8_t* srow = s.base + by * s.rowbytes;
        // When enlarging, neighbouring destination rows sample the same source row, so it is
        // converted once and reused until by changes.
        if (!unscaled && cachedrow != by) {
            // The whole usable source row, once per source row.
            int n = rowright - rowleft;
            if (mono) {
                bits.resize(std::size_t(n));
                for (int i = 0; i < n; ++i) bits[std::size_t(i)] = std::uint8_t(bitat(srow, rowleft + i));
            } else {
                row.resize(std::size_t(n));
                readrow(s, rowleft, by, n, row.data());
            }
            cachedrow = by;
        }
        // xs holds pairs of left and right edges, so 2, 5, 9, 12 stands for the runs [2, 5) and
        // [9, 12).
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            int x1 = xs[k], x2 = xs[k + 1], n = x2 - x1;
            int dx = x1 - dst.bounds.left;
            if (n <= 0) continue;
            std::uint32_t* srcrun;
            std::uint8_t* bitrun;
            if (unscaled) {
                int bx = x1 - dstrect.left + srcrect.left - src.bounds.left;
                if (rawcopy) {
                    std::memmove(d.base + dy * d.rowbytes + std::ptrdiff_t(dx) * bytesper,
                                 srow + std::ptrdiff_t(bx) * bytesper, std::size_t(n) * std::size_t(bytesper));
                    continue;
                }
                if (mono) {
                    bits.resize(std::size_t(n));
                    for (int i = 0; i < n; ++i) bits[std::size_t(i)] = std::uint8_t(bitat(srow, bx + i));
                } else {
                    // The run is read in full before it is drawn, so a sideways move within one
                    // bitmap does not read pixels that this run has already overwritten.
                    row.resize(std::size_t(n));
                    readrow(s, bx, by, n, row.data());
                }
                srcrun = row.data();
                bitrun = bits.data();
                if (weights) {
                    weight.resize(std::size_t(n));
                    for (int i = 0; i < n; ++i) weight[std::size_t(i)] = weightat(bx + i, by);
                }
            } else {
                // Pick the sampled pixels out of the cached row.
                local.resize(std::size_t(n));
                picked.resize(std::size_t(n));
                if (weights) weight.resize(std::size_t(n));
                for (int i = 0; i < n; ++i) {
                    int sx = sample(x1 + i, dstrect.left, dw, srcrect.left, sw) - src.bounds.left;
                    // Columns sampled beyond the usable source repeat its edge pixel instead of
                    // reading outside the cached row.
                    int at = std::clamp(sx, rowleft, rowright - 1) - rowleft;
                    if (mono) picked[std::size_t(i)] = bits[std::size_t(at)];
                    else local[std::size_t(i)] = row[std::size_t(at)];
                    if (weights) weight[std::size_t(i)] = weightat(rowleft + at, by);
                }
                srcrun = local.data();
                bitrun = picked.data();
            }
            if (weights) {
                // alphaspan takes colours, so bits become fore or back first. This can overwrite
                // local because in a mono copy the picked bits are held in picked.
                if (mono) {
                    local.resize(std::size_t(n));
                    for (int i = 0; i < n; ++i) local[std::size_t(i)] = bitrun[i] ? colors.fore : colors.back;
                    srcrun = local.data();
                }
                alphaspan(d, dx, dy, n, srcrun, weight.data(), mode, colors);
            } else if (mono) {
                bitsspan(d, dx, dy, n, bitrun, mode, colors);
            } else {
                colorspan(d, dx, dy, n, srcrun, mode, colors);
            }
        }
    };

    if (upward) {
        for (auto b = bands.rbegin(); b != bands.rend(); ++b)
            for (int y = b->bottom - 1; y >= b->top; --y) dorow(y, b->xs);
    } else {
        for (const Band& b : bands)
            for (int y = b.top; y < b.bottom; ++y) dorow(y, b.xs);
    }
}

// Cells are numbered y * width + x, and open must hold width * height of them. Filling spreads up,
// down, left and right but not diagonally. The result holds 1 for each cell reached and 0
// elsewhere.
std::vector<std::uint8_t> floodfill(const std::vector<std::uint8_t>& open, int width, int height,
                                    const std::vector<int>& seeds) {
    // Span by span: each popped seed fills the whole open run of its row,
    // then seeds the runs above and below it once each.
    std::vector<std::uint8_t> filled(open.size(), 0);
    std::vector<int> stack;
    const std::size_t w = std::size_t(width);
    // Seeds outside the grid or on closed cells are dropped, so callers need not filter them.
    for (int s : seeds)
        if (s >= 0 && std::size_t(s) < open.size() && open[std::size_t(s)] && !filled[std::size_t(s)])
            stack.push_back(s);
    while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        const std::size_t y = std::size_t(c / width), row = y * w;
        std::size_t left = std::size_t(c % width), right = left;
        // A run can be pushed from more than one neighbouring run, so a popped cell may already be
        // filled.
        if (filled[row + left]) continue;
        while (left > 0 && open[row + left - 1] && !filled[row + left - 1]) --left;
        while (right + 1 < w && open[row + right + 1] && !filled[row + right + 1]) ++right;
        std::memset(&filled[row + left], 1, right - left + 1);
        for (const std::size_t other : {y - 1, y + 1}) {
            // y is unsigned, so y - 1 wraps to a huge value in the top row and must not be used as
            // a row number.
            if (y == 0 && other == y - 1) continue;
            if (other >= std::size_t(height)) continue;
            const std::size_t orow = other * w;
            bool inrun = false;
            for (std::size_t x = left; x <= right; ++x) {
                // Only the first cell of each run is pushed, as popping it widens to the rest.
                // With cells 2 to 6 open except 4, the pushes are 2 and 5. A run reaching past
                // left or right is widened the same way.
                const bool next = open[orow + x] && !filled[orow + x];
                if (next && !inrun) stack.push_back(int(orow + x));
                inrun = next;
            }
        }
    }
    return filled;
}

// Lists the open cells on the border, in the numbering floodfill takes for its seeds. Filling from
// them marks what connects to the edge and leaves enclosed open cells at 0. A fully open 3x3 grid
// gives 8 seeds, without the centre.
std::vector<int> edgeseeds(const std::vector<std::uint8_t>& open, int width, int height) {
    std::vector<int> seeds;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (y != 0 && y != height - 1 && x != 0 && x != width - 1) continue;
            int c = y * width + x;
            if (open[std::size_t(c)]) seeds.push_back(c);
        }
    return seeds;
}

} // namespace qd

namespace qd {

// m leads from destination to source: each destination pixel looks up the one source pixel it
// falls on, so enlarging leaves no holes. Coordinates on both sides are those of the maps' bounds.
void drawtransformed(const PlacedPixels& src, const Rect& srcrect, const double m[3][3], const PlacedPixels& dst,
                     const Region& area, int mode, const DrawColors& colors) {
    Rect valid = sectrect(srcrect, makerect(src.bounds.top, src.bounds.left, src.bounds.top + src.pixels.height,
                                            src.bounds.left + src.pixels.width));
    if (emptyrect(valid) || !src.pixels.base || !dst.pixels.base) return;
    std::vector<std::uint32_t> colours;
    std::vector<std::uint8_t> weights;
    area.forbands([&](int top, int bottom, std::span<const SInt16> xs) {
        for (int y = top; y < bottom; ++y) {
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                int x1 = xs[k], n = xs[k + 1] - xs[k];
                colours.assign(std::size_t(n), 0);
                // Starting from weight 0 means that pixels skipped below stay untouched in the
                // destination, since alphaspan passes over them.
                weights.assign(std::size_t(n), 0);
                for (int i = 0; i < n; ++i) {
                    // Uses the pixel's centre as a row vector, with the translation in the last
                    // row of m. With a plain shift of 10 in m[2][0], pixel 5 becomes 5.5 + 10 =
                    // 15.5 and reads source column 15.
                    double px = x1 + i + 0.5, py = y + 0.5;
                    double sx = px * m[0][0] + py * m[1][0] + m[2][0];
                    double sy = px * m[0][1] + py * m[1][1] + m[2][1];
                    double w = px * m[0][2] + py * m[1][2] + m[2][2];
                    if (w != 1) {
                        // The perspective divide has no usable result at 0, and points with
                        // negative w lie behind the viewpoint.
                        if (w <= 0) continue;
                        sx /= w;
                        sy /= w;
                    }
                    double fx = std::floor(sx), fy = std::floor(sy);
                    // Tested as doubles, before the conversion to int, because far-off points may
                    // not fit an int. floor takes -0.5 to -1, where truncation would pull it into
                    // column 0.
                    if (fx < valid.left || fx >= valid.right || fy < valid.top || fy >= valid.bottom) continue;
                    int bx = int(fx) - src.bounds.left, by = int(fy) - src.bounds.top;
                    std::uint32_t c;
                    readrow(src.pixels, bx, by, 1, &c);
                    // One-bit sources are coloured here: black pixels take the fore colour and the
                    // others the back colour.
                    if (src.pixels.depth == 1) c = (c & white) == black ? colors.fore : colors.back;
                    colours[std::size_t(i)] = c;
                    weights[std::size_t(i)] = 255;
                }
                alphaspan(dst.pixels, x1 - dst.bounds.left, y - dst.bounds.top, n, colours.data(), weights.data(), mode,
                          colors);
            }
        }
    });
}

} // namespace qd
