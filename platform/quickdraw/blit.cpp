/*
 * Draws runs of one pixel row in a transfer mode and converts pixels between their stored form and
 * colours. Sources with one bit or a coverage value per pixel first have monoplan turn the mode
 * into one action for set and one for clear pixels, while colour sources go through applycolor.
 * Both kinds mostly reach memory through eachrun, which relies on readrow and writerow below depth
 * 32. Nothing here clips to the target's width and height, so a run must lie inside the row. At
 * indexed depths the target needs a lookup whose inverse table buildinverse has filled before
 * anything is written.
 */
#include "platform/quickdraw/blit.h"

#include <algorithm>
#include <cstring>

namespace qd {

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;

inline int ch(std::uint32_t v, int shift) { return int((v >> shift) & 0xFF); }
inline std::uint32_t pack(int r, int g, int b) { return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b); }

// Adding 127 before dividing rounds to nearest, and both ends are exact: w of 0 returns a. Going
// from 0 to 255 with w of 128, a component becomes (32640 + 127) / 255 = 128.
inline std::uint32_t lerp(std::uint32_t a, std::uint32_t b, int w) {  // w of 255 gives b
    auto one = [&](int shift) { return (ch(a, shift) * (255 - w) + ch(b, shift) * w + 127) / 255; };
    return pack(one(16), one(8), one(0));
}

// Colours a source pixel: black becomes the fore colour, white the back colour.
inline std::uint32_t colorize(std::uint32_t s, const DrawColors& c) {
    // With black as fore and white as back this returns v itself, which lets colorspan leave the
    // step out for plain colours. With fore 0xFF0000 and back white, a source green of 128 stays
    // 128 while red becomes 255 whatever the source holds.
    auto one = [&](int shift) {
        int v = ch(s, shift);
        return (ch(c.back, shift) * v + ch(c.fore, shift) * (255 - v) + 127) / 255;
    };
    return pack(one(16), one(8), one(0));
}

// Works on each component separately, from red (shift 16) down to blue (shift 0). c.op supplies a
// 16-bit value per component: blend uses all of it as a weight, the pin modes only its top eight
// bits as a limit.
std::uint32_t arith(int mode, std::uint32_t s, std::uint32_t d, const DrawColors& c) {
    int w[3] = {c.op.red, c.op.green, c.op.blue};
    int out[3];
    for (int k = 0; k < 3; ++k) {
        int shift = 16 - 8 * k;
        int sv = ch(s, shift), dv = ch(d, shift), pin = w[k] >> 8;
        int r = dv;
        switch (mode) {
        // With the default weight 0x7FFF, source 255 over destination 0 gives (255 * 32767 +
        // 32767) / 65535 = 127. The two weights add up to 65535, so the sum fits a 32-bit long.
        case blend: r = int((long(sv) * w[k] + long(dv) * (65535 - w[k]) + 32767) / 65535); break;
        case addPin: r = std::min(sv + dv, pin); break;
        // Wraps instead of pinning: 200 + 100 = 300 is stored as 44. subOver wraps the same way,
        // turning 10 - 20 into 246.
        case addOver: r = (sv + dv) & 0xFF; break;
        case subPin: r = std::max(dv - sv, pin); break;
        case addMax: r = std::max(sv, dv); break;
        case subOver: r = (dv - sv) & 0xFF; break;
        case adMin: r = std::min(sv, dv); break;
        default: r = sv; break;
        }
        out[k] = r;
    }
    return pack(out[0], out[1], out[2]);
}

bool isarith(int mode) { return mode == blend || mode == addPin || mode == addOver || mode == subPin ||
                                mode == addMax || mode == subOver || mode == adMin; }

// What a one-bit source does to a destination pixel, for a set and a clear bit.
enum class Act : std::uint8_t { fore, back, keep, invert, arithfore, arithback, hilite };

// The mode is kept beside the two actions because act still needs it to carry out the arithmetic
// ones.
struct MonoPlan {
    Act on = Act::fore, off = Act::back;
    int mode = 0;
};

