/*
 * Converts between the byte layouts of several still-image files and 0xAARRGGBB pixels. The
 * readers parse through a Reader whose failure flag sticks, so a group of header fields can be
 * read first and checked once, before allocate is given the size and the pixels are decoded. The
 * writers empty the output, check the view and append fields with putbe or putle in the layout
 * that the matching reader accepts. The 'qtif' pair mostly wraps other formats: it handles the
 * atoms itself and passes the image data to the general codecs. writeoftype chooses a writer from
 * a file type.
 */
#include "platform/stillformats.h"

#include "platform/imagebuffers.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace images {
namespace {

// Each part must already be 0 to 255: nothing is masked, so a larger value would spill into the
// part above it.
constexpr UInt32 argb(UInt32 a, UInt32 r, UInt32 g, UInt32 b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// A bounds-checked reader of big- or little-endian fields.
struct Reader {
    std::span<const UInt8> data;
    size_t pos = 0;
    // Once false it stays false, and later reads return 0 without moving pos. Callers may
    // therefore read several fields and test ok once, but must test it before relying on the
    // values.
    bool ok = true;
    // Callers also set pos directly and can leave it past the end. The subtraction then wraps to a
    // huge number, and the last test is what rejects it.
    bool has(size_t n) const { return ok && data.size() - pos >= n && pos <= data.size(); }
    UInt8 u8() {
        if (!has(1)) return ok = false, 0;
        return data[pos++];
    }
    // Takes 1 to 4 bytes. A field cut short still yields a number, with zeros for the missing
    // bytes: be(2) with only 0x12 left gives 0x1200 and ok false.
    UInt32 be(int bytes) {
        UInt32 v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | u8();
        return v;
    }
    UInt32 le(int bytes) {
        UInt32 v = 0;
        for (int i = 0; i < bytes; ++i) v |= UInt32(u8()) << (8 * i);
        return v;
    }
    // Compares n with what is left instead of adding it to pos, so a huge 64-bit length cannot
    // wrap around and appear to fit.
    void skip(UInt64 n) {
        if (!ok || n > data.size() - pos) {
            ok = false;
            return;
        }
        pos += size_t(n);
    }
};

// PackBits into exactly size bytes; false when the input runs out first.
bool unpack(Reader& r, UInt8* out, size_t size) {
    size_t n = 0;
    while (n < size) {
        // The control byte is signed: 2 copies the next 3 bytes, -3 repeats the next byte 4 times,
        // and -128 does nothing. A run longer than the space left is cut to fit.
        const SInt8 c = SInt8(r.u8());
        if (!r.ok) return false;
        if (c >= 0) {
            const size_t count = std::min(size_t(c) + 1, size - n);
            // Tests and later consumes the whole literal run, even when only part of it fits in
            // out, so the reader ends on the next control byte.
            if (!r.has(size_t(c) + 1)) return false;
            std::memcpy(out + n, r.data.data() + r.pos, count);
            r.pos += size_t(c) + 1;
            n += count;
        } else if (c != -128) {
            const UInt8 v = r.u8();
            if (!r.ok) return false;
            const size_t count = std::min(size_t(1 - c), size - n);
            std::memset(out + n, v, count);
            n += count;
        }
    }
    return true;
}

void putbe(std::vector<UInt8>& out, UInt32 v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(UInt8(v >> (8 * i)));
}
void putle(std::vector<UInt8>& out, UInt32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(UInt8(v >> (8 * i)));
}

} // namespace

// --- Photoshop ------------------------------------------------------------------

OSErr readpsd(std::span<const UInt8> data, PixelBuffer& out) {
    Reader r{data};
    if (r.be(4) != 0x38425053 || r.be(2) != 1) return fail(out, imageDataErr); // "8BPS", version 1
    r.skip(6);
    const UInt32 channels = r.be(2), height = r.be(4), width = r.be(4), depth = r.be(2),
                 mode = r.be(2);
    if (!r.ok || channels < 1 || channels > 56 || depth != 8) return fail(out, imageDataErr);
    // grey 1, RGB 3, CMYK 4
    if (mode != 1 && mode != 3 && mode != 4) return fail(out, imageDataErr);
    const UInt32 colours = mode == 1 ? 1 : mode == 3 ? 3 : 4;
    if (channels < colours) return fail(out, imageDataErr);
    // Each section is a 4-byte length followed by that many bytes. A length running past the end
    // only clears ok, which the test after the compression field catches.
    for (int section = 0; section < 3; ++section) r.skip(r.be(4)); // colour data, resources, layers
    const UInt32 compression = r.be(2);
    if (!r.ok || compression > 1) return fail(out, imageDataErr);
    if (OSErr err = allocate(out, width, height, 0xFF000000u)) return fail(out, err);
    // The first channel beyond the colours is taken as alpha; further channels are ignored. An RGB
    // file with 5 channels has 4 of them decoded.
    const bool alpha = channels > colours;
    const UInt32 used = colours + (alpha ? 1 : 0);
    const size_t w = width, h = height;
    std::vector<UInt8> plane;
    // Holds one channel at a time, a byte for each pixel, because the file stores whole channels
    // one after another.
    try {
        plane.resize(w * h);
    } catch (const std::bad_alloc&) {
        return fail(out, memFullErr);
    }
    size_t rle = r.pos; // the row byte counts come first, then the rows
    // The table has a 2-byte count for each row of all the channels, including those not decoded,
    // so its full length must be passed to reach the first row.
    if (compression == 1) {
        if (!r.has(size_t(channels) * h * 2)) return fail(out, imageDataErr);
        r.pos += size_t(channels) * h * 2;
    }
    for (UInt32 c = 0; c < used; ++c) {
        if (compression == 0) {
            if (!r.has(w * h)) return fail(out, imageDataErr);
            std::memcpy(plane.data(), data.data() + r.pos, w * h);
            r.pos += w * h;
        } else {
            for (size_t y = 0; y < h; ++y) {
                // Counts are ordered by channel, then row. With 100 rows, channel 1 row 5 is entry
                // 105, which lies 210 bytes into the table.
                Reader counts{data, rle + (size_t(c) * h + y) * 2};
                const size_t bytes = counts.be(2);
                // The row's reader ends where its stated length ends, so a damaged run cannot take
                // bytes from the next row.
                Reader row{data.first(std::min(data.size(), r.pos + bytes)), r.pos};
                if (!counts.ok || !unpack(row, plane.data() + y * w, w))
                    return fail(out, imageDataErr);
                // Advances by the stated length, not by what unpack used. This may pass the end of
                // the data; the next row's reader then fails in has.
                r.pos += bytes;
            }
        }
        // Red, green and blue go to shifts 16, 8 and 0, and alpha to 24. The -1 for grey is never
        // used as a shift, as grey and its alpha have branches of their own.
        const int shift = mode == 1 ? -1 : c < colours ? int(16 - 8 * std::min<UInt32>(c, 2)) : 24;
        for (size_t i = 0; i < w * h; ++i) {
            UInt32& p = out.pixels[i];
            const UInt32 v = plane[i];
            if (c == colours) {
                p = (p & 0x00FFFFFF) | (v << 24);
            } else if (mode == 1) {
                p = (p & 0xFF000000) | (v << 16) | (v << 8) | v;
            } else if (mode == 4) {
                // CMYK is stored inverted: 255 is no ink.
                if (c < 3) {
                    p = (p & ~(0xFFu << shift)) | (v << shift);
                } else {
                    // Black comes last of the four inks, when the pixel already holds the other
                    // three, and scales them down: red 200 with black value 128 gives 200 * 128 /
                    // 255 = 100.
                    const UInt32 r8 = ((p >> 16) & 0xFF) * v / 255,
                                 g8 = ((p >> 8) & 0xFF) * v / 255, b8 = (p & 0xFF) * v / 255;
                    p = (p & 0xFF000000) | (r8 << 16) | (g8 << 8) | b8;
                }
            } else {
                p = (p & ~(0xFFu << shift)) | (v << shift);
            }
        }
    }
    return noErr;
}

// Writes the channels as separate planes in the order red, green, blue and, if some pixel is not
// opaque, alpha. The three zero lengths are the empty sections that readpsd skips.
OSErr writepsd(const PixelView& view, std::vector<UInt8>& out) {
    out.clear();
    if (!validview(view)) return paramErr;
    const bool opaque = isopaque(view);
    const UInt32 channels = opaque ? 3 : 4;
    out.insert(out.end(), {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0});
    putbe(out, channels, 2);
    putbe(out, UInt32(view.height), 4);
    putbe(out, UInt32(view.width), 4);
    putbe(out, 8, 2);
    putbe(out, 3, 2);
    putbe(out, 0, 4);
    putbe(out, 0, 4);
    putbe(out, 0, 4);
    putbe(out, 0, 2); // raw
    static const int shifts[4] = {16, 8, 0, 24};
    for (UInt32 c = 0; c < channels; ++c)
        for (SInt32 y = 0; y < view.height; ++y) {
            const UInt32* row = view.row(y);
            for (SInt32 x = 0; x < view.width; ++x) out.push_back(UInt8(row[x] >> shifts[c]));
        }
    return noErr;
}

// --- Targa ------------------------------------------------------------------------

OSErr readtga(std::span<const UInt8> data, PixelBuffer& out) {
    Reader r{data};
    const UInt32 idlength = r.u8(), maptype = r.u8(), type = r.u8();
    const UInt32 mapfirst = r.le(2), maplength = r.le(2), mapbits = r.u8();
    r.skip(4);
    const UInt32 width = r.le(2), height = r.le(2), bits = r.u8(), descriptor = r.u8();
    if (!r.ok || maptype > 1) return fail(out, imageDataErr);
    const UInt32 base = type & 7;
    const bool rle = (type & 8) != 0;
    // Admits types 1, 2 and 3 (colour-mapped, true-colour, grey) and, with bit 3 set for
    // run-length coding, 9, 10 and 11.
    if (base < 1 || base > 3 || (type & ~UInt32(0xB)) != 0) return fail(out, imageDataErr);
    r.skip(idlength);
    // The colour map, in 32-bit pixels.
    std::vector<UInt32> map;
    // Widens 5-bit parts to the full range, so 31 becomes 255 and 16 becomes 131; the top bit of a
    // 16-bit value is ignored. The default case serves 8-bit grey.
    const auto pixelof = [](UInt32 v, UInt32 depth) {
        switch (depth) {
        case 15:
        case 16: {
            const UInt32 r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
            return argb(255, r5 * 255 / 31, g5 * 255 / 31, b5 * 255 / 31);
        }
        case 24:
            return 0xFF000000u | (v & 0xFFFFFF);
        case 32:
            return v;
        default:
            return argb(255, v & 0xFF, v & 0xFF, v & 0xFF);
        }
    };
    // A map is read even when the image is not colour-mapped, because the pixels start after it.
    if (maptype == 1) {
        if (mapbits != 15 && mapbits != 16 && mapbits != 24 && mapbits != 32)
            return fail(out, imageDataErr);
        const int bytes = int((mapbits + 7) / 8);
        if (!r.has(size_t(maplength) * size_t(bytes))) return fail(out, imageDataErr);
        map.resize(maplength);
        for (UInt32 i = 0; i < maplength; ++i) map[i] = pixelof(r.le(bytes), mapbits);
    }
    if (base == 1 && (maptype != 1 || (bits != 8 && bits != 16))) return fail(out, imageDataErr);
    if (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return fail(out, imageDataErr);
    if (base == 3 && bits != 8) return fail(out, imageDataErr);
    if (OSErr err = allocate(out, width, height, 0xFF000000u)) return fail(out, err);
    const int bytes = int((bits + 7) / 8);
    const auto convert = [&](UInt32 v) -> UInt32 {
        if (base == 1) {
            // The map may begin at an index other than 0: with mapfirst 16, pixel value 18 selects
            // entry 2. The signed difference lets values below mapfirst be caught, and an index
            // outside the map becomes opaque black.
            const SInt64 i = SInt64(v) - SInt64(mapfirst);
            return i >= 0 && i < SInt64(map.size()) ? map[size_t(i)] : 0xFF000000u;
        }
        if (base == 3) return pixelof(v, 8);
        if (bits == 32 && (descriptor & 15) == 0) v |= 0xFF000000u; // no alpha bits: opaque
        return pixelof(v, bits);
    };
    const size_t total = size_t(width) * size_t(height);
    size_t n = 0;
    while (n < total) {
        if (rle) {
            const UInt32 head = r.u8();
            // The low seven bits hold the count less one, so 0x83 repeats one pixel 4 times and
            // 0x03 is followed by 4 separate pixels. Packets may cross row ends, and the last is
            // cut at the end of the image.
            const size_t count = std::min<size_t>((head & 0x7F) + 1, total - n);
            if (head & 0x80) {
                const UInt32 p = convert(r.le(bytes));
                if (!r.ok) return fail(out, imageDataErr);
                std::fill_n(out.pixels.begin() + ptrdiff_t(n), count, p);
            } else {
                for (size_t i = 0; i < count; ++i) out.pixels[n + i] = convert(r.le(bytes));
            }
            n += count;
        } else {
            out.pixels[n++] = convert(r.le(bytes));
        }
        // Covers raw pixels and literal packets, which are stored before ok is tested, and stops
        // the loop as soon as the input has run out.
        if (!r.ok) return fail(out, imageDataErr);
    }
    // Rows are stored from the bottom unless the descriptor says otherwise.
    if (!(descriptor & 0x20))
        for (size_t y = 0; y < height / 2; ++y)
            std::swap_ranges(out.pixels.begin() + ptrdiff_t(y * width),
                             out.pixels.begin() + ptrdiff_t((y + 1) * width),
                             out.pixels.begin() + ptrdiff_t((height - 1 - y) * width));
    // Bit 0x10 means that rows are stored right to left. Mirroring is independent of the vertical
    // flip above, so both may apply.
    if (descriptor & 0x10)
        for (size_t y = 0; y < height; ++y)
            std::reverse(out.pixels.begin() + ptrdiff_t(y * width),
                         out.pixels.begin() + ptrdiff_t((y + 1) * width));
    return noErr;
}

// Width and height are limited to 65535 because the header stores them in two bytes each.
OSErr writetga(const PixelView& view, std::vector<UInt8>& out) {
    out.clear();
    if (!validview(view) || view.width > 0xFFFF || view.height > 0xFFFF) return paramErr;
    const bool opaque = isopaque(view);
    out.insert(out.end(), {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    putle(out, UInt32(view.width), 2);
    putle(out, UInt32(view.height), 2);
    // The low four bits of the descriptor count the alpha bits. readtga treats 32-bit pixels as
    // opaque when they are 0, so the 8 in 0x28 is needed to keep the alpha.
    out.push_back(opaque ? 24 : 32);
    out.push_back(opaque ? 0x20 : 0x28); // rows from the top; 8 alpha bits
    for (SInt32 y = 0; y < view.height; ++y) {
        const UInt32* row = view.row(y);
        for (SInt32 x = 0; x < view.width; ++x) putle(out, row[x], opaque ? 3 : 4);
    }
    return noErr;
}

// --- MacPaint ---------------------------------------------------------------------

OSErr readmacpaint(std::span<const UInt8> data, PixelBuffer& out) {
    constexpr size_t rowbytes = 72, rows = 720;
    // A 128-byte file header is recognised by its zero first byte and a name
    // length of 1 to 63 (a document's own header starts with its version 0-3).
    size_t start = 0;
    // The size must exceed both headers together, which also keeps the fixed offsets tested here
    // inside the data.
    if (data.size() > 128 + 512 && data[0] == 0 && data[1] >= 1 && data[1] <= 63 && data[74] == 0 &&
        std::memcmp(data.data() + 65, "PNTG", 4) == 0)
        start = 128;
    if (data.size() < start + 512) return fail(out, imageDataErr);
    Reader r{data, start + 512};
    if (OSErr err = allocate(out, 576, rows, 0xFF000000u)) return fail(out, err);
    UInt8 row[rowbytes];
    for (size_t y = 0; y < rows; ++y) {
        // Each row is unpacked separately from the same reader. If one is cut short, its partial
        // bytes are dropped and white starts at that row; failing on the very first row rejects
        // the file.
        if (!unpack(r, row, rowbytes)) {
            // Documents may end early: the rest stays white.
            if (y == 0) return fail(out, imageDataErr);
            std::fill(out.pixels.begin() + ptrdiff_t(y * 576), out.pixels.end(), 0xFFFFFFFFu);
            return noErr;
        }
        // The highest bit is the leftmost pixel: x = 10 is found in byte 1, shifted right by 5.
        for (size_t x = 0; x < 576; ++x)
            out.pixels[y * 576 + x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFF000000u : 0xFFFFFFFFu;
    }
    return noErr;
}

// --- image files of the movie format ------------------------------------------------------

bool isqtif(std::span<const UInt8> data) {
    return data.size() >= 8 && (std::memcmp(data.data() + 4, "idsc", 4) == 0 ||
                                std::memcmp(data.data() + 4, "idat", 4) == 0);
}

// Walks the atoms in any order, skipping unknown kinds; a repeated kind replaces the earlier one.
// Fewer than 8 bytes left at the end are ignored.
OSErr readqtif(std::span<const UInt8> data, PixelBuffer& out) {
    std::span<const UInt8> description, image;
    Reader r{data};
    while (r.has(8)) {
        const size_t at = r.pos;
        UInt64 size = r.be(4);
        const UInt32 kind = r.be(4);
        size_t header = 8;
        if (size == 1) { // a 64-bit size follows
            size = (UInt64(r.be(4)) << 32) | r.be(4);
            header = 16;
        } else if (size == 0) {
            size = data.size() - at;
        }
        // Sizes include the header, so a smaller one would wrap the body's length and could keep
        // the loop from advancing.
        if (!r.ok || size < header || size > data.size() - at) return fail(out, imageDataErr);
        const std::span<const UInt8> body = data.subspan(at + header, size_t(size) - header);
        if (kind == 0x69647363) description = body; // 'idsc'
        if (kind == 0x69646174) image = body;       // 'idat'
        r.pos = at + size_t(size);
    }
    // With 86 bytes present, the reads at offsets 4, 32 and 82 cannot fail, so d.ok needs no test.
    if (description.size() < 86 || image.empty()) return fail(out, imageDataErr);
    Reader d{description, 4};
    const UInt32 codec = d.be(4);
    d.pos = 32;
    const UInt32 width = d.be(2), height = d.be(2);
    d.pos = 82;
    const UInt32 depth = d.be(2);
    if (codec == 0x72617720) { // 'raw '
        if (depth != 24 && depth != 32) return fail(out, imageDataErr);
        if (OSErr err = allocate(out, width, height, 0xFF000000u)) return fail(out, err);
        const size_t bytes = depth / 8, rowbytes = size_t(width) * bytes;
        // Rows are taken without padding. Data beyond the last row is accepted, but less than
        // height whole rows is not.
        if (image.size() / rowbytes < height) return fail(out, imageDataErr);
        for (size_t y = 0; y < height; ++y)
            for (size_t x = 0; x < width; ++x) {
                // In 32-bit pixels the first byte is passed over and the result is made opaque.
                const UInt8* p = image.data() + y * rowbytes + x * bytes;
                out.pixels[y * width + x] =
                    bytes == 4 ? argb(255, p[1], p[2], p[3]) : argb(255, p[0], p[1], p[2]);
            }
        return noErr;
    }
    // The format is found from the data itself; the description's codec and size play no part
    // here.
    const Format format = sniff(image);
    if (format == Format::unknown) return fail(out, imageUnknownFormatErr);
    return read(image, out);
}

OSErr writeqtif(const PixelView& view, std::vector<UInt8>& out) {
    out.clear();
    if (!validview(view) || view.width > 0x7FFF || view.height > 0x7FFF) return paramErr;
    std::vector<UInt8> png;
    // Encoded before anything is appended, since both atoms record its length; on an error out
    // stays empty.
    if (OSErr err = writepng(view, png)) return err;
    // The atom takes 94 bytes: its 8-byte header and the 86-byte description, whose own length
    // comes first in the body.
    putbe(out, 8 + 86, 4);
    out.insert(out.end(), {'i', 'd', 's', 'c'});
    putbe(out, 86, 4);
    out.insert(out.end(), {'p', 'n', 'g', ' '});
    putbe(out, 0, 4);
    putbe(out, 0, 2);
    putbe(out, 0, 2);     // data reference index
    putbe(out, 0, 2);     // version
    putbe(out, 0, 2);     // revision
    putbe(out, 0, 4);     // vendor
    putbe(out, 0, 4);     // temporal quality
    putbe(out, 0x400, 4); // spatial quality: lossless
    // These must fall at offset 32 of the description, and the depth at 82, where readqtif looks
    // for them; changing the length of a field before them breaks that.
    putbe(out, UInt32(view.width), 2);
    putbe(out, UInt32(view.height), 2);
    // Horizontal and vertical resolution as 16.16 fixed-point numbers: 72 is stored as 0x00480000.
    putbe(out, 72u << 16, 4);
    putbe(out, 72u << 16, 4);
    putbe(out, UInt32(png.size()), 4);
    putbe(out, 1, 2);             // frames
    out.insert(out.end(), 32, 0); // compressor name
    putbe(out, 32, 2);            // depth
    putbe(out, 0xFFFF, 2);        // no colour table
    putbe(out, UInt32(8 + png.size()), 4);
    out.insert(out.end(), {'i', 'd', 'a', 't'});
    out.insert(out.end(), png.begin(), png.end());
    return noErr;
}

// The options matter only to the general formats; the three writers chosen in the switch do not
// receive them.
OSErr writeoftype(const PixelView& image, OSType type, std::vector<UInt8>& out, const WriteOptions& options) {
    switch (type) {
    case FOUR_CHAR_CODE("8BPS"):
        return writepsd(image, out);
    case FOUR_CHAR_CODE("TPIC"):
        return writetga(image, out);
    case FOUR_CHAR_CODE("qtif"):
        return writeqtif(image, out);
    default:
        break;
    }
    const Format format = formatoftype(type);
    return format == Format::unknown ? OSErr(paramErr) : write(image, format, out, options);
}

} // namespace images
