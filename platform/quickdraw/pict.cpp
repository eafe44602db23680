/*
 * Decodes pictures into calls on a PictSink and encodes drawing back into version 2 pictures.
 * readpict walks the opcodes through one Reader, whose failure flag is sticky, and keeps the state
 * that later opcodes refer back to, such as the last shapes and the pen. Bitmaps and pixel
 * patterns share readmapheader and readrows, which undo the row packing. PictWriter writes its
 * header on construction, takes drawing data after that and is closed by finish; its row layouts
 * have to agree with what readrows expects.
 */
#include "platform/quickdraw/pict.h"
#include "platform/quickdraw/colortable.h"
#include "platform/quickdraw/pattern.h"

#include <algorithm>
#include <cstring>

namespace qd {

// --- PackBits ----------------------------------------------------------------------

std::vector<std::uint8_t> packbits(std::span<const std::uint8_t> row) {
    // The output is a chain of stretches, each led by a count byte: A A A B C becomes FE A for the
    // run and 01 B C for the literal.
    std::vector<std::uint8_t> out;
    std::size_t i = 0, n = row.size();
    while (i < n) {
        // Runs stop at 128, the longest that the count byte can express.
        std::size_t run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 2) {
            // Lengths 2 to 128 give 255 down to 129, so the value 128, which unpackbits ignores,
            // is not produced.
            out.push_back(std::uint8_t(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // A literal stretch up to the next run of three or more.
        std::size_t start = i, len = 0;
        // Pairs stay inside a literal because a run of two takes two bytes anyway. The first byte
        // differs from its neighbour or is the last, so at least one byte is taken and len - 1
        // below cannot wrap.
        while (i < n && len < 128) {
            if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
            ++i;
            ++len;
        }
        out.push_back(std::uint8_t(len - 1));
        out.insert(out.end(), row.begin() + std::ptrdiff_t(start), row.begin() + std::ptrdiff_t(start + len));
    }
    return out;
}

// Unpacks until exactly size bytes are written, advancing pos past the input used. A stretch that
// would overrun either side fails, and out may then be partly filled.
bool unpackbits(std::span<const std::uint8_t> in, std::size_t& pos, std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (pos >= in.size()) return false;
        // Read as signed, 0 to 127 announces flag + 1 literal bytes and -1 to -127 a byte repeated
        // 1 - flag times; -128 produces nothing. FE is -2, so it repeats 3 times.
        int flag = SInt8(in[pos++]);
        if (flag >= 0) {
            std::size_t len = std::size_t(flag) + 1;
            // pos is at most the input size and done at most size, so these subtractions cannot
            // wrap.
            if (len > in.size() - pos || len > size - done) return false;
            std::memcpy(out + done, &in[pos], len);
            pos += len;
            done += len;
        } else if (flag != -128) {
            std::size_t len = std::size_t(1 - flag);
            if (pos >= in.size() || len > size - done) return false;
            std::memset(out + done, in[pos++], len);
            done += len;
        }
    }
    return true;
}

namespace {

// Word-sized PackBits of 16-bit pixel rows.
bool unpackwords(std::span<const std::uint8_t> in, std::size_t& pos, std::uint8_t* out, std::size_t words) {
    // Progress is counted in 16-bit words on the output side, while pos still counts bytes.
    std::size_t done = 0;
    while (done < words) {
        if (pos >= in.size()) return false;
        int flag = SInt8(in[pos++]);
        if (flag >= 0) {
            std::size_t len = std::size_t(flag) + 1;
            // A flag of 2 stands for 3 words, which take 6 input bytes but 3 places of the output.
            if (2 * len > in.size() - pos || len > words - done) return false;
            std::memcpy(out + 2 * done, &in[pos], 2 * len);
            pos += 2 * len;
            done += len;
        } else if (flag != -128) {
            std::size_t len = std::size_t(1 - flag);
            if (2 > in.size() - pos || len > words - done) return false;
            // The word is copied as two bytes, so it keeps the big-endian order that rowcolours
            // reads.
            for (std::size_t k = 0; k < len; ++k) std::memcpy(out + 2 * (done + k), &in[pos], 2);
            pos += 2;
            done += len;
        }
    }
    return true;
}

// Bounds the memory a picture's stated size can claim: at 4 bytes a pixel this is 64 MiB of
// colours.
constexpr long maxpixels = 1L << 24;

// A big-endian cursor over the picture. After the first read past the end ok stays false, later
// reads give zeros or nothing and pos stops moving, so callers can read a series of fields and
// test ok once before using them. Code that moves pos directly has to call need first, to keep pos
// within the data.
class Reader {
public:
    // start must not lie past the end of d, since need subtracts it from the size.
    Reader(std::span<const std::uint8_t> d, std::size_t start) : data(d), pos(start) {}
    std::span<const std::uint8_t> data;
    std::size_t pos;
    bool ok = true;
    bool need(std::size_t n) {
        // Comparing with what is left avoids the overflow that pos + n could have for a huge n.
        if (!ok || n > data.size() - pos) ok = false;
        return ok;
    }
    int u8() { return need(1) ? data[pos++] : 0; }
    int u16() {
        if (!need(2)) return 0;
        int v = (data[pos] << 8) | data[pos + 1];
        pos += 2;
        return v;
    }
    // Going through 16 bits restores the sign: FFFF becomes -1.
    int s16() { return SInt16(UInt16(u16())); }
    std::uint32_t u32() {
        // The halves are read in separate statements because the order of two calls within one
        // expression is not fixed.
        std::uint32_t hi = std::uint32_t(u16());
        return (hi << 16) | std::uint32_t(u16());
    }
    Rect rect() {
        Rect r;
        r.top = SInt16(s16());
        r.left = SInt16(s16());
        r.bottom = SInt16(s16());
        r.right = SInt16(s16());
        return r;
    }
    Point point() {
        Point p;
        // Points are stored vertical coordinate first.
        p.v = SInt16(s16());
        p.h = SInt16(s16());
        return p;
    }
    RGBColor rgb() {
        RGBColor c;
        c.red = UInt16(u16());
        c.green = UInt16(u16());
        c.blue = UInt16(u16());
        return c;
    }
    Pattern pattern() {
        Pattern p{};
        if (need(8)) {
            std::memcpy(p.pat, &data[pos], 8);
            pos += 8;
        }
        return p;
    }
    void skip(std::size_t n) {
        if (need(n)) pos += n;
    }
    // The result is a view into the picture data, valid as long as that data is. An empty view
    // also comes from n = 0, so failure shows in ok and not in the size.
    std::span<const std::uint8_t> take(std::size_t n) {
        if (!need(n)) return {};
        auto s = data.subspan(pos, n);
        pos += n;
        return s;
    }
    bool region(Region& out) {
        if (!need(2)) return false;
        // The size word counts itself, so it is read without moving pos and the whole record goes
        // to decodestored. The smallest record has 10 bytes: the size and a rectangle.
        std::size_t size = std::size_t((data[pos] << 8) | data[pos + 1]);
        if (size < 10 || !need(size)) return ok = false;
        if (!decodestored(data.subspan(pos, size), out)) return ok = false;
        pos += size;
        return true;
    }
};

// The 16 colours of the classic eight-colour fore and back colour values.
RGBColor oldcolor(std::uint32_t v) {
    // Values not listed here come out black.
    switch (v) {
    case 30: return {0xFFFF, 0xFFFF, 0xFFFF};
    case 205: return {0xDD6B, 0x08C2, 0x06A2};
    case 341: return {0x0000, 0x8000, 0x11B0};
    case 409: return {0x0000, 0x0000, 0xD400};
    case 273: return {0x0241, 0xAB54, 0xEAFF};
    case 137: return {0xF2D7, 0x0856, 0x84EC};
    case 69: return {0xFC00, 0xF37D, 0x052F};
    default: return {0, 0, 0};
    }
}


// A stored pixel map's header after its row bytes and bounds (version to
// pmReserved), and its colour table unless it is direct.
struct StoredMap {
    // A plain bitmap has no such header and keeps these defaults, with both tables empty; readrows
    // recognises it by that.
    int depth = 1, packtype = 0, cmpcount = 1;
    std::vector<std::uint32_t> colors;  // 256 entries for indexed maps
    std::vector<RGBColor> table;        // the same, as stored
};

// Leaves rd at the first byte after the header or the colour table. A direct map gets no table, so
// its colors stay empty.
bool readmapheader(Reader& rd, bool direct, StoredMap& m) {
    rd.skip(2);  // version
    m.packtype = rd.u16();
    rd.skip(4 + 4 + 4 + 2);  // packSize, hRes, vRes, pixelType
    m.depth = rd.u16();
    m.cmpcount = rd.u16();
    rd.skip(2 + 4 + 4 + 4);  // cmpSize, planeBytes, pmTable, pmReserved
    if (!direct) {
        rd.skip(4);
        int flags = rd.u16();
        // The stored count is one less than the number of entries, so -1 means an empty table and
        // 255 a full one.
        int count = rd.s16() + 1;
        if (!rd.ok || count < 0 || count > 256) return false;
        // Having 256 entries whatever the count keeps an 8-bit index in range; those not stored
        // are black.
        m.colors.assign(256, 0);
        m.table.assign(256, RGBColor{0, 0, 0});
        for (int i = 0; i < count; ++i) {
            int value = rd.u16();
            const RGBColor rgb = rd.rgb();
            // With the top flag bit set, entries belong to their position and the stored value is
            // ignored. Either way the index is at most 255.
            int at = (flags & 0x8000) ? i : (value & 0xFF);
            m.colors[std::size_t(at)] = rgbof(rgb);
            m.table[std::size_t(at)] = rgb;
        }
    }
    return rd.ok;
}

// The rows of a bits opcode or pixel pattern: rb bytes a row, packed when
// packed is set and the rows are 8 bytes or longer.
bool readrows(Reader& rd, int rb, int width, int height, bool packed, const StoredMap& m, PictBits& b) {
    // The caller has checked the depth and that rb covers the width; the copies and pixel reads
    // below rely on it.
    const int depth = m.depth, packtype = m.packtype, cmpcount = m.cmpcount;
    const std::vector<std::uint32_t>& colors = m.colors;
    b.width = width;
    b.height = height;
    // A one-bit map that came with a colour table is not mono and is turned into colours.
    b.mono = depth == 1 && colors.empty();
    if (b.mono) {
        b.rowbytes = rb;
        b.bits.assign(std::size_t(rb) * std::size_t(height), 0);
    } else {
        b.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    }
    // Room for a stored row or for four 8-bit planes, whichever is larger.
    std::vector<std::uint8_t> row(std::size_t(std::max(rb, width * 4)));
    for (int y = 0; y < height; ++y) {
        // How this row is stored.
        bool rowpacked = packed && rb >= 8;
        std::size_t length = std::size_t(rb);
        // At 32 bits the pack type decides the layout: type 1 and short rows are stored raw, type
        // 2 drops the unused byte and is not packed, and the rest are packed planes. Three planes
        // of 100 pixels unpack to 300 bytes although rb is at least 400.
        if (depth == 32) {
            if (packtype == 1 || rb < 8) rowpacked = false;
            else if (packtype == 2) { rowpacked = false; length = std::size_t(width) * 3; }
            else { length = std::size_t(width) * std::size_t(cmpcount); }
        }
        if (depth == 16 && packtype == 1) rowpacked = false;
        // A row whose stored length (planes times width for packed 32-bit
        // rows of any pack type) exceeds the row buffer is damaged.
        if (length > row.size()) return false;
        if (rowpacked) {
            // The width of the packed count follows from rb and not from the unpacked length, and
            // PictWriter::bits uses the same limit.
            std::size_t count = rb > 250 ? std::size_t(rd.u16()) : std::size_t(rd.u8());
            if (!rd.need(count)) return false;
            std::size_t pos = 0;
            // Cutting the view to count bytes keeps a damaged row from unpacking into the data of
            // the next.
            std::span<const std::uint8_t> chunk = rd.data.subspan(rd.pos, count);
            bool good = depth == 16 && packtype == 3 ? unpackwords(chunk, pos, row.data(), std::size_t(width))
                                                     : unpackbits(chunk, pos, row.data(), length);
            if (!good) return false;
            // The stated count decides where the next row begins, even if unpacking needed fewer
            // bytes.
            rd.pos += count;
        } else {
            auto raw = rd.take(length);
            if (!rd.ok) return false;
            std::memcpy(row.data(), raw.data(), length);
        }
        if (b.mono) {
            std::memcpy(&b.bits[std::size_t(y) * std::size_t(rb)], row.data(), std::size_t(rb));
            continue;
        }
        // Maps of depth 8 keep their raw indexes and table beside the converted colours, so the
        // sink receives both.
        if (depth == 8 && !m.table.empty()) {
            if (b.indexes.empty()) {
                b.indexes.assign(std::size_t(width) * std::size_t(height), 0);
                b.table = m.table;
            }
            std::memcpy(&b.indexes[std::size_t(y) * std::size_t(width)], row.data(), std::size_t(width));
        }
        std::uint32_t* out = &b.pixels[std::size_t(y) * std::size_t(width)];
        if (depth <= 8 && colors.empty()) {
            for (int x = 0; x < width; ++x) {
                int perbyte = 8 / depth, mask = (1 << depth) - 1;
                int index = (row[std::size_t(x / perbyte)] >> (8 - depth * (x % perbyte + 1))) & mask;
                out[x] = index ? 0 : 0xFFFFFF;
            }
        } else if (depth <= 16) {
            rowcolours(row.data(), depth, width, colors, out);
        } else {
            for (int x = 0; x < width; ++x) {
                // Three layouts meet here: three bytes a pixel, four bytes a pixel with the first
                // ignored, and separate planes.
                if (!rowpacked && packtype == 2) {
                    const std::uint8_t* p = &row[std::size_t(3 * x)];
                    out[x] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
                } else if (!rowpacked) {
                    const std::uint8_t* p = &row[std::size_t(4 * x)];
                    out[x] = (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
                } else {
                    // With width 5 and four components, pixel 2 has its red at 1 * 5 + 2 = 7,
                    // green at 12 and blue at 17.
                    int skip = cmpcount == 4 ? 1 : 0;  // alpha plane first
                    std::size_t w = std::size_t(width);
                    out[x] = (std::uint32_t(row[(skip + 0) * w + std::size_t(x)]) << 16) |
                             (std::uint32_t(row[(skip + 1) * w + std::size_t(x)]) << 8) |
                             row[(skip + 2) * w + std::size_t(x)];
                }
            }
        }
    }
    return true;
}

// Reads a whole bits opcode after its number: the map header, the two rectangles, the mode, the
// mask region if there is one, then the rows. Sizes are checked before readrows allocates for
// them. A false result means that rd no longer stands at a known place, so the picture cannot be
// continued.
bool readbits(Reader& rd, int opcode, bool v2, PictBits& b) {
    bool direct = opcode == 0x9A || opcode == 0x9B;
    bool packed = opcode != 0x90 && opcode != 0x91;
    // Odd opcodes carry a mask region.
    b.hasmask = (opcode & 1) != 0;
    if (direct) rd.skip(4);  // base address
    int rowbytes = rd.u16();
    // For the indexed opcodes the top bit of the row bytes tells a pixel map from a plain bitmap,
    // which has no further header.
    bool pixmap = direct || (rowbytes & 0x8000);
    int rb = rowbytes & 0x3FFF;
    b.bounds = rd.rect();
    StoredMap m;
    if (pixmap && !readmapheader(rd, direct, m)) return false;
    b.src = rd.rect();
    b.dst = rd.rect();
    b.mode = rd.s16();
    if (b.hasmask && !rd.region(b.mask)) return false;
    // Failed reads yield zeros, so the flag is tested before sizes are worked out from them.
    if (!rd.ok) return false;
    int width = b.bounds.right - b.bounds.left, height = b.bounds.bottom - b.bounds.top;
    if (width <= 0 || height <= 0 || long(width) * height > maxpixels) return false;
    int depth = m.depth;
    bool goodpixmap = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32;
    // Direct opcodes take 16 or 32 bits and the others at most 8. This also ensures that a map
    // reaching rowcolours with an indexed depth has its table.
    if (!goodpixmap || (direct && depth < 16) || (!direct && depth > 8)) return false;
    // Packed 32-bit rows hold one plane per component: three, or four with alpha.
    if (depth == 32 && (m.packtype == 0 || m.packtype == 4) && (m.cmpcount < 3 || m.cmpcount > 4)) return false;
    // The stated row must hold the whole width; at 32 bits, pack type 2 needs 3 bytes a pixel, so
    // 10 pixels pass with rb 30.
    if (long(rb) * 8 < long(width) * (depth == 32 && m.packtype == 2 ? 24 : depth)) return false;
    if (!readrows(rd, rb, width, height, packed, m, b)) return false;
    if (v2 && (rd.pos & 1)) rd.skip(1);
    return rd.ok;
}

// A pixel pattern opcode's data: the type, the one-bit form, and the pixel
// map, colour table and rows (type 1) or the colour (type 2).
bool readpixpat(Reader& rd, PixelPattern& out) {
    // On success rd stands after the pattern. Type 1 data resembles a bits opcode without the base
    // address, rectangles and mode.
    out = PixelPattern{};
    out.type = rd.u16();
    out.bits = rd.pattern();
    if (!rd.ok) return false;
    if (out.type == 0) return true;
    if (out.type == 2) {
        out.tile = ColorTile{1, 1, {rgbof(rd.rgb())}};
        return rd.ok;
    }
    // The length of an unknown type's data cannot be told, so there is no way to go on after it.
    if (out.type != 1) return false;
    int rb = rd.u16() & 0x3FFF;
    Rect bounds = rd.rect();
    StoredMap m;
    if (!readmapheader(rd, false, m)) return false;
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0 || width > maxtile || height > maxtile) return false;
    if (m.depth != 1 && m.depth != 2 && m.depth != 4 && m.depth != 8) return false;
    if (long(rb) * 8 < long(width) * m.depth) return false;
    PictBits b;
    if (!readrows(rd, rb, width, height, true, m, b)) return false;
    // readmapheader has filled a colour table, so even a depth of 1 is not mono here and the
    // pixels are present.
    out.tile = ColorTile{width, height, std::move(b.pixels)};
    return true;
}

// Data length of the opcodes that are skipped (reserved or not drawn), or
// -1 for those that read their own data.
long skiplength(Reader& rd, int op) {
    // Length words that stand apart from the data are consumed here, so the result counts what
    // still follows. A failed read gives 0 and leaves rd.ok false, which ends readpict's loop.
    if (op >= 0x17 && op <= 0x19) return 0;
    if ((op >= 0x24 && op <= 0x27) || op == 0x2F || (op >= 0x92 && op <= 0x97) || (op >= 0x9C && op <= 0x9F) ||
        (op >= 0xA2 && op <= 0xAF))
        return rd.u16();
    // These mirror the drawn shapes: a rectangle takes 8 bytes, the same-shape forms none, and
    // arcs add two 16-bit angles, making 12 and 4.
    if ((op >= 0x35 && op <= 0x37) || (op >= 0x45 && op <= 0x47) || (op >= 0x55 && op <= 0x57)) return 8;
    if ((op >= 0x3D && op <= 0x3F) || (op >= 0x4D && op <= 0x4F) || (op >= 0x5D && op <= 0x5F) ||
        (op >= 0x7D && op <= 0x7F) || (op >= 0x8D && op <= 0x8F))
        return 0;
    if (op >= 0x65 && op <= 0x67) return 12;
    if (op >= 0x6D && op <= 0x6F) return 4;
    if ((op >= 0x75 && op <= 0x77) || (op >= 0x85 && op <= 0x87)) {
        // The size of a polygon or region includes its own two bytes, so it is looked at without
        // being consumed: a size of 10 then skips the word and 8 bytes more.
        if (!rd.need(2)) return -2;
        return (rd.data[rd.pos] << 8) | rd.data[rd.pos + 1];
    }
    if (op >= 0xB0 && op <= 0xCF) return 0;
    if (op >= 0xD0 && op <= 0xFE) return long(rd.u32());
    // The high byte counts words of data: 0x0200 is followed by 4 bytes.
    if (op >= 0x100 && op <= 0x7FFF) return (op >> 8) * 2;
    if (op >= 0x8000 && op <= 0x80FF) return 0;
    if (op >= 0x8100) return long(rd.u32());
    return -1;
}

} // namespace

// Returns true when the end opcode is reached. The sink is called as opcodes are decoded, so on a
// false result it may already have received part of the picture. Text, comment bytes and similar
// views passed to it point into data or into locals of this function, so a sink that needs them
// later has to copy them.
bool readpict(std::span<const std::uint8_t> data, PictSink& sink, Rect& frame) {
    Reader rd(data, 0);
    // The size word is not used; it holds just 16 bits, too few for larger pictures.
    rd.skip(2);
    frame = rd.rect();
    if (!rd.ok) return false;
    bool v2;
    // Version 1 begins with the bytes 11 01 and has one-byte opcodes; version 2 begins with the
    // words 0011 02FF and has two-byte ones. The first test leaves pos alone unless it matches, so
    // the second starts at the same place.
    if (rd.need(2) && data[rd.pos] == 0x11 && data[rd.pos + 1] == 0x01) {
        v2 = false;
        rd.pos += 2;
    } else if (rd.need(4) && rd.u16() == 0x0011 && rd.u16() == 0x02FF) {
        v2 = true;
    } else {
        return false;
    }
    // The same-shape opcodes draw these again; before a first shape they are zero or empty.
    Rect lastrect{}, lastrrect{}, lastoval{}, lastarc{};
    Region lastrgn;
    std::vector<Point> lastpoly;
    Point ovalsize{0, 0}, textloc{0, 0}, pen{0, 0};
    while (rd.ok) {
        // Version 2 opcodes start at even offsets, so odd-sized data such as a text of 3
        // characters is followed by a pad byte.
        if (v2 && (rd.pos & 1)) rd.skip(1);
        int op = v2 ? rd.u16() : rd.u8();
        if (!rd.ok) return false;
        if (op == 0xFF) return true;
        // The low three bits name the verb in both forms of a shape: 0x31 and 0x39 both give 1.
        PictVerb verb = PictVerb(op & 7);
        switch (op) {
        case 0x00: break;
        case 0x01: {
            Region r;
            if (!rd.region(r)) return false;
            sink.clip(r);
            break;
        }
        case 0x02: sink.backpattern(rd.pattern()); break;
        case 0x03: sink.textfont(rd.s16()); break;
        case 0x04: sink.textface(rd.u8()); break;
        case 0x05: sink.textmode(rd.s16()); break;
        case 0x06: sink.spaceextra(std::int32_t(rd.u32())); break;
        case 0x07: sink.pensize(rd.point()); break;
        case 0x08: sink.penmode(rd.s16()); break;
        case 0x09: sink.penpattern(rd.pattern()); break;
        case 0x0A: sink.fillpattern(rd.pattern()); break;
        // Kept until a round rectangle needs it; those opcodes do not carry their corner size.
        case 0x0B: ovalsize = rd.point(); break;
        case 0x0C: {
            int dh = rd.s16(), dv = rd.s16();
            sink.origin(dh, dv);
            break;
        }
        case 0x0D: sink.textsize(rd.s16()); break;
        case 0x0E: sink.forecolor(oldcolor(rd.u32())); break;
        case 0x0F: sink.backcolor(oldcolor(rd.u32())); break;
        case 0x10: rd.skip(8); break;
        // A repeated version opcode has a one-byte operand in version 1 and a word in version 2.
        case 0x11: rd.skip(v2 ? 2 : 1); break;
        case 0x12: case 0x13: case 0x14: {
            PixelPattern p;
            if (!readpixpat(rd, p)) return false;
            if (op == 0x12) sink.backpixpat(p);
            else if (op == 0x13) sink.penpixpat(p);
            else sink.fillpixpat(p);
            break;
        }
        case 0x15: rd.skip(2); break;
        case 0x16: rd.skip(2); break;
        case 0x1A: sink.forecolor(rd.rgb()); break;
        case 0x1B: sink.backcolor(rd.rgb()); break;
        case 0x1C: break;
        case 0x1D: sink.hilitecolor(rd.rgb()); break;
        case 0x1E: break;
        case 0x1F: sink.opcolor(rd.rgb()); break;
        case 0x20: {
            Point a = rd.point(), b = rd.point();
            sink.line(a, b);
            // The end point is the start of a following 0x21 or 0x23 line, which stores no start
            // of its own.
            pen = b;
            break;
        }
        case 0x21: {
            Point b = rd.point();
            sink.line(pen, b);
            pen = b;
            break;
        }
        case 0x22: {
            Point a = rd.point();
            // Short lines store signed bytes, horizontal first, so an end lies at most 128 to the
            // left or 127 to the right. Point takes the vertical part first.
            int dh = SInt8(rd.u8()), dv = SInt8(rd.u8());
            Point b{SInt16(a.v + dv), SInt16(a.h + dh)};
            sink.line(a, b);
            pen = b;
            break;
        }
        case 0x23: {
            int dh = SInt8(rd.u8()), dv = SInt8(rd.u8());
            Point b{SInt16(pen.v + dv), SInt16(pen.h + dh)};
            sink.line(pen, b);
            pen = b;
            break;
        }
        case 0x28: case 0x29: case 0x2A: case 0x2B: {
            // Offsets are unsigned and count from where the previous text started, not from where
            // it ended. Two texts each moved by 10 after one at h = 100 start at 110 and 120.
            if (op == 0x28) textloc = rd.point();
            else if (op == 0x29) textloc.h = SInt16(textloc.h + rd.u8());
            else if (op == 0x2A) textloc.v = SInt16(textloc.v + rd.u8());
            else {
                textloc.h = SInt16(textloc.h + rd.u8());
                textloc.v = SInt16(textloc.v + rd.u8());
            }
            int count = rd.u8();
            auto text = rd.take(std::size_t(count));
            if (!rd.ok) return false;
            sink.text(textloc, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
            break;
        }
        case 0x2C: {  // font name: length word, font number, name
            std::size_t len = std::size_t(rd.u16());
            auto body = rd.take(len);
            if (!rd.ok) return false;
            // A name longer than its data is passed over without failing, since the outer length
            // has already moved rd past it.
            if (len >= 3 && std::size_t(body[2]) <= len - 3)
                sink.fontname(SInt16(UInt16((body[0] << 8) | body[1])),
                              std::string_view(reinterpret_cast<const char*>(body.data() + 3), body[2]));
            break;
        }
        case 0x2D: rd.skip(std::size_t(rd.u16())); break;
        case 0x2E: rd.skip(std::size_t(rd.u16())); break;
        // The full form stores its rectangle and falls through to the call that the same-shape
        // form makes by itself. Round rectangles, ovals and regions below work likewise.
        case 0x30: case 0x31: case 0x32: case 0x33: case 0x34:
            lastrect = rd.rect();
            [[fallthrough]];
        case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C:
            sink.rect(verb, lastrect);
            break;
        case 0x40: case 0x41: case 0x42: case 0x43: case 0x44:
            lastrrect = rd.rect();
            [[fallthrough]];
        case 0x48: case 0x49: case 0x4A: case 0x4B: case 0x4C:
            sink.rrect(verb, lastrrect, ovalsize);
            break;
        case 0x50: case 0x51: case 0x52: case 0x53: case 0x54:
            lastoval = rd.rect();
            [[fallthrough]];
        case 0x58: case 0x59: case 0x5A: case 0x5B: case 0x5C:
            sink.oval(verb, lastoval);
            break;
        case 0x60: case 0x61: case 0x62: case 0x63: case 0x64:
            lastarc = rd.rect();
            [[fallthrough]];
        case 0x68: case 0x69: case 0x6A: case 0x6B: case 0x6C: {
            // The angles follow in both forms; the same-arc opcodes leave out just the rectangle.
            int start = rd.s16(), angle = rd.s16();
            sink.arc(verb, lastarc, start, angle);
            break;
        }
        case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: {
            int size = rd.u16();
            // The size covers its own word, the bounds and 4 bytes a point: 26 means (26 - 10) / 4
            // = 4 points.
            if (size < 10 || (size - 10) % 4 != 0) return false;
            // The stored bounds are read to step over them and are not used.
            rd.rect();
            lastpoly.clear();
            for (int i = 0; i < (size - 10) / 4 && rd.ok; ++i) lastpoly.push_back(rd.point());
            if (!rd.ok) return false;
            sink.poly(verb, lastpoly);
            break;
        }
        case 0x78: case 0x79: case 0x7A: case 0x7B: case 0x7C:
            sink.poly(verb, lastpoly);
            break;
        case 0x80: case 0x81: case 0x82: case 0x83: case 0x84:
            if (!rd.region(lastrgn)) return false;
            [[fallthrough]];
        case 0x88: case 0x89: case 0x8A: case 0x8B: case 0x8C:
            sink.rgn(verb, lastrgn);
            break;
        case 0x90: case 0x91: case 0x98: case 0x99: case 0x9A: case 0x9B: {
            PictBits b;
            if (!readbits(rd, op, v2, b)) return false;
            sink.bits(b);
            break;
        }
        case 0xA0: sink.comment(rd.s16(), {}); break;
        case 0xA1: {
            int kind = rd.s16();
            int size = rd.u16();
            auto bytes = rd.take(std::size_t(size));
            if (!rd.ok) return false;
            sink.comment(kind, bytes);
            break;
        }
        case 0x0C00: rd.skip(24); break;
        default: {
            long len = skiplength(rd, op);
            // Without a length the next opcode cannot be found, so decoding stops.
            if (len < 0) return false;
            rd.skip(std::size_t(len));
            break;
        }
        }
    }
    // The data ran out before an end opcode.
    return false;
}

// --- writing -------------------------------------------------------------------------

PictWriter::PictWriter(const Rect& frame) {
    // Holds the place of the size, which finish fills in.
    word(0);
    rect(frame);
    word(0x0011);
    word(0x02FF);
    word(0x0C00);
    // From this word to the last there are 24 bytes, the amount readpict skips after 0x0C00.
    word(0xFFFE);  // extended version 2 header
    word(0);
    // Resolutions are 16.16 fixed point numbers, here 72 dots per inch.
    longword(72u << 16);
    longword(72u << 16);
    rect(frame);
    longword(0);
}

void PictWriter::region(const Region& r) {
    std::vector<std::uint8_t> stored = encodestored(r);
    // When encodestored gives nothing, the region's bounding rectangle is stored in its place,
    // which covers more than the shape did.
    if (stored.empty()) stored = encodestored(Region(r.bounds()));
    bytes(stored);
}

// One-bit maps are written with their rows as they are. Colour maps become direct 32-bit pixels in
// three planes, and those too wide for one opcode are handed to bandsof, which calls back here for
// each band it writes.
void PictWriter::bits(const PictBits& b) {
    int width = b.bounds.right - b.bounds.left, height = b.bounds.bottom - b.bounds.top;
    // The reader picks the size of the count from rb by the same limit. A byte is enough below it:
    // at rb 248 the worst packed row has 250 bytes.
    auto rowcount = [&](int rb, const std::vector<std::uint8_t>& packed) {
        if (rb > 250) word(int(packed.size()));
        else byte(int(packed.size()));
    };
    if (b.mono) {
        op(b.hasmask ? 0x99 : 0x98);
        int rb = b.rowbytes;
        // The top bit stays clear, which marks a plain bitmap without a pixel map header.
        word(rb);
        rect(b.bounds);
        rect(b.src);
        rect(b.dst);
        word(b.mode);
        if (b.hasmask) region(b.mask);
        for (int y = 0; y < height; ++y) {
            std::span<const std::uint8_t> row(&b.bits[std::size_t(y) * std::size_t(rb)], std::size_t(rb));
            // Rows under 8 bytes go out unpacked and without a count, as readrows expects.
            if (rb < 8) {
                bytes(row);
                continue;
            }
            std::vector<std::uint8_t> packed = packbits(row);
            rowcount(rb, packed);
            bytes(packed);
        }
        return;
    }
    // The reader keeps 14 bits of the row bytes, so four times the width has to stay below 16384.
    if (width > maxdirectwidth) {
        bandsof(b);
        return;
    }
    op(b.hasmask ? 0x9B : 0x9A);
    // Stands where the base address goes; readbits skips it.
    longword(0xFF);
    // Row bytes are stated for four bytes a pixel although three planes are stored; the component
    // count of 3 below tells the reader the real length.
    int rb = width * 4;
    word(0x8000 | rb);
    rect(b.bounds);
    word(0);        // version
    word(4);        // packType: component planes
    longword(0);    // packSize
    longword(72u << 16);
    longword(72u << 16);
    word(16);       // direct pixels
    word(32);
    word(3);
    word(8);
    longword(0);
    longword(0);
    longword(0);
    rect(b.src);
    rect(b.dst);
    word(b.mode);
    if (b.hasmask) region(b.mask);
    // Reds come first, then greens, then blues: with width 100 the green of pixel 5 is at 105.
    std::vector<std::uint8_t> planes(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = &b.pixels[std::size_t(y) * std::size_t(width)];
        // This happens for a width of 1: the pixel is written raw as four bytes with the first
        // zero.
        if (rb < 8) {
            for (int x = 0; x < width; ++x) longword(row[x] & 0xFFFFFF);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            planes[std::size_t(x)] = std::uint8_t(row[x] >> 16);
            planes[std::size_t(width + x)] = std::uint8_t(row[x] >> 8);
            planes[std::size_t(2 * width + x)] = std::uint8_t(row[x]);
        }
        // The three planes are packed as one stretch, so a run may cross from one into the next;
        // the reader unpacks them together too.
        std::vector<std::uint8_t> packed = packbits(planes);
        rowcount(rb, packed);
        bytes(packed);
    }
}

// Cuts a wide map into columns of at most maxdirectwidth and writes each as a bits opcode of its
// own, with the whole mask and the same mode. Such a band passes the width test in bits, so the
// two functions do not call each other further.
void PictWriter::bandsof(const PictBits& b) {
    const int width = b.bounds.right - b.bounds.left, height = b.bounds.bottom - b.bounds.top;
    const int srcwidth = b.src.right - b.src.left;
    // A band's edge on the destination, mapped as the source rectangle maps
    // onto it, so that neighbouring bands meet.
    auto mapped = [&](int h) {
        if (srcwidth <= 0) return int(b.dst.left);
        // Both neighbours compute a shared edge from the same h and so get the same result, even
        // after rounding: source 0 to 100 onto 10 to 60 puts h = 50 at 10 + 50 * 50 / 100 = 35.
        // The product is taken in 64 bits.
        return int(b.dst.left + std::int64_t(h - b.src.left) * (b.dst.right - b.dst.left) / srcwidth);
    };
    for (int left = 0; left < width; left += maxdirectwidth) {
        const int right = std::min(width, left + maxdirectwidth);
        PictBits band;
        band.mono = false;
        band.bounds = Rect{b.bounds.top, SInt16(b.bounds.left + left), b.bounds.bottom, SInt16(b.bounds.left + right)};
        band.src = qd::sectrect(b.src, band.bounds);
        // Columns outside the source rectangle draw nothing and are left out.
        if (qd::emptyrect(band.src)) continue;
        band.dst = Rect{b.dst.top, SInt16(mapped(band.src.left)), b.dst.bottom, SInt16(mapped(band.src.right))};
        band.mode = b.mode;
        band.hasmask = b.hasmask;
        band.mask = b.mask;
        // The band carries its full column range, because its bounds and not its source rectangle
        // describe the pixels.
        band.pixels.resize(std::size_t(right - left) * std::size_t(height));
        for (int y = 0; y < height; ++y)
            std::copy_n(&b.pixels[std::size_t(y) * std::size_t(width) + std::size_t(left)], right - left,
                        &band.pixels[std::size_t(y) * std::size_t(right - left)]);
        bits(band);
    }
}

void PictWriter::pixpat(const PixelPattern& p) {
    bool tile = p.tile.width > 0 && p.tile.height > 0 &&
                p.tile.pixels.size() == std::size_t(p.tile.width) * std::size_t(p.tile.height);
    // A colour pattern whose tile is empty or does not match its size is written in its one-bit
    // form. The copy has type 0, so the call does not come back here again.
    if (p.type != 0 && !tile) {
        PixelPattern bitsonly;
        bitsonly.bits = p.bits;
        pixpat(bitsonly);
        return;
    }
    word(p.type);
    pattern(p.bits);
    if (p.type == 2) {
        rgb(rgbcolor(p.tile.pixels.empty() ? 0 : p.tile.pixels[0]));
        return;
    }
    if (p.type != 1) return;
    const ColorTile& t = p.tile;
    // The tile's colours, or the standard table's nearest when there are too many.
    ColorLookup lookup;
    std::vector<std::uint8_t> indexes(t.pixels.size());
    // Gathers the distinct colours in order of first use, and the position in that list is the
    // pixel's index.
    for (std::size_t i = 0; i < t.pixels.size() && lookup.count <= 256; ++i) {
        auto end = lookup.colors + std::min(lookup.count, 256);
        auto at = std::find(lookup.colors, end, t.pixels[i]);
        if (at == end) {
            if (lookup.count == 256) {
                // 257 marks too many colours; it ends the search and selects the standard table
                // below.
                lookup.count = 257;
                break;
            }
            lookup.colors[lookup.count++] = t.pixels[i];
        }
        // For a colour just added, at is still the old end, which is the slot it was put in.
        indexes[i] = std::uint8_t(at - lookup.colors);
    }
    if (lookup.count > 256) {
        std::vector<std::uint32_t> standard = standardcolors(8);
        lookup.count = int(standard.size());
        std::copy(standard.begin(), standard.end(), lookup.colors);
        // The inverse table has to be built from the new colours before nearest is asked for them.
        buildinverse(lookup);
        for (std::size_t i = 0; i < t.pixels.size(); ++i) indexes[i] = lookup.nearest(t.pixels[i]);
    }
    // Rows have an even length: a width of 5 gives 6 bytes, and the extra one stays zero.
    int rb = (t.width + 1) & ~1;
    word(0x8000 | rb);
    rect(Rect{0, 0, SInt16(t.height), SInt16(t.width)});
    word(0);  // version
    word(0);  // packType
    longword(0);
    longword(72u << 16);
    longword(72u << 16);
    word(0);  // indexed
    word(8);
    word(1);
    word(8);
    longword(0);
    longword(0);
    longword(0);
    longword(0);  // colour table seed
    // With the flags zero the reader places entries by their stored value, which is i for each.
    word(0);
    word(lookup.count - 1);
    for (int i = 0; i < lookup.count; ++i) {
        word(i);
        rgb(rgbcolor(lookup.colors[i]));
    }
    std::vector<std::uint8_t> row(std::size_t(rb), 0);
    for (int y = 0; y < t.height; ++y) {
        std::copy_n(&indexes[std::size_t(y) * std::size_t(t.width)], t.width, row.begin());
        if (rb < 8) {
            bytes(row);
            continue;
        }
        std::vector<std::uint8_t> packed = packbits(row);
        // One count byte is right for rows of up to 250 bytes; maxtile keeps tiles at 64.
        byte(int(packed.size()));
        bytes(packed);
    }
}

// Closes the picture and hands over its bytes. The buffer is moved out together with the header,
// so the writer cannot be used for another picture afterwards.
std::vector<std::uint8_t> PictWriter::finish() {
    op(0x00FF);
    std::vector<std::uint8_t> out = std::move(out_);
    // The low 16 bits of the total go into the leading word: 70000 bytes are stored as 4464.
    out[0] = std::uint8_t((out.size() >> 8) & 0xFF);
    out[1] = std::uint8_t(out.size() & 0xFF);
    return out;
}

} // namespace qd