// Modes 0 to 15 are decoded from their bits: the low two pick the operation, bit 2 swaps the roles
// of set and clear, and bit 3 is ignored, so 8 to 15 act like 0 to 7. Mode 5 is operation 1 with
// the swap: set pixels keep the destination and clear ones take the fore colour.
MonoPlan monoplan(int mode, const DrawColors& c) {
    MonoPlan p;
    p.mode = mode;
    if (mode >= 0 && mode < 16) {
        bool inverse = (mode & 4) != 0;
        Act set = Act::fore, clear = Act::back;
        switch (mode & 3) {
        case 0: set = Act::fore; clear = Act::back; break;
        case 1: set = Act::fore; clear = Act::keep; break;
        case 2: set = Act::invert; clear = Act::keep; break;
        case 3: set = Act::back; clear = Act::keep; break;
        }
        if ((mode & 3) == 0 && inverse) { p.on = Act::back; p.off = Act::fore; }
        else if (inverse) { p.on = clear; p.off = set; }
        else { p.on = set; p.off = clear; }
        return p;
    }
    if (isarith(mode)) { p.on = Act::arithfore; p.off = Act::arithback; return p; }
    switch (mode) {
    // A source pixel of the back colour leaves the destination alone in this mode, so when fore
    // equals back even set bits draw nothing. applycolor follows the same rule.
    case transparent: p.on = c.fore != c.back ? Act::fore : Act::keep; p.off = Act::keep; break;
    case hilite: p.on = Act::hilite; p.off = Act::keep; break;
    case grayishTextOr: p.on = Act::fore; p.off = Act::keep; break;
    default: p.on = Act::fore; p.off = Act::back; break;  // ditherCopy and unknown modes copy
    }
    return p;
}

// Returns a colour without alpha, and callers add opaque before storing it. The destination is
// masked because pixels at depth 32 arrive with their alpha byte, which would make the hilite
// comparisons fail.
inline std::uint32_t act(Act a, std::uint32_t d, const MonoPlan& p, const DrawColors& c) {
    switch (a) {
    case Act::fore: return c.fore;
    case Act::back: return c.back;
    case Act::keep: return d & white;
    case Act::invert: return ~d & white;
    case Act::arithfore: return arith(p.mode, c.fore, d & white, c);
    case Act::arithback: return arith(p.mode, c.back, d & white, c);
    case Act::hilite: {
        std::uint32_t v = d & white;
        // Swaps the back and hilite colours and leaves others alone, so a second pass undoes the
        // first where both colours are stored exactly. The comparison has no tolerance.
        if (v == c.back) return c.hilite;
        if (v == c.hilite) return c.back;
        return v;
    }
    }
    return d & white;
}

// Writes the eight colours of a pattern row over a run, again and again:
// d[i] takes row[i % 8]. Eight at a time, in two 16-byte stores (the
// compiler does not vectorise a loop of unknown length at this level).
void repeatrow(std::uint32_t* d, int n, const std::uint32_t (&row)[8]) {
    int i = 0;
    // row is a reference to an array, so sizeof row is the full 32 bytes and not the size of a
    // pointer. The tail starts at a multiple of 8 and stays in step: with n of 11, d[8] to d[10]
    // take row[0] to row[2].
    for (; i + 8 <= n; i += 8) std::memcpy(d + i, row, sizeof row);
    for (; i < n; ++i) d[i] = row[i & 7];
}

// Applies one action to a whole run of destination colours.
void actrun(Act a, std::uint32_t* d, int n, const MonoPlan& p, const DrawColors& c) {
    switch (a) {
    case Act::fore: fillrun(d, n, c.fore | opaque); return;
    case Act::back: fillrun(d, n, c.back | opaque); return;
    case Act::keep: return;
    case Act::invert: for (int i = 0; i < n; ++i) d[i] = (~d[i] & white) | opaque; return;
    default: for (int i = 0; i < n; ++i) d[i] = act(a, d[i], p, c) | opaque; return;
    }
}

// Works on a run of a destination row as colours: at depth 32 directly in
// place, otherwise through a temporary row converted in and out. fn gets the
// colours, the offset of the first one in the run, and their count.
template <class Fn> void eachrun(const PixelTarget& t, int x, int y, int n, Fn&& fn) {
    // fn can be called several times and must use the offset to find its place in the source: 1000
    // pixels at depth 8 arrive as 512 at offset 0 and 488 at offset 512. At depth 32 it sees the
    // stored pixels themselves, alpha byte included.
    if (n <= 0) return;
    if (t.depth == 32) {
        fn(reinterpret_cast<std::uint32_t*>(t.base + y * t.rowbytes) + x, 0, n);
        return;
    }
    std::uint32_t buffer[512];
    for (int done = 0; done < n; done += 512) {
        int m = std::min(512, n - done);
        // The chunk is read first because fn may leave some pixels alone, and writerow then stores
        // all m of them.
        readrow(t, x + done, y, m, buffer);
        fn(buffer, done, m);
        writerow(t, x + done, y, m, buffer);
    }
}

