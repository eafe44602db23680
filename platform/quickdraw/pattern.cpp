/*
 * Takes one-bit and colour patterns out of raw resource bytes and converts colours to pixels or to
 * one-bit greys. Counts, offsets and sizes found in the data are compared with its length before
 * the bytes they lead to are read. indexedpattern relies on patterncount for its range, and
 * readppat passes its checked rows to rowcolours, which does no checking of its own.
 */
#include "platform/quickdraw/pattern.h"

#include <algorithm>
#include <cstring>

namespace qd {

int patterncount(std::span<const std::uint8_t> list) {
    if (list.size() < 2) return -1;
    int big = (list[0] << 8) | list[1], little = (list[1] << 8) | list[0];
    std::size_t room = (list.size() - 2) / 8;
    // The big-endian count wins when it fits exactly, or when it fits and the swapped one does
    // not. In 26 bytes there is room for 3: 00 03 reads as 3 at once, while 03 00 reads as 768,
    // fails, and gives 3 swapped.
    if (std::size_t(big) <= room && (std::size_t(big) * 8 + 2 == list.size() || std::size_t(little) > room)) return big;
    if (std::size_t(little) <= room) return little;
    return -1;
}

bool indexedpattern(std::span<const std::uint8_t> list, int index, Pattern& out) {
    int count = patterncount(list);
    if (count < 0 || index < 1 || index > count) return false;
    std::memcpy(out.pat, list.data() + 2 + 8 * std::size_t(index - 1), 8);
    return true;
}

} // namespace qd

namespace qd {

namespace {

std::uint32_t be16(const std::uint8_t* p) { return std::uint32_t((p[0] << 8) | p[1]); }
std::uint32_t be32(const std::uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }

} // namespace

void rowcolours(const std::uint8_t* row, int depth, int width, const std::vector<std::uint32_t>& colours,
                std::uint32_t* out) {
    for (int x = 0; x < width; ++x) {
        if (depth <= 8) {
            int perbyte = 8 / depth, mask = (1 << depth) - 1;
            // Pixels fill a byte from its high bits down: at depth 4, x = 1 shifts by 8 - 4 * 2 =
            // 0 and takes the low half.
            std::size_t index = std::size_t((row[x / perbyte] >> (8 - depth * (x % perbyte + 1))) & mask);
            out[x] = index < colours.size() ? colours[index] : 0;
        } else if (depth == 16) {
            std::uint32_t v = be16(row + 2 * x);
            // Repeating the top bits at the bottom spreads 5 bits over 8, so 31 becomes 248 | 7 =
            // 255 and 0 stays 0.
            auto e = [](std::uint32_t c) { return (c << 3) | (c >> 2); };
            out[x] = (e((v >> 10) & 31) << 16) | (e((v >> 5) & 31) << 8) | e(v & 31);
        } else {
            out[x] = be32(row + 4 * x) & 0xFFFFFF;
        }
    }
}

// On a false result out may already hold the type and the one-bit form.
bool readppat(std::span<const std::uint8_t> data, PixelPattern& out) {
    constexpr std::size_t record = 28, pixmap = 50;
    if (data.size() < record) return false;
    const std::uint8_t* d = data.data();
    out = PixelPattern{};
    out.type = int(be16(d));
    std::memcpy(out.bits.pat, d + 20, 8);
    if (out.type != 1) {
        // Types 0 and 2 draw their one-bit form here.
        out.type = 0;
        return true;
    }
    std::size_t mapat = be32(d + 2), dataat = be32(d + 6);
    // The offset is tested first because the unsigned subtraction would wrap for one past the end.
    if (mapat > data.size() || data.size() - mapat < pixmap) return false;
    const std::uint8_t* m = d + mapat;
    int rowbytes = int(be16(m + 4) & 0x3FFF);
    int top = SInt16(be16(m + 6)), left = SInt16(be16(m + 8)), bottom = SInt16(be16(m + 10)),
        right = SInt16(be16(m + 12));
    int depth = int(be16(m + 32));
    std::size_t tableat = be32(m + 42);
    int width = right - left, height = bottom - top;
    bool indexed = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    if (!indexed && depth != 16 && depth != 32) return false;
    if (width <= 0 || height <= 0 || width > maxtile || height > maxtile) return false;
    // A row must cover the width, which also makes rowbytes nonzero for the division below.
    if (long(rowbytes) * 8 < long(width) * depth) return false;
    if (dataat > data.size() || (data.size() - dataat) / std::size_t(rowbytes) < std::size_t(height)) return false;
    std::vector<std::uint32_t> colours;
    if (indexed) {
        if (tableat > data.size() || data.size() - tableat < 8) return false;
        const std::uint8_t* t = d + tableat;
        bool byposition = be16(t + 4) & 0x8000;
        // The table stores its entry count less one.
        int entries = SInt16(be16(t + 6)) + 1;
        if (entries < 1 || entries > 256 || (data.size() - tableat - 8) / 8 < std::size_t(entries)) return false;
        // Indexes without a table entry stay black.
        colours.assign(std::size_t(1) << depth, 0);
        for (int i = 0; i < entries; ++i) {
            const std::uint8_t* e = t + 8 + 8 * i;
            std::size_t at = byposition ? std::size_t(i) : std::size_t(be16(e) & 0xFF);
            // Components are 16 bits wide and their high byte is kept.
            if (at < colours.size()) colours[at] = ((be16(e + 2) >> 8) << 16) | ((be16(e + 4) >> 8) << 8) | (be16(e + 6) >> 8);
        }
    }
    out.tile.width = width;
    out.tile.height = height;
    out.tile.pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        rowcolours(d + dataat + std::size_t(y) * std::size_t(rowbytes), depth, width, colours,
                   &out.tile.pixels[std::size_t(y) * std::size_t(width)]);
    return true;
}

Pattern ditherfor(std::uint32_t rgb) {
    int lum = (int((rgb >> 16) & 0xFF) * 30 + int((rgb >> 8) & 0xFF) * 59 + int(rgb & 0xFF) * 11) / 100;
    static const std::uint8_t levels[5][2] = {{0xFF, 0xFF}, {0x77, 0xDD}, {0xAA, 0x55}, {0x88, 0x22}, {0x00, 0x00}};
    // Five levels run from solid black to white: brightness 128 gives 640 / 256 = 2, the even
    // checkerboard, and 255 gives 4.
    int level = std::min(4, (lum * 5) / 256);
    Pattern p;
    for (int i = 0; i < 8; ++i) p.pat[i] = levels[level][i & 1];
    return p;
}

} // namespace qd
