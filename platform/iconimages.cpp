/*
 * Turns stored icon records into 32-bit pixel buffers, reading each field byte by byte so that the
 * host's byte order does not matter. The one-bit formats share one row expander. The colour format
 * is walked with a running offset through header, mask rows, bit map rows, colour table and pixel
 * rows, and each part is measured before it is read. The decoders touch the output buffer after
 * the last check has passed, so a false result leaves the caller's buffer as it was.
 */
#include "platform/iconimages.h"

#include "platform/quickdraw/pattern.h"

#include <vector>

namespace iconimages {

namespace {

constexpr UInt32 opaqueblack = 0xFF000000u;
constexpr int largest = 256;  // widest and highest icon taken

UInt32 be16(const UInt8* p) { return UInt32((p[0] << 8) | p[1]); }

// The highest bit of a byte is the leftmost pixel: x = 10 reads byte 1 of the row, shifted right
// by 5.
bool bit(const UInt8* rows, int rowbytes, int x, int y) { return (rows[y * rowbytes + x / 8] >> (7 - x % 8)) & 1; }

// One-bit rows as black on transparent.
void onebit(const UInt8* rows, int rowbytes, int width, int height, images::PixelBuffer& out) {
    out.width = width;
    out.height = height;
    out.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (bit(rows, rowbytes, x, y)) out.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = opaqueblack;
}

// A stored bit map record (baseAddr, rowBytes, bounds): its rows' length and size.
struct Map {
    int rowbytes = 0, width = 0, height = 0;
    std::size_t bytes() const { return std::size_t(rowbytes) * std::size_t(height); }
};

Map mapat(const UInt8* p) {
    Map m;
    // The top two bits of the field are not part of the length, so they are masked off.
    m.rowbytes = int(be16(p + 4) & 0x3FFF);
    // The edges are signed 16-bit values subtracted as int, so extreme bounds give a large or
    // negative size, which sane() refuses, and not a wrapped one.
    m.height = int(SInt16(be16(p + 10))) - int(SInt16(be16(p + 6)));
    m.width = int(SInt16(be16(p + 12))) - int(SInt16(be16(p + 8)));
    return m;
}

bool sane(const Map& m, int depth) {
    // A row must hold at least width * depth bits: 32 pixels at depth 4 need 16 bytes. This has to
    // pass before bytes() is used.
    return m.width > 0 && m.height > 0 && m.width <= largest && m.height <= largest &&
           long(m.rowbytes) * 8 >= long(m.width) * depth;
}

} // namespace

bool icon(std::span<const UInt8> data, images::PixelBuffer& out) {
    if (data.size() < 128) return false;
    onebit(data.data(), 4, 32, 32, out);
    return true;
}

bool smallicon(std::span<const UInt8> data, int index, images::PixelBuffer& out) {
    // The division drops a partial icon at the end: 70 bytes hold two, so index 2 fails.
    if (index < 0 || std::size_t(index) >= data.size() / 32) return false;
    onebit(data.data() + std::size_t(index) * 32, 2, 16, 16, out);
    return true;
}

bool coloricon(std::span<const UInt8> data, images::PixelBuffer& out) {
    constexpr std::size_t header = 82;  // pixel map, mask and bit map records, data handle
    if (data.size() < header) return false;
    const UInt8* d = data.data();
    Map pixels = mapat(d), mask = mapat(d + 50), bits = mapat(d + 64);
    int depth = int(be16(d + 32));
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return false;
    if (!sane(pixels, depth) || !sane(mask, 1) || !sane(bits, 1)) return false;
    // The drawing loop looks up the mask at each pixel's position, so a smaller mask would be read
    // past its rows.
    if (mask.width < pixels.width || mask.height < pixels.height) return false;
    std::size_t at = header;
    const UInt8* maskrows = d + at;
    if (data.size() - at < mask.bytes()) return false;
    at += mask.bytes();
    if (data.size() - at < bits.bytes()) return false;
    // The one-bit rows are stepped over; only their length matters here.
    at += bits.bytes();
    // The colour table, then the pixels.
    if (data.size() - at < 8) return false;
    const UInt8* table = d + at;
    // The table stores its count less one, so 0xFFFF becomes 0 entries and is refused.
    int entries = int(SInt16(be16(table + 6))) + 1;
    if (entries < 1 || entries > 256 || (data.size() - at - 8) / 8 < std::size_t(entries)) return false;
    bool byposition = be16(table + 4) & 0x8000;
    std::vector<UInt32> colours(std::size_t(1) << depth, 0);
    for (int i = 0; i < entries; ++i) {
        const UInt8* e = table + 8 + 8 * i;
        std::size_t index = byposition ? std::size_t(i) : std::size_t(be16(e) & 0xFF);
        // The high byte of each 16-bit component is kept: 0xFFFF, 0x8000, 0 becomes 0xFF8000.
        if (index < colours.size())
            colours[index] = ((be16(e + 2) >> 8) << 16) | ((be16(e + 4) >> 8) << 8) | (be16(e + 6) >> 8);
    }
    at += 8 + 8 * std::size_t(entries);
    if (data.size() - at < pixels.bytes()) return false;
    const UInt8* pixelrows = d + at;
    out.width = pixels.width;
    out.height = pixels.height;
    out.pixels.assign(std::size_t(pixels.width) * std::size_t(pixels.height), 0);
    std::vector<UInt32> row(std::size_t(pixels.width));
    for (int y = 0; y < pixels.height; ++y) {
        qd::rowcolours(pixelrows + std::size_t(y) * std::size_t(pixels.rowbytes), depth, pixels.width, colours, row.data());
        for (int x = 0; x < pixels.width; ++x)
            if (bit(maskrows, mask.rowbytes, x, y))
                out.pixels[std::size_t(y) * std::size_t(pixels.width) + std::size_t(x)] = 0xFF000000u | row[std::size_t(x)];
    }
    return true;
}

images::PixelBuffer halved(const images::PixelBuffer& in) {
    images::PixelBuffer out;
    // Odd sizes round up: 5 columns become 3, taken from columns 0, 2 and 4.
    out.width = (in.width + 1) / 2;
    out.height = (in.height + 1) / 2;
    out.pixels.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.pixels[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] = in.at(2 * x, 2 * y);
    return out;
}

} // namespace iconimages