// Repeats the top bits in the low ones so that 31 becomes 255 and not 248. Shifting right by 3
// recovers the input: 16 becomes 132, and 132 >> 3 is 16.
inline std::uint32_t expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }

} // namespace

// Has to run again after colors or count changes, because nearest consults only the inverse table.
// The clamp lets a count of 0 still fill the table, with index 0 throughout, and keeps each index
// within a byte.
void buildinverse(ColorLookup& lookup) {
    lookup.inverse.assign(32768, 0);
    int count = std::clamp(lookup.count, 1, 256);
    for (int cell = 0; cell < 32768; ++cell) {
        int r = int(expand5((cell >> 10) & 31)), g = int(expand5((cell >> 5) & 31)), b = int(expand5(cell & 31));
        long best = -1;
        int bestindex = 0;
        for (int i = 0; i < count; ++i) {
            std::uint32_t col = lookup.colors[i];
            long dr = ch(col, 16) - r, dg = ch(col, 8) - g, db = ch(col, 0) - b;
            long dist = dr * dr + dg * dg + db * db;
            // A negative best means no candidate yet. The strict comparison leaves ties with the
            // lowest index, so the search can stop at distance 0.
            if (best < 0 || dist < best) {
                best = dist;
                bestindex = i;
                if (dist == 0) break;
            }
        }
        lookup.inverse[std::size_t(cell)] = std::uint8_t(bestindex);
    }
    // Exact colours win their own cell; the first of equal colours wins.
    for (int i = count - 1; i >= 0; --i) {
        // Different colours can share a cell: 0xFF0000 and 0xF80000 both fall in 0x7C00. Counting
        // down makes the lowest index the last one written.
        std::uint32_t col = lookup.colors[i];
        lookup.inverse[((col >> 9) & 0x7C00) | ((col >> 6) & 0x3E0) | ((col >> 3) & 0x1F)] = std::uint8_t(i);
    }
}

// Depth 32 passes the stored alpha through, while the other depths return it as 0xFF. Depths up to
// 8 need t.lookup.
void readrow(const PixelTarget& t, int x, int y, int n, std::uint32_t* out) {
    const std::uint8_t* row = t.base + y * t.rowbytes;
    switch (t.depth) {
    case 32: {
        const std::uint32_t* p = reinterpret_cast<const std::uint32_t*>(row) + x;
        for (int i = 0; i < n; ++i) out[i] = p[i];
        return;
    }
    case 16: {
        const std::uint16_t* p = reinterpret_cast<const std::uint16_t*>(row) + x;
        for (int i = 0; i < n; ++i) {
            std::uint32_t v = p[i];
            out[i] = opaque | (expand5((v >> 10) & 31) << 16) | (expand5((v >> 5) & 31) << 8) | expand5(v & 31);
        }
        return;
    }
    case 8:
        for (int i = 0; i < n; ++i) out[i] = t.lookup->colors[row[x + i]] | opaque;
        return;
    default: {
        int d = t.depth, perbyte = 8 / d, mask = (1 << d) - 1;
        for (int i = 0; i < n; ++i) {
            int px = x + i;
            // Pixels are packed from the high bits down. At depth 2, pixel 5 lies in byte 1 with 5
            // % 4 = 1, so its shift is 8 - 2 * 2 = 4.
            int shift = 8 - d * (px % perbyte + 1);
            int index = (row[px / perbyte] >> shift) & mask;
            out[i] = t.lookup->colors[index] | opaque;
        }
        return;
    }
    }
}

