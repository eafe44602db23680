/*
 * Looks up effect parameters in big-endian atom containers and computes video effects on 32-bit
 * pixels. findatom strips an optional header and hands the rest to a recursive search, and
 * atomnumber puts in a fallback for a missing or odd-sized number. For a transition,
 * preparetransition turns the atoms into a small Transition, and transitionframe then builds a
 * frame from that, the two sources and the time without going back to the atoms. applyfilter reads
 * its parameters itself and changes the image in place, working from a copy where a pixel depends
 * on its neighbours. No state is kept between calls.
 */
#include "platform/movies/effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

SInt16 HasQuickTimeVideoEffects() { return 1; }

namespace velfx {

namespace {

// Reading byte by byte lets p be unaligned. The casts come before the shifts so that a top byte of
// 0x80 or more is not shifted into the sign bit of an int.
UInt32 be32(const UInt8* p) { return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]; }
UInt16 be16(const UInt8* p) { return UInt16((p[0] << 8) | p[1]); }

constexpr size_t atomheader = 20;  // size, type, id, reserved u16, child count u16, reserved u32
constexpr size_t containerheader = 12;

// Walks the atoms of bytes [0, size) depth first; false once found.
bool search(std::span<const UInt8> bytes, OSType type, UInt32 id, std::span<const UInt8>* data, int depth) {
    // Returns true as soon as a matching leaf is found, with *data set to its bytes after the
    // header. *data is left alone otherwise.
    size_t at = 0;
    // at never passes bytes.size(), because each size is checked against what remains, so the
    // unsigned subtraction cannot wrap.
    while (bytes.size() - at >= atomheader) {
        const UInt8* p = bytes.data() + at;
        const UInt32 size = be32(p);
        // A size below the header length would stall or misplace the walk, and one beyond the rest
        // would read outside the span. Either ends this level only: a caller one level up goes on
        // with its next sibling.
        if (size < atomheader || size > bytes.size() - at) return false;
        const OSType t = be32(p + 4);
        const UInt32 i = be32(p + 8);
        const UInt16 children = be16(p + 14);
        std::span<const UInt8> inner = bytes.subspan(at + atomheader, size - atomheader);
        // An atom with children is entered but not matched itself, even when its type and id are
        // the wanted ones. The depth limit bounds the recursion on deeply nested data; what lies
        // deeper is skipped.
        if (children > 0) {
            if (depth < 16 && search(inner, type, id, data, depth + 1)) return true;
        } else if (t == type && i == id) {
            *data = inner;
            return true;
        }
        at += size;
    }
    return false;
}

void putbe32(std::vector<UInt8>& v, UInt32 x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(UInt8(x >> s));
}
void putbe16(std::vector<UInt8>& v, UInt16 x) {
    v.push_back(UInt8(x >> 8));
    v.push_back(UInt8(x));
}

// Blends two pixels by weight w of b (0-256), two channels at a time.
inline UInt32 blend(UInt32 a, UInt32 b, UInt32 w) {
    // The weights add up to 256, so a channel reaches at most 255 * 256 = 0xFF00 and cannot spill
    // into its neighbour 16 bits up. With a = 0, b = 255 and w = 128 a channel becomes 32640 >> 8
    // = 127.
    const UInt32 iw = 256 - w;
    const UInt32 rb = (((a & 0xFF00FF) * iw + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    // Alpha and green were shifted down before the multiplication, so the product already stands
    // in their final place and needs only the mask.
    const UInt32 ag = ((((a >> 8) & 0xFF00FF) * iw + ((b >> 8) & 0xFF00FF) * w)) & 0xFF00FF00;
    return rb | ag;
}

SInt32 clampcoord(SInt32 v, SInt32 n) { return v < 0 ? 0 : v >= n ? n - 1 : v; }

inline int channel(UInt32 p, int shift) { return int((p >> shift) & 0xFF); }
inline UInt32 pack(UInt32 alpha, int r, int g, int b) {
    // Sums from the kernels can be negative or above 255; clamping here keeps a channel from
    // running into the next one. Alpha is taken over from the pixel passed in.
    auto c = [](int v) { return UInt32(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (alpha & 0xFF000000) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// A 3 by 3 convolution over a copy, edges repeated; offset added after the divisor.
void convolve(const ImageRef& image, const int k[9], int divisor, int offset, bool grey) {
    const SInt32 w = image.width, h = image.height;
    // The source is copied because the output overwrites the rows that the next pixels still need
    // as neighbours. The copy is tightly packed, while the image's rows may be padded.
    std::vector<UInt32> copy(size_t(w) * size_t(h));
    for (SInt32 y = 0; y < h; ++y) std::memcpy(&copy[size_t(y) * size_t(w)], image.row(y), size_t(w) * 4);
    for (SInt32 y = 0; y < h; ++y) {
        UInt32* out = image.row(y);
        for (SInt32 x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int weight = k[(dy + 1) * 3 + dx + 1];
                    if (!weight) continue;
                    const UInt32 p = copy[size_t(clampcoord(y + dy, h)) * size_t(w) + size_t(clampcoord(x + dx, w))];
                    r += weight * channel(p, 16);
                    g += weight * channel(p, 8);
                    b += weight * channel(p, 0);
                }
            r = r / divisor + offset;
            g = g / divisor + offset;
            b = b / divisor + offset;
            // The weights add up to 100, so a neutral colour keeps its value. This works on the
            // unclamped sums; pack clamps afterwards.
            if (grey) r = g = b = (r * 30 + g * 59 + b * 11) / 100;
            out[x] = pack(copy[size_t(y) * size_t(w) + size_t(x)], r, g, b);
        }
    }
}

void boxblur(const ImageRef& image, int radius) {
    const SInt32 w = image.width, h = image.height;
    std::vector<UInt32> copy(size_t(w) * size_t(h));
    for (SInt32 y = 0; y < h; ++y) std::memcpy(&copy[size_t(y) * size_t(w)], image.row(y), size_t(w) * 4);
    // The number of pixels in the box, 9 for radius 1 and 289 for radius 8. Each output pixel
    // reads them all, so the cost grows with the square of the radius.
    const int n = (2 * radius + 1) * (2 * radius + 1);
    for (SInt32 y = 0; y < h; ++y) {
        UInt32* out = image.row(y);
        for (SInt32 x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const UInt32 p = copy[size_t(clampcoord(y + dy, h)) * size_t(w) + size_t(clampcoord(x + dx, w))];
                    r += channel(p, 16);
                    g += channel(p, 8);
                    b += channel(p, 0);
                }
            // Adding n / 2 rounds to the nearest value: with n = 9 a sum of 14 gives 18 / 9 = 2,
            // where plain division would give 1.
            out[x] = pack(copy[size_t(y) * size_t(w) + size_t(x)], (r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
        }
    }
}

} // namespace

bool istransition(OSType type) {
    return type == dissolve || type == wipe || type == iris || type == push || type == slide || type == zoom;
}
bool isfilter(OSType type) {
    return type == blur || type == sharpen || type == emboss || type == edges || type == tint ||
           type == brightcontrast;
}

bool findatom(std::span<const UInt8> container, OSType type, UInt32 id, std::span<const UInt8>* data) {
    // Ten leading zero bytes can only be the container header, since a first atom would begin with
    // its size, which is at least 20. The length test comes first so that the ten bytes exist.
    if (container.size() >= containerheader &&
        std::all_of(container.begin(), container.begin() + 10, [](UInt8 b) { return b == 0; }))
        container = container.subspan(containerheader);
    return search(container, type, id, data, 0);
}

SInt32 atomnumber(std::span<const UInt8> container, OSType type, UInt32 id, SInt32 fallback) {
    std::span<const UInt8> d;
    if (!findatom(container, type, id, &d)) return fallback;
    // The value is sign-extended from its stored width, so a one-byte 0xFF reads as -1 and not
    // 255. Other lengths, including an empty atom, give the fallback.
    switch (d.size()) {
        case 1: return SInt8(d[0]);
        case 2: return SInt16(be16(d.data()));
        case 4: return SInt32(be32(d.data()));
        default: return fallback;
    }
}

std::vector<UInt8> makecontainer(const std::vector<Atom>& atoms) {
    std::vector<UInt8> v(containerheader, 0);
    // The root's size covers its own header and all children but not the 12 bytes in front. One
    // atom with 4 bytes of data gives a body of 24, a root size of 44 and 56 bytes in all.
    size_t body = 0;
    for (const Atom& a : atoms) body += atomheader + a.data.size();
    putbe32(v, UInt32(atomheader + body));
    putbe32(v, FOUR_CHAR_CODE("sean"));
    putbe32(v, 1);
    putbe16(v, 0);
    // The child count is what makes search enter the root; the children below write 0 here and so
    // count as leaves. The field has 16 bits, which limits how many atoms can be listed.
    putbe16(v, UInt16(atoms.size()));
    putbe32(v, 0);
    for (const Atom& a : atoms) {
        putbe32(v, UInt32(atomheader + a.data.size()));
        putbe32(v, a.type);
        putbe32(v, a.id);
        putbe16(v, 0);
        putbe16(v, 0);
        putbe32(v, 0);
        v.insert(v.end(), a.data.begin(), a.data.end());
    }
    return v;
}

OSErr preparetransition(OSType type, std::span<const UInt8> params, Transition* out) {
    // On this error *out is not touched.
    if (!istransition(type)) return paramErr;
    out->type = type;
    out->reverse = atomnumber(params, FOUR_CHAR_CODE("rvrs"), 1, 0) != 0;
    // The mode is stored as read, without a range check. transitionframe gives unknown values a
    // meaning: a wipe other than 2 runs from the left, and a push or slide outside 1, 2 and 4
    // moves up.
    if (type == wipe) out->mode = atomnumber(params, FOUR_CHAR_CODE("wpID"), 1, 1);
    else if (type == push || type == slide) out->mode = atomnumber(params, FOUR_CHAR_CODE("pdir"), 1, 2);
    else out->mode = 0;
    return noErr;
}

void transitionframe(const Transition& t, const ImageRef& a, const ImageRef& b, const ImageRef& out, SInt32 time,
                     SInt32 scale) {
    // a and b must be at least as large as out, since only out's size bounds the reads. out must
    // not share pixels with them: memcpy allows no overlap, and a push reads rows that would
    // already be overwritten.
    const SInt32 w = out.width, h = out.height;
    if (w <= 0 || h <= 0) return;
    // Avoids a division by zero. The clamp then keeps f within 0 to 1, so the edges computed from
    // it stay in the image.
    if (scale <= 0) scale = 1;
    time = std::clamp(time, 0, scale);
    const double f = double(time) / scale;
    // Copies out's columns x0 up to but not including x1, starting at column fx of row fy in the
    // source. An empty or reversed span copies nothing, so the cases below can pass spans of no
    // width without testing.
    auto copyrow = [&](SInt32 y, SInt32 x0, SInt32 x1, const ImageRef& from, SInt32 fx, SInt32 fy) {
        if (x1 <= x0) return;
        std::memcpy(out.row(y) + x0, from.row(fy) + fx, size_t(x1 - x0) * 4);
    };
    switch (t.type) {
        case dissolve: {
            // Rounded to the nearest of 0 to 256, reaching exactly 256 at the end so that b shows
            // unmixed. Time 15 of 30 gives (3840 + 15) / 30 = 128. The 64-bit product avoids
            // overflow with large time values.
            const UInt32 weight = UInt32((SInt64(time) * 256 + scale / 2) / scale);
            for (SInt32 y = 0; y < h; ++y) {
                const UInt32* pa = a.row(y);
                const UInt32* pb = b.row(y);
                UInt32* po = out.row(y);
                for (SInt32 x = 0; x < w; ++x) po[x] = blend(pa[x], pb[x], weight) | 0xFF000000;
            }
            return;
        }
        case wipe: {
            const bool vertical = t.mode == 2;
            const SInt32 n = vertical ? h : w;
            const SInt32 edge = SInt32(std::lround(f * n));
            // With a width of 100 and f = 0.25 the edge is 25: b fills columns 0 to 24, or 75 to
            // 99 when reversed.
            const SInt32 from = t.reverse ? n - edge : 0, to = t.reverse ? n : edge;  // rows or columns of b
            for (SInt32 y = 0; y < h; ++y) {
                if (vertical) {
                    copyrow(y, 0, w, (y >= from && y < to) ? b : a, 0, y);
                } else {
                    copyrow(y, 0, from, a, 0, y);
                    copyrow(y, from, to, b, from, y);
                    copyrow(y, to, w, a, to, y);
                }
            }
            return;
        }
        case iris: {
            // open is the share of the box that is open. When reversed it runs from 1 to 0, so the
            // first frame is all a and the last all b.
            const double open = t.reverse ? 1.0 - f : f;
            const SInt32 hw = SInt32(std::lround(open * w / 2)), hh = SInt32(std::lround(open * h / 2));
            // Measured from the centre: width 100 with open 0.5 gives hw = 25 and columns 25 to
            // 74. With an odd width the rounding can put the box past the image (width 5 fully
            // open gives -1 to 6), hence the clamps in the copies below.
            const SInt32 x0 = w / 2 - hw, x1 = w / 2 + hw + (w & 1 && open >= 1.0 ? 1 : 0);
            const SInt32 y0 = h / 2 - hh, y1 = h / 2 + hh + (h & 1 && open >= 1.0 ? 1 : 0);
            // Opening shows b inside the box; closing keeps a inside it.
            const ImageRef& inner = t.reverse ? a : b;
            const ImageRef& outer = t.reverse ? b : a;
            for (SInt32 y = 0; y < h; ++y) {
                if (y < y0 || y >= y1) {
                    copyrow(y, 0, w, outer, 0, y);
                } else {
                    copyrow(y, 0, x0, outer, 0, y);
                    copyrow(y, std::max(x0, 0), std::min(x1, w), inner, std::max(x0, 0), y);
                    copyrow(y, std::min(x1, w), w, outer, std::min(x1, w), y);
                }
            }
            return;
        }
        case push:
        case slide: {
            const bool horizontal = t.mode == 1 || t.mode == 2;
            const SInt32 n = horizontal ? w : h;
            // How far the new image has come in. With width 100 and f = 0.25 moving right, columns
            // 0 to 24 show b's columns 75 to 99; a push shows a's columns 0 to 74 after them, a
            // slide a's columns 25 to 99 unmoved.
            const SInt32 d = SInt32(std::lround(f * n));
            const bool pushing = t.type == push;
            for (SInt32 y = 0; y < h; ++y) {
                if (horizontal) {
                    if (t.mode == 2) {  // moving right: b enters from the left
                        copyrow(y, 0, d, b, n - d, y);
                        if (pushing) copyrow(y, d, w, a, 0, y);
                        else copyrow(y, d, w, a, d, y);
                    } else {  // moving left: b enters from the right
                        if (pushing) copyrow(y, 0, w - d, a, d, y);
                        else copyrow(y, 0, w - d, a, 0, y);
                        copyrow(y, w - d, w, b, 0, y);
                    }
                } else if (t.mode == 4) {  // moving down: b enters from the top
                    if (y < d) copyrow(y, 0, w, b, 0, n - d + y);
                    else copyrow(y, 0, w, a, 0, pushing ? y - d : y);
                } else {  // moving up: b enters from the bottom
                    if (y >= h - d) copyrow(y, 0, w, b, 0, y - (h - d));
                    else copyrow(y, 0, w, a, 0, pushing ? y + d : y);
                }
            }
            return;
        }
        case zoom: {
            // The moving image scaled into a centred box of the fraction's size.
            const double s = t.reverse ? 1.0 - f : f;
            const ImageRef& moving = t.reverse ? a : b;
            const ImageRef& still = t.reverse ? b : a;
            const SInt32 bw = SInt32(std::lround(s * w)), bh = SInt32(std::lround(s * h));
            const SInt32 x0 = (w - bw) / 2, y0 = (h - bh) / 2;
            for (SInt32 y = 0; y < h; ++y) {
                // The size test also keeps bw and bh from being divisors of 0 below; the still
                // image then fills the whole row.
                if (bw <= 0 || bh <= 0 || y < y0 || y >= y0 + bh) {
                    copyrow(y, 0, w, still, 0, y);
                    continue;
                }
                // Nearest-pixel scaling back to the source. For height 100 and bh = 50, y0 is 25
                // and row 26 reads source row 1 * 100 / 50 = 2.
                const SInt32 sy = std::min(h - 1, SInt32(SInt64(y - y0) * h / bh));
                copyrow(y, 0, x0, still, 0, y);
                UInt32* po = out.row(y);
                const UInt32* pm = moving.row(sy);
                for (SInt32 x = x0; x < x0 + bw; ++x) po[x] = pm[std::min(w - 1, SInt32(SInt64(x - x0) * w / bw))];
                copyrow(y, x0 + bw, w, still, x0 + bw, y);
            }
            return;
        }
        default:
            // A type that is no transition shows b at once, whatever the time.
            for (SInt32 y = 0; y < h; ++y) copyrow(y, 0, w, b, 0, y);
            return;
    }
}

OSErr applyfilter(OSType type, std::span<const UInt8> params, const ImageRef& image) {
    if (!isfilter(type)) return paramErr;
    if (image.width <= 0 || image.height <= 0) return noErr;
    switch (type) {
        // The clamp holds for stored values too: a radius of 0 becomes 1, and 8 bounds the cost of
        // the blur.
        case blur: boxblur(image, std::clamp<SInt32>(atomnumber(params, FOUR_CHAR_CODE("brad"), 1, 1), 1, 8)); break;
        case sharpen: {
            // The weights add up to 1, so flat areas keep their colour and only differences
            // between neighbours grow.
            static constexpr int k[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
            convolve(image, k, 1, 0, false);
            break;
        }
        case emboss: {
            // Also adds up to 1: flat areas stay as they are, while slopes along the diagonal are
            // lightened or darkened.
            static constexpr int k[9] = {-2, -1, 0, -1, 1, 1, 0, 1, 2};
            convolve(image, k, 1, 0, false);
            break;
        }
        case edges: {
            // Adds up to 0, so flat areas turn black and only differences remain.
            static constexpr int k[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
            convolve(image, k, 1, 0, false);
            break;
        }
        case tint: {
            int tr = 0xB0, tg = 0x90, tb = 0x60;
            std::span<const UInt8> c;
            if (findatom(params, FOUR_CHAR_CODE("clr1"), 1, &c) && c.size() >= 6) {
                // Each component is a big-endian u16, of which only the high byte is used. A
                // missing or short atom keeps the default colour.
                tr = c[0];
                tg = c[2];
                tb = c[4];
            }
            for (SInt32 y = 0; y < image.height; ++y) {
                UInt32* row = image.row(y);
                for (SInt32 x = 0; x < image.width; ++x) {
                    const UInt32 p = row[x];
                    const int l = (channel(p, 16) * 30 + channel(p, 8) * 59 + channel(p, 0) * 11) / 100;
                    // Black stays black and white becomes the tint colour itself: l = 255 with the
                    // default red gives 0xB0.
                    row[x] = pack(p, l * tr / 255, l * tg / 255, l * tb / 255);
                }
            }
            break;
        }
        case brightcontrast: {
            const int bright = std::clamp<SInt32>(atomnumber(params, FOUR_CHAR_CODE("brit"), 1, 0), -255, 255);
            const int contrast = std::clamp<SInt32>(atomnumber(params, FOUR_CHAR_CODE("cntr"), 1, 0), -100, 1000);
            UInt8 table[256];
            for (int v = 0; v < 256; ++v)
                table[v] = UInt8(std::clamp((v - 128) * (100 + contrast) / 100 + 128 + bright, 0, 255));
            for (SInt32 y = 0; y < image.height; ++y) {
                UInt32* row = image.row(y);
                for (SInt32 x = 0; x < image.width; ++x) {
                    const UInt32 p = row[x];
                    row[x] = (p & 0xFF000000) | (UInt32(table[channel(p, 16)]) << 16) |
                             (UInt32(table[channel(p, 8)]) << 8) | table[channel(p, 0)];
                }
            }
            break;
        }
        default: break;
    }
    return noErr;
}

} // namespace velfx