std::uint32_t pixelvalue(const PixelTarget& t, std::uint32_t rgb) {
    switch (t.depth) {
    case 32: return rgb | opaque;
    // Keeps the top five bits of each component: 0xFF8000 becomes 0x7C00 | 0x200 = 0x7E00. Bit 15
    // stays clear.
    case 16: return ((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F);
    default: return t.lookup->nearest(rgb);
    }
}

// At depth 32 values are stored as given, so the caller decides the alpha byte; at the other
// depths alpha is dropped.
void writerow(const PixelTarget& t, int x, int y, int n, const std::uint32_t* in) {
    std::uint8_t* row = t.base + y * t.rowbytes;
    switch (t.depth) {
    case 32: {
        std::uint32_t* p = reinterpret_cast<std::uint32_t*>(row) + x;
        for (int i = 0; i < n; ++i) p[i] = in[i];
        return;
    }
    case 16: {
        std::uint16_t* p = reinterpret_cast<std::uint16_t*>(row) + x;
        for (int i = 0; i < n; ++i) p[i] = std::uint16_t(pixelvalue(t, in[i] & white));
        return;
    }
    case 8:
        for (int i = 0; i < n; ++i) row[x + i] = t.lookup->nearest(in[i]);
        return;
    default: {
        int d = t.depth, perbyte = 8 / d, mask = (1 << d) - 1;
        for (int i = 0; i < n; ++i) {
            int px = x + i;
            int shift = 8 - d * (px % perbyte + 1);
            std::uint8_t& byte = row[px / perbyte];
            // Replaces only this pixel's bits, since its neighbours share the byte. Masking the
            // index stops one too large for the depth from spilling into them.
            byte = std::uint8_t((byte & ~(mask << shift)) | ((t.lookup->nearest(in[i]) & mask) << shift));
        }
        return;
    }
    }
}

// Alpha is stripped so that the result compares directly with colours such as fore and back.
std::uint32_t readpixel(const PixelTarget& t, int x, int y) {
    std::uint32_t v;
    readrow(t, x, y, 1, &v);
    return v & white;
}

void writepixel(const PixelTarget& t, int x, int y, std::uint32_t rgb) {
    std::uint32_t v = rgb | opaque;
    writerow(t, x, y, 1, &v);
}

void fillspan(const PixelTarget& t, int y, int x1, int x2, const std::uint8_t* pattern, int patx, int paty,
              int mode, const DrawColors& c) {
    int n = x2 - x1;
    if (n <= 0) return;
    MonoPlan p = monoplan(mode, c);
    // The mask also wraps negative distances: y of 2 with paty of 5 gives -3 & 7 = 5.
    std::uint8_t byte = pattern[(y - paty) & 7];
    // A solid row needs a single action for the whole run, and keep can return before eachrun
    // converts any pixels.
    if (byte == 0xFF || byte == 0x00) {
        Act a = byte ? p.on : p.off;
        if (a == Act::keep) return;
        eachrun(t, x1, y, n, [&](std::uint32_t* d, int, int m) { actrun(a, d, m, p, c); });
        return;
    }
    // Rotate the pattern byte so that bit 7 falls on x1.
    int shift = (x1 - patx) & 7;
    // With x1 three pixels right of patx, 0x80 becomes 0x04: the set bit falls on x1 + 5, which is
    // patx + 8, the next repeat.
    std::uint8_t rot = std::uint8_t((byte << shift) | (byte >> ((8 - shift) & 7)));
    if (shift == 0) rot = byte;
    const auto plain = [](Act a) { return a == Act::fore || a == Act::back || a == Act::keep; };
    if (plain(p.on) && plain(p.off)) {
        // Each of the eight places of the pattern row writes one colour or
        // keeps what is there, whatever the destination holds.
        std::uint32_t value[8];
        bool keep[8];
        bool keepsany = false;
        for (int k = 0; k < 8; ++k) {
            const Act a = (rot >> (7 - k)) & 1 ? p.on : p.off;
            keep[k] = a == Act::keep;
            keepsany |= keep[k];
            // A kept place gets the back colour here, but that value goes unused: keepsany sends
            // such rows to the loop that tests keep first.
            value[k] = (a == Act::fore ? c.fore : c.back) | opaque;
        }
        if (!keepsany) {
            eachrun(t, x1, y, n, [&](std::uint32_t* d, int offset, int m) {
                std::uint32_t row[8];
                // repeatrow begins at its first entry on each call, so the colours are turned to
                // match the chunk's offset.
                for (int k = 0; k < 8; ++k) row[k] = value[(offset + k) & 7];
                repeatrow(d, m, row);
            });
            return;
        }
        eachrun(t, x1, y, n, [&](std::uint32_t* d, int offset, int m) {
            for (int i = 0; i < m; ++i) {
                const int k = (offset + i) & 7;
                if (!keep[k]) d[i] = value[k];
            }
        });
        return;
    }
    // Here at least one action depends on what the destination holds, so the colours cannot be
    // worked out beforehand.
    eachrun(t, x1, y, n, [&](std::uint32_t* d, int offset, int m) {
        for (int i = 0; i < m; ++i) {
            int bit = (rot >> (7 - ((offset + i) & 7))) & 1;
            Act a = bit ? p.on : p.off;
            if (a != Act::keep) d[i] = act(a, d[i], p, c) | opaque;
        }
    });
}

void tilespan(const PixelTarget& t, int y, int x1, int x2, const ColorTile& tile, int patx, int paty, int mode,
              const DrawColors& c) {
    int n = x2 - x1;
    // An empty tile has to stop here because wrap would divide by zero. tile.pixels must hold
    // width * height colours.
    if (n <= 0 || tile.width <= 0 || tile.height <= 0) return;
    // A C++ remainder takes the sign of v, so -3 % 8 is -3; adding size and reducing again gives
    // 5.
    auto wrap = [](int v, int size) { return ((v % size) + size) % size; };
    const std::uint32_t* row = tile.pixels.data() + std::size_t(wrap(y - paty, tile.height)) * std::size_t(tile.width);
    int start = wrap(x1 - patx, tile.width);
    if (mode >= 8 && mode < 16) mode -= 8;
    eachrun(t, x1, y, n, [&](std::uint32_t* d, int offset, int m) {
        // Chunks start at multiples of 512, which need not be multiples of the tile width, so the
        // column is worked out again for each chunk.
        int at = (start + offset) % tile.width;
        for (int i = 0; i < m; ++i) {
            std::uint32_t s = row[at];
            d[i] = (mode == srcCopy ? s : applycolor(mode, s, d[i], c)) | opaque;
            if (++at == tile.width) at = 0;
        }
    });
}

void bitsspan(const PixelTarget& t, int x, int y, int n, const std::uint8_t* bits, int mode, const DrawColors& c) {
    MonoPlan p = monoplan(mode, c);
    eachrun(t, x, y, n, [&](std::uint32_t* d, int offset, int m) {
        for (int i = 0; i < m; ++i) {
            // Any nonzero byte counts as a set bit.
            Act a = bits[offset + i] ? p.on : p.off;
            if (a != Act::keep) d[i] = act(a, d[i], p, c) | opaque;
        }
    });
}

void coveragespan(const PixelTarget& t, int x, int y, int n, const std::uint8_t* coverage, int mode,
                  const DrawColors& c) {
    MonoPlan p = monoplan(mode, c);
    bool onebit = t.depth == 1;
    eachrun(t, x, y, n, [&](std::uint32_t* d, int offset, int m) {
        for (int i = 0; i < m; ++i) {
            int w = coverage[offset + i];
            // A one-bit target has no room for in-between colours, so coverage is cut at half: 127
            // becomes 0 and 128 becomes 255.
            if (onebit) w = w >= 128 ? 255 : 0;
            if (w == 0 && p.off == Act::keep) continue;
            // Both actions start from the unchanged destination pixel and are then mixed by
            // coverage. A black fore colour at coverage 64 over a kept white pixel gives 191 per
            // component. At coverage 0 an off action other than keep still paints.
            std::uint32_t on = act(p.on, d[i], p, c);
            if (w == 255) { d[i] = on | opaque; continue; }
            std::uint32_t off = act(p.off, d[i], p, c);
            d[i] = lerp(off, on, w) | opaque;
        }
    });
}

std::uint32_t applycolor(int mode, std::uint32_t s, std::uint32_t d, const DrawColors& c) {
    s &= white;
    d &= white;
    if (mode >= 8 && mode < 16) mode -= 8;
    switch (mode) {
    case srcCopy: return s;
    // Black is all zero bits and acts as ink, so this "or" is an AND: black source gives black and
    // white source leaves d. By the same reading srcXor inverts d under black, and srcBic turns it
    // white.
    case srcOr: return s & d;
    case srcXor: return ~(s ^ d) & white;
    case srcBic: return (~s | d) & white;
    case notSrcCopy: return ~s & white;
    case notSrcOr: return ~s & d;
    case notSrcXor: return s ^ d;
    case notSrcBic: return s | d;
    case transparent: return s == c.back ? d : s;
    case hilite:
        // The source only selects pixels here: one of the back colour leaves d alone, and any
        // other lets the back and hilite colours swap.
        if (s == c.back) return d;
        if (d == c.back) return c.hilite;
        if (d == c.hilite) return c.back;
        return d;
    case grayishTextOr: return s & d;
    default:
        if (isarith(mode)) return arith(mode, s, d, c);
        return s;
    }
}

void colorspan(const PixelTarget& t, int x, int y, int n, const std::uint32_t* src, int mode, const DrawColors& c) {
    if (mode >= 8 && mode < 16) mode -= 8;
    // ditherCopy is carried out as a straight copy. Folding it before colour is computed means it
    // is coloured like one too.
    if (mode == ditherCopy) mode = srcCopy;
    bool colour = mode < 8 && !c.plain();
    if (mode == srcCopy && !colour) {
        if (t.depth == 32) {
            // Nothing checks n on this path, so it must not be negative, and memcpy requires that
            // src does not overlap the target row.
            std::memcpy(reinterpret_cast<std::uint32_t*>(t.base + y * t.rowbytes) + x, src, std::size_t(n) * 4);
            return;
        }
        for (int done = 0; done < n; done += 512) writerow(t, x + done, y, std::min(512, n - done), src + done);
        return;
    }
    eachrun(t, x, y, n, [&](std::uint32_t* d, int offset, int m) {
        for (int i = 0; i < m; ++i) {
            std::uint32_t s = src[offset + i];
            if (colour) s = colorize(s & white, c);
            d[i] = applycolor(mode, s, d[i], c) | opaque;
        }
    });
}

void alphaspan(const PixelTarget& t, int x, int y, int n, const std::uint32_t* src, const std::uint8_t* weight,
               int mode, const DrawColors& c) {
    eachrun(t, x, y, n, [&](std::uint32_t* d, int offset, int m) {
        for (int i = 0; i < m; ++i) {
            std::uint32_t s = src[offset + i];
            int w = weight ? weight[offset + i] : 255;
            if (w == 0) continue;
            std::uint32_t dv = d[i] & white, sv = s & white;
            int a = int(s >> 24);
            std::uint32_t r;
            switch (mode) {
            case graphicsModeStraightAlpha:
            case graphicsModeComposition:
                r = lerp(dv, sv, a);
                break;
            case graphicsModeStraightAlphaBlend: {
                // Only the red part of op scales the alpha, for all three components. The default
                // 0x7FFF gives 127, so a source alpha of 255 becomes (255 * 127 + 127) / 255 =
                // 127.
                int opw = c.op.red >> 8;
                r = lerp(dv, sv, (a * opw + 127) / 255);
                break;
            }
            case graphicsModePreWhiteAlpha:
            case graphicsModePreBlackAlpha: {
                // The source was multiplied onto white (or black): undo that
                // while blending, d + s - base * a.
                int base = mode == graphicsModePreWhiteAlpha ? 255 : 0;
                auto one = [&](int shift) {
                    // Black at alpha 128 multiplied onto white is stored as 127. Over a
                    // destination of 200 this gives 99 + 127 - 127 = 99, the destination's own
                    // share.
                    int v = ch(dv, shift) * (255 - a) / 255 + ch(sv, shift) - base * (255 - a) / 255;
                    // The sum can leave the byte range when the source was not really multiplied:
                    // on the black base, alpha 0 with source 255 over 255 gives 510.
                    return std::clamp(v, 0, 255);
                };
                r = pack(one(16), one(8), one(0));
                break;
            }
            // Other modes ignore the source alpha, and only the weight fades their result.
            default: r = applycolor(mode, sv, dv, c); break;
            }
            d[i] = (w == 255 ? r : lerp(dv, r, w)) | opaque;
        }
    });
}

// v is stored as given, alpha byte included, so actrun adds opaque before calling.
void fillrun(std::uint32_t* d, int n, std::uint32_t v) {
    const std::uint32_t row[8] = {v, v, v, v, v, v, v, v};
    repeatrow(d, n, row);
}

} // namespace qd
