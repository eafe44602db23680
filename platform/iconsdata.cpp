// Icon bytes: family elements, colour icon records, resampling, alignment and
// transforms.
#include "platform/iconsdata.h"

#include "platform/lazylibs.h"
#include "platform/quickdraw/colortable.h"
#include "platform/quickdraw/pattern.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

namespace iconsdata {

namespace {

// Takes an array of exactly five characters, four and the terminator, so a literal tag of any
// other length does not compile.
constexpr OSType fourcc(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }

// Builds the value from single bytes, so it works at any address and on any host byte order. It
// serves stored data ('icns' and resource bytes); records already turned to host order are read
// with host instead.
UInt32 be32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
UInt16 be16(const UInt8* p) { return UInt16(p[0] << 8 | p[1]); }

// Copies rather than casts because the record's fields lie at unaligned offsets, such as the
// 32-bit one at 42. The caller must have checked that sizeof(T) bytes are there.
template <class T> T host(const UInt8* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Pixels hold alpha in the top byte, then red, green and blue. Colour lookups leave alpha to be
// set, so this is ORed in.
constexpr UInt32 opaque = 0xFF000000u;

// The members of a family. Ranks: 1-bit 1, 4-bit 2, 8-bit 3, 32-bit 4,
// compressed 5. Selector bits follow the icon-suite selectors.
constexpr TypeInfo table[] = {
    {fourcc("ICN#"), Kind::mono, 32, 32, 0, 0x1, 1},
    {fourcc("icl4"), Kind::indexed4, 32, 32, fourcc("ICN#"), 0x2, 2},
    {fourcc("icl8"), Kind::indexed8, 32, 32, fourcc("ICN#"), 0x4, 3},
    {fourcc("il32"), Kind::rgb, 32, 32, fourcc("l8mk"), 0x8, 4},
    {fourcc("l8mk"), Kind::mask8, 32, 32, 0, 0x10, 0},
    {fourcc("ics#"), Kind::mono, 16, 16, 0, 0x100, 1},
    {fourcc("ics4"), Kind::indexed4, 16, 16, fourcc("ics#"), 0x200, 2},
    {fourcc("ics8"), Kind::indexed8, 16, 16, fourcc("ics#"), 0x400, 3},
    {fourcc("is32"), Kind::rgb, 16, 16, fourcc("s8mk"), 0x800, 4},
    {fourcc("s8mk"), Kind::mask8, 16, 16, 0, 0x1000, 0},
    {fourcc("icm#"), Kind::mono, 16, 12, 0, 0x10000, 1},
    {fourcc("icm4"), Kind::indexed4, 16, 12, fourcc("icm#"), 0x20000, 2},
    {fourcc("icm8"), Kind::indexed8, 16, 12, fourcc("icm#"), 0x40000, 3},
    {fourcc("ich#"), Kind::mono, 48, 48, 0, 0x1000000, 1},
    {fourcc("ich4"), Kind::indexed4, 48, 48, fourcc("ich#"), 0x2000000, 2},
    {fourcc("ich8"), Kind::indexed8, 48, 48, fourcc("ich#"), 0x4000000, 3},
    {fourcc("ih32"), Kind::rgb, 48, 48, fourcc("h8mk"), 0x8000000, 4},
    {fourcc("h8mk"), Kind::mask8, 48, 48, 0, 0x10000000, 0},
    {fourcc("it32"), Kind::rgb, 128, 128, fourcc("t8mk"), 0x20000000, 4},
    {fourcc("t8mk"), Kind::mask8, 128, 128, 0, 0x40000000, 0},
    {fourcc("ic04"), Kind::argb, 16, 16, 0, 0, 4},
    {fourcc("ic05"), Kind::argb, 32, 32, 0, 0, 4},
    {fourcc("icp4"), Kind::compressed, 16, 16, 0, 0, 5},
    {fourcc("icp5"), Kind::compressed, 32, 32, 0, 0, 5},
    {fourcc("icp6"), Kind::compressed, 64, 64, 0, 0, 5},
    {fourcc("ic07"), Kind::compressed, 128, 128, 0, 0, 5},
    {fourcc("ic08"), Kind::compressed, 256, 256, 0, 0, 5},
    {fourcc("ic09"), Kind::compressed, 512, 512, 0, 0, 5},
    {fourcc("ic10"), Kind::compressed, 1024, 1024, 0, 0, 5},
    {fourcc("ic11"), Kind::compressed, 32, 32, 0, 0, 5},
    {fourcc("ic12"), Kind::compressed, 64, 64, 0, 0, 5},
    {fourcc("ic13"), Kind::compressed, 512, 512, 0, 0, 5},
    {fourcc("ic14"), Kind::compressed, 1024, 1024, 0, 0, 5},
};

// The largest compressed member we decode (pixels a side).
constexpr int largest = 1024;

// The one-bit mask of a '#' member: its second half.
std::span<const UInt8> monomask(const std::vector<Element>& family, const TypeInfo& mono) {
    // For a 32 by 32 member half is 4 * 32 = 128, so 256 bytes are needed and the mask is bytes
    // 128 to 255. A missing or short member answers an empty span. The span views the family's
    // bytes and lasts only as long as they do.
    const Element* e = find(family, mono.type);
    std::size_t half = std::size_t(mono.width / 8) * std::size_t(mono.height);
    if (!e || e->data.size() < 2 * half) return {};
    return e->data.subspan(half, half);
}

// Clears colour and alpha together wherever the mask bit is 0. Bits run from the high end of each
// byte: x = 10 is byte 1, shifted right by 5. The mask must hold rowbytes * height bytes.
void applymonomask(images::PixelBuffer& image, std::span<const UInt8> mask, int rowbytes) {
    // Without a mask the image stays as it is, fully opaque, instead of vanishing.
    if (mask.empty()) return;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (!((mask[std::size_t(y * rowbytes + (x >> 3))] >> (7 - (x & 7))) & 1))
                image.pixels[std::size_t(y * image.width + x)] = 0;
}

// Tests the first four signature bytes only. The length of 8 does not cover the PNG header fields,
// so decode asks for 24 bytes before reading the size.
bool ispng(std::span<const UInt8> d) { return d.size() >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G'; }
// Accepts two forms: a JP2 file, which opens with its signature box, and a bare codestream, which
// opens with FF 4F FF 51. The first byte, 0 or FF, tells them apart later in readjpeg2000.
bool isjp2(std::span<const UInt8> d) {
    static const UInt8 box[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' '};
    return (d.size() >= 12 && std::memcmp(d.data(), box, 8) == 0) ||
           (d.size() >= 4 && d[0] == 0xFF && d[1] == 0x4F && d[2] == 0xFF && d[3] == 0x51);
}

// Reading JPEG 2000 from memory.
struct Source {
    std::span<const UInt8> data;
    // The read position. The three callbacks keep it at or below data.size(), so the unsigned
    // subtraction data.size() - at cannot wrap.
    std::size_t at = 0;
};
OPJ_SIZE_T jread(void* buffer, OPJ_SIZE_T n, void* user) {
    Source* s = static_cast<Source*>(user);
    std::size_t left = s->data.size() - s->at;
    // OpenJPEG takes -1, not 0, as the end of the stream. Before the end a read may come back
    // shorter than asked.
    if (left == 0) return OPJ_SIZE_T(-1);
    n = std::min<std::size_t>(n, left);
    std::memcpy(buffer, s->data.data() + s->at, n);
    s->at += n;
    return n;
}
OPJ_OFF_T jskip(OPJ_OFF_T n, void* user) {
    Source* s = static_cast<Source*>(user);
    if (n < 0) return -1;
    // A skip beyond the data stops at its end, and the distance really moved is answered.
    std::size_t step = std::min<std::size_t>(std::size_t(n), s->data.size() - s->at);
    s->at += step;
    return OPJ_OFF_T(step);
}
OPJ_BOOL jseek(OPJ_OFF_T n, void* user) {
    Source* s = static_cast<Source*>(user);
    // The position is absolute. Exactly the end is allowed; anything beyond is refused and leaves
    // the position where it was.
    if (n < 0 || std::size_t(n) > s->data.size()) return OPJ_FALSE;
    s->at = std::size_t(n);
    return OPJ_TRUE;
}
// Swallows the codec's messages, so damaged icon data shows only as a false result.
void quiet(const char*, void*) {}

} // namespace

// Splits 'icns' data into its members without copying: each Element views the family's bytes,
// which must outlive the list. False means the header is wrong; a family without members still
// answers true with an empty list.
bool elements(std::span<const UInt8> family, std::vector<Element>& out) {
    out.clear();
    if (family.size() < 8 || be32(family.data()) != fourcc("icns")) return false;
    std::size_t total = be32(family.data() + 4);
    // The length in the header rules, not the span's: bytes after it are ignored, and a header
    // that claims more than is there is refused.
    if (total < 8 || total > family.size()) return false;
    std::size_t at = 8;
    // at stays at or below total, so this unsigned difference cannot wrap.
    while (total - at >= 8) {
        OSType type = be32(family.data() + at);
        std::size_t length = be32(family.data() + at + 4);
        // A member's length counts its own 8-byte header: 256 bytes of data are stored as 264. A
        // length below 8 would not move past the header, and one beyond the end would read
        // outside, so either ends the walk; the members found so far are kept.
        if (length < 8 || length > total - at) break;
        out.push_back(Element{type, family.subspan(at + 8, length - 8)});
        at += length;
    }
    return true;
}

// With duplicate types the first member wins. The pointer is into the vector and goes stale when
// that changes.
const Element* find(const std::vector<Element>& elements, OSType type) {
    for (const Element& e : elements)
        if (e.type == type) return &e;
    return nullptr;
}

const TypeInfo* typeinfo(OSType type) {
    for (const TypeInfo& t : table)
        if (t.type == type) return &t;
    return nullptr;
}

std::span<const TypeInfo> types() { return table; }

// Unpacks run-length data into whole planes, one after another: pixel i of plane c lands at c *
// count + i. On false, out holds the part unpacked so far. Bytes left over after the last plane
// are ignored.
bool unpackchannels(std::span<const UInt8> data, int planes, std::size_t count, std::vector<UInt8>& out) {
    out.assign(std::size_t(planes) * count, 0);
    std::size_t at = 0;
    for (int c = 0; c < planes; ++c) {
        UInt8* plane = out.data() + std::size_t(c) * count;
        std::size_t filled = 0;
        // Each plane is filled to exactly count before the next begins, and at carries on through
        // the packed bytes.
        while (filled < count) {
            if (at >= data.size()) return false;
            UInt8 code = data[at++];
            if (code & 0x80) {
                // Codes from 0x80 repeat the next byte: 0x80 gives 128 - 125 = 3 copies, 0xFF
                // gives 130. A run that would cross into the next plane is refused, which also
                // keeps the fill inside out.
                std::size_t run = std::size_t(code) - 125;
                if (at >= data.size() || run > count - filled) return false;
                std::memset(plane + filled, data[at++], run);
                filled += run;
            } else {
                // Codes below 0x80 are followed by plain bytes, one more than the code: 0 copies 1
                // byte, 0x7F copies 128.
                std::size_t run = std::size_t(code) + 1;
                if (run > data.size() - at || run > count - filled) return false;
                std::memcpy(plane + filled, data.data() + at, run);
                at += run;
                filled += run;
            }
        }
    }
    return true;
}

// Judges a member by its size and opening bytes without decoding it. It is therefore cheap, but a
// member that passes can still fail in decode, for instance through damaged runs.
bool plausible(const Element& e) {
    const TypeInfo* t = typeinfo(e.type);
    if (!t) return false;
    std::size_t count = std::size_t(t->width) * std::size_t(t->height), n = e.data.size();
    switch (t->kind) {
    case Kind::none: return false;
    // Image and mask at one bit a pixel each make a quarter byte a pixel: 32 * 32 / 4 = 256 bytes.
    case Kind::mono: return n >= count / 4;
    case Kind::indexed4: return n >= count / 2;
    case Kind::indexed8:
    case Kind::mask8: return n >= count;
    // Packed data has no fixed size, so only emptiness can be told here. An 'it32' member starts
    // with four bytes that decode skips, so it needs more than those.
    case Kind::rgb: return n > (e.type == fourcc("it32") ? 4u : 0u);
    case Kind::argb: return n > 4 && be32(e.data.data()) == fourcc("ARGB");
    case Kind::compressed: return ispng(e.data) || isjp2(e.data);
    }
    return false;
}

// Decodes through OpenJPEG into ARGB pixels. Its objects are released at the bottom, so past the
// creation of the codec a failure must fall through with ok false rather than return early.
bool readjpeg2000(std::span<const UInt8> data, images::PixelBuffer& out) {
    // The library's availability is tested before the first opj_ call.
    if (!isjp2(data) || !vellazy::available(vellazy::library::openjp2)) return false;
    bool file = data[0] == 0;
    opj_codec_t* codec = opj_create_decompress(file ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!codec) return false;
    opj_set_info_handler(codec, quiet, nullptr);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_error_handler(codec, quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // The stream keeps a pointer to this local, so it must live until opj_stream_destroy has run.
    Source source{data, 0};
    opj_stream_t* stream = opj_stream_create(1 << 14, OPJ_TRUE);
    opj_image_t* image = nullptr;
    bool ok = false;
    if (stream && opj_setup_decoder(codec, &parameters)) {
        // No free function is passed, since source is on the stack and not the stream's to
        // release.
        opj_stream_set_user_data(stream, &source, nullptr);
        opj_stream_set_user_data_length(stream, data.size());
        opj_stream_set_read_function(stream, jread);
        opj_stream_set_skip_function(stream, jskip);
        opj_stream_set_seek_function(stream, jseek);
        // The order of these tests matters. The size is judged from the header before opj_decode,
        // so an image over 1024 a side is turned down before its pixels are decoded, and x1 > x0
        // is checked first because the unsigned difference would wrap otherwise.
        if (opj_read_header(stream, codec, &image) && image && image->numcomps >= 1 && image->numcomps <= 4 &&
            image->x1 > image->x0 && image->y1 > image->y0 &&
            image->x1 - image->x0 <= UInt32(largest) && image->y1 - image->y0 <= UInt32(largest) &&
            opj_decode(codec, stream, image) && opj_end_decompress(codec, stream)) {
            int w = int(image->x1 - image->x0), h = int(image->y1 - image->y0);
            UInt32 n = image->numcomps;
            bool sound = n >= 1 && n <= 4;
            for (UInt32 c = 0; sound && c < n; ++c) {
                const opj_image_comp_t& comp = image->comps[c];
                // Each component must have the full image size, because one index i reads all of
                // them below; subsampled components are refused. The limit of 16 bits keeps the
                // shifts and v * 255 in level within an int.
                sound = comp.data && comp.w == UInt32(w) && comp.h == UInt32(h) && comp.prec >= 1 && comp.prec <= 16;
            }
            if (sound) {
                out.width = w;
                out.height = h;
                out.pixels.assign(std::size_t(w) * std::size_t(h), 0);
                // Brings a sample of any accepted precision to 0..255, rounded. With 4 bits top is
                // 15, and 7 becomes (7 * 255 + 7) / 15 = 119.
                auto level = [&](UInt32 c, std::size_t i) {
                    const opj_image_comp_t& comp = image->comps[c];
                    int v = comp.data[i];
                    // Signed samples are centred on zero; at 8 bits adding 128 moves -128..127 to
                    // 0..255.
                    if (comp.sgnd) v += 1 << (comp.prec - 1);
                    int top = (1 << comp.prec) - 1;
                    v = std::clamp(v, 0, top);
                    return UInt32((v * 255 + top / 2) / top);
                };
                for (std::size_t i = 0; i < out.pixels.size(); ++i) {
                    UInt32 r, g, b, a = 255;
                    // One component is grey, two are grey and alpha, three are colour, four are
                    // colour and alpha. Alpha stays 255 where there is none.
                    if (n >= 3) {
                        r = level(0, i), g = level(1, i), b = level(2, i);
                        if (n == 4) a = level(3, i);
                    } else {
                        r = g = b = level(0, i);
                        if (n == 2) a = level(1, i);
                    }
                    out.pixels[i] = a << 24 | r << 16 | g << 8 | b;
                }
                ok = true;
            }
        }
    }
    // The image may exist even when a later step failed, so it is released whatever ok says.
    if (image) opj_image_destroy(image);
    if (stream) opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    return ok;
}

// Turns one-bit rows into pixels. With a mask, clear bits inside it are white and everything
// outside is transparent; with an empty mask, clear bits are themselves transparent and only the
// set bits show, in black.
bool monoimage(std::span<const UInt8> bits, std::span<const UInt8> mask, int w, int h, int rowbytes,
               images::PixelBuffer& out) {
    // A row needs its width rounded up to bytes: 12 pixels take (12 + 7) / 8 = 2. Wider rows are
    // accepted and their padding is ignored.
    if (w <= 0 || h <= 0 || rowbytes < (w + 7) / 8) return false;
    std::size_t need = std::size_t(rowbytes) * std::size_t(h);
    // Image and mask are read with the same rowbytes, so the mask must be as long as the image.
    if (bits.size() < need || (!mask.empty() && mask.size() < need)) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(std::size_t(w) * std::size_t(h), 0);
    auto bit = [&](std::span<const UInt8> rows, int x, int y) {
        return (rows[std::size_t(y * rowbytes + (x >> 3))] >> (7 - (x & 7))) & 1;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            UInt32& p = out.pixels[std::size_t(y * w + x)];
            bool set = bit(bits, x, y);
            if (mask.empty()) p = set ? opaque : 0;
            else if (bit(mask, x, y)) p = set ? opaque : 0xFFFFFFFFu;
        }
    return true;
}

// Makes pixels from one member, joined with its mask from elsewhere in the family. Only the result
// tells whether out is good: damaged 'rgb' runs, for one, fail after out has been given its size.
bool decode(const std::vector<Element>& family, OSType type, images::PixelBuffer& out) {
    const TypeInfo* info = typeinfo(type);
    const Element* e = find(family, type);
    if (!info || !e) return false;
    const int w = info->width, h = info->height;
    const std::size_t count = std::size_t(w) * std::size_t(h);
    std::span<const UInt8> d = e->data;
    switch (info->kind) {
    // An 8-bit mask has no colours of its own; it is used only through the rgb member that names
    // it.
    case Kind::none:
    case Kind::mask8:
        return false;
    case Kind::mono: {
        std::size_t half = std::size_t(w / 8) * std::size_t(h);
        if (d.size() < 2 * half) return false;
        return monoimage(d.first(half), d.subspan(half, half), w, h, w / 8, out);
    }
    case Kind::indexed4:
    case Kind::indexed8: {
        int depth = info->kind == Kind::indexed4 ? 4 : 8;
        // The table's widths give whole bytes here: 32 pixels at 4 bits take 16 bytes a row, 512
        // for the member.
        int rowbytes = w * depth / 8;
        if (d.size() < std::size_t(rowbytes) * std::size_t(h)) return false;
        std::vector<UInt32> colours = qd::standardcolors(depth);
        out.width = w;
        out.height = h;
        out.pixels.assign(count, 0);
        for (int y = 0; y < h; ++y) {
            UInt32* row = out.pixels.data() + std::size_t(y * w);
            qd::rowcolours(d.data() + std::size_t(y * rowbytes), depth, w, colours, row);
            // Alpha must be set before the mask is applied, since the mask only clears pixels.
            // Where the mask member is missing the whole square stays opaque.
            for (int x = 0; x < w; ++x) row[x] |= opaque;
        }
        const TypeInfo* mono = typeinfo(info->mask);
        if (mono) applymonomask(out, monomask(family, *mono), w / 8);
        return true;
    }
    case Kind::rgb: {
        std::span<const UInt8> packed = d;
        if (type == fourcc("it32")) {
            if (packed.size() < 4) return false;
            packed = packed.subspan(4);
        }
        std::vector<UInt8> planes;
        out.width = w;
        out.height = h;
        out.pixels.assign(count, 0);
        // Only a length of exactly four bytes a pixel counts as unpacked. For 32 by 32 that is
        // 4096, while packed data made wholly of 128-byte literal runs comes to 3 * (1024 + 8) =
        // 3096.
        if (packed.size() == 4 * count) {
            // Stored without runs: four bytes a pixel, the first unused.
            for (std::size_t i = 0; i < count; ++i)
                out.pixels[i] = opaque | UInt32(packed[4 * i + 1]) << 16 | UInt32(packed[4 * i + 2]) << 8 | packed[4 * i + 3];
        } else {
            // Three planes come out in the order red, green, blue.
            if (!unpackchannels(packed, 3, count, planes)) return false;
            for (std::size_t i = 0; i < count; ++i)
                out.pixels[i] = opaque | UInt32(planes[i]) << 16 | UInt32(planes[count + i]) << 8 | planes[2 * count + i];
        }
        const Element* mask = find(family, info->mask);
        // A mask of full size replaces the alpha set above, giving soft edges. One that is too
        // short is treated as missing and the one-bit mask is tried.
        if (mask && mask->data.size() >= count) {
            for (std::size_t i = 0; i < count; ++i)
                out.pixels[i] = (out.pixels[i] & 0xFFFFFF) | UInt32(mask->data[i]) << 24;
        } else {
            // No 8-bit mask: the 1-bit mask of the same size, when there is one.
            for (const TypeInfo& t : table)
                if (t.kind == Kind::mono && t.width == w && t.height == h) applymonomask(out, monomask(family, t), w / 8);
        }
        return true;
    }
    case Kind::argb: {
        if (d.size() < 4 || be32(d.data()) != fourcc("ARGB")) return false;
        std::vector<UInt8> planes;
        // Four planes, alpha first. They are unpacked before out is touched, so a failure here
        // leaves out as it was.
        if (!unpackchannels(d.subspan(4), 4, count, planes)) return false;
        out.width = w;
        out.height = h;
        out.pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            out.pixels[i] = UInt32(planes[i]) << 24 | UInt32(planes[count + i]) << 16 | UInt32(planes[2 * count + i]) << 8 |
                            planes[3 * count + i];
        return true;
    }
    case Kind::compressed: {
        images::PixelBuffer image;
        // A PNG header that claims more than we decode is refused before
        // any pixels are made.
        if (ispng(d) && (d.size() < 24 || be32(d.data() + 16) > UInt32(largest) || be32(d.data() + 20) > UInt32(largest)))
            return false;
        // The size is checked again on the decoded image, whatever its format. It need not match
        // the table's entry for the type: the image's own size is what out reports.
        bool ok = ispng(d) ? images::readpng(d, image) == noErr : readjpeg2000(d, image);
        if (!ok || image.width <= 0 || image.height <= 0 || image.width > largest || image.height > largest) return false;
        out = std::move(image);
        return true;
    }
    }
    return false;
}

// The window is the whole scaled image.
images::PixelBuffer resample(const images::PixelBuffer& in, int w, int h) { return resample(in, w, h, 0, 0, w, h); }

// Scales to w by h but computes only the window at (left, top) of width by height, in scaled
// coordinates, so the work depends on the part wanted. Each result pixel averages the box of
// source pixels it covers.
images::PixelBuffer resample(const images::PixelBuffer& in, int w, int h, int left, int top, int width, int height) {
    images::PixelBuffer out;
    left = std::max(left, 0), top = std::max(top, 0);
    width = std::min(width, w - left), height = std::min(height, h - top);
    // An empty window, an empty source or one with fewer pixels than its size claims answers an
    // empty buffer.
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0 || in.width <= 0 || in.height <= 0 ||
        in.pixels.size() < std::size_t(in.width) * std::size_t(in.height))
        return out;
    out.width = width;
    out.height = height;
    out.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    // At the source's own size the pixels are copied unchanged. A width equal to w means left is
    // 0, because width was cut to w - left above; the same holds for top.
    if (w == in.width && h == in.height && width == w && height == h) {
        out.pixels.assign(in.pixels.begin(), in.pixels.begin() + std::ptrdiff_t(out.pixels.size()));
        return out;
    }
    for (int oy = 0; oy < height; ++oy) {
        int y = top + oy;
        // The source rows for this row. From 32 to 16, y = 3 covers rows 6 and 7. From 16 to 32, y
        // = 2 would give an empty range, 1 to 1, so at least one row is taken. The 64-bit product
        // avoids overflow, and y1 stays within in.height.
        int y0 = int(SInt64(y) * in.height / h), y1 = std::max(y0 + 1, int(SInt64(y + 1) * in.height / h));
        for (int ox = 0; ox < width; ++ox) {
            int x = left + ox;
            int x0 = int(SInt64(x) * in.width / w), x1 = std::max(x0 + 1, int(SInt64(x + 1) * in.width / w));
            UInt64 a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    UInt32 p = in.at(sx, sy);
                    UInt32 pa = p >> 24;
                    // Colours are weighted by alpha so that hidden colours of transparent pixels
                    // do not bleed into edges. Opaque red beside a transparent pixel gives alpha
                    // (255 + 1) / 2 = 128 with red still 255.
                    a += pa;
                    r += UInt64((p >> 16) & 0xFF) * pa;
                    g += UInt64((p >> 8) & 0xFF) * pa;
                    b += UInt64(p & 0xFF) * pa;
                    ++n;
                }
            // A wholly transparent box stays 0; the divisions by a below also need a to be
            // non-zero.
            if (!a) continue;
            // Alpha is averaged over all the pixels, whereas the colours are divided by the alpha
            // sum, which undoes their weighting.
            UInt32 oa = UInt32((a + n / 2) / n);
            out.pixels[std::size_t(oy) * std::size_t(width) + std::size_t(ox)] = oa << 24 | UInt32((r + a / 2) / a) << 16 | UInt32((g + a / 2) / a) << 8 |
                                                 UInt32((b + a / 2) / a);
        }
    }
    return out;
}

namespace {

// A rectangle of fw by fh aligned in r.
Rect alignrect(const Rect& r, int fw, int fh, SInt16 align) {
    const int rw = r.right - r.left, rh = r.bottom - r.top;
    // The low two bits place vertically and the next two horizontally: 2 is top or left, 3 is
    // bottom or right, anything else centres. kAlignTopLeft, 10, splits into 2 and 2; kAlignRight,
    // 12, into 0 and 3.
    const int v = align & 3, hz = (align >> 2) & 3;
    const int top = v == 2 ? r.top : v == 3 ? r.bottom - fh : r.top + (rh - fh) / 2;
    const int left = hz == 2 ? r.left : hz == 3 ? r.right - fw : r.left + (rw - fw) / 2;
    return Rect{SInt16(top), SInt16(left), SInt16(top + fh), SInt16(left + fw)};
}

} // namespace

// The largest rectangle of the image's proportions inside r, enlarging a small image too.
Rect fitrect(const Rect& r, int w, int h, SInt16 align) {
    int rw = r.right - r.left, rh = r.bottom - r.top;
    // Nothing to fit answers an empty rectangle at r's top left corner, which also keeps the
    // divisions below from dividing by zero.
    if (rw <= 0 || rh <= 0 || w <= 0 || h <= 0) return Rect{r.top, r.left, r.top, r.left};
    // Keep the proportions: the side that limits decides the scale.
    int fw = rw, fh = rh;
    // Compares the proportions by cross-multiplying, without fractions. For 64 by 32 in a 32 by 32
    // box, 2048 > 1024, so the width limits and the height is 32 * 32 / 64 = 16. At least one
    // pixel is kept for very thin images.
    if (SInt64(w) * rh > SInt64(h) * rw) fh = std::max(1, int(SInt64(h) * rw / w));
    else fw = std::max(1, int(SInt64(w) * rh / h));
    return alignrect(r, fw, fh, align);
}

// Unlike fitrect this does not enlarge: an image that fits keeps its own size. One that is too big
// is shrunk, and sizes of zero or less get fitrect's empty rectangle.
Rect placerect(const Rect& r, int w, int h, SInt16 align) {
    if (w > r.right - r.left || h > r.bottom - r.top || w <= 0 || h <= 0) return fitrect(r, w, h, align);
    return alignrect(r, w, h, align);
}

// Changes the image in place, applying label, then state, then selection, each to the result of
// the one before. Applying it twice therefore compounds the effect.
void transform(images::PixelBuffer& image, SInt16 how) {
    static const UInt32 labels[8] = {0, 0xFF6600, 0xDD0806, 0xF20884, 0x02ABEA, 0x0000D4, 0x006411, 0x562C05};
    // Bits 0 and 1 hold the state, bits 8 to 10 the label, and 0x4000 marks selection. 0x4001 is
    // thus state 1 and selected, and kTransformLabel7, 0x0700, is label 7.
    int state = how & 3, label = (how >> 8) & 7;
    bool selected = how & 0x4000;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            UInt32& p = image.pixels[std::size_t(y * image.width + x)];
            UInt32 a = p >> 24;
            // Transparent pixels are left alone, so no tint or grey appears outside the icon's
            // shape.
            if (!a) continue;
            int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            if (label) {
                UInt32 c = labels[label];
                // The pixel's brightness scales the label colour: white becomes the label colour
                // itself and black stays black.
                int grey = (r * 30 + g * 59 + b * 11) / 100;
                r = int((c >> 16) & 0xFF) * grey / 255, g = int((c >> 8) & 0xFF) * grey / 255, b = int(c & 0xFF) * grey / 255;
            }
            if (state == 2 || (state == 3 && ((x + y) & 1))) {
                // Offline: grey; open: a grey checkerboard over the image.
                int grey = (r * 30 + g * 59 + b * 11) / 100;
                // Offline pulls the grey halfway to 128, so black becomes 64 and white 191. Open
                // sets the pixels where x + y is odd to a fixed grey and leaves the others.
                r = g = b = state == 2 ? (grey + 128) / 2 : 0x60;
            }
            if (selected) r /= 2, g /= 2, b /= 2;
            // Disabled halves the opacity, rounding up: 255 becomes 128, and an alpha of 1 stays
            // visible.
            if (state == 1) a = (a + 1) / 2;
            p = a << 24 | UInt32(r) << 16 | UInt32(g) << 8 | UInt32(b);
        }
}

// Reads the fields of a colour icon record in host byte order and checks the mask and one-bit
// bitmaps against the record's size. The pixel map's bounds and depth are only copied out;
// ciconimage judges those. out is filled even when the later checks fail.
bool ciconparts(std::span<const UInt8> record, CIconParts& out) {
    if (record.size() < ciconheader) return false;
    const UInt8* d = record.data();
    auto rect = [&](std::size_t at) {
        return Rect{host<SInt16>(d + at), host<SInt16>(d + at + 2), host<SInt16>(d + at + 4), host<SInt16>(d + at + 6)};
    };
    // The top two bits of this word are not part of the row length and are dropped.
    out.pixelrowbytes = SInt16(host<UInt16>(d + 4) & 0x3FFF);
    out.pixelbounds = rect(6);
    out.depth = host<SInt16>(d + 32);
    out.table = host<UInt32>(d + 42);
    out.maskrowbytes = host<SInt16>(d + 54);
    out.maskbounds = rect(56);
    out.bitsrowbytes = host<SInt16>(d + 68);
    out.bitsbounds = rect(70);
    out.data = host<UInt32>(d + 78);
    auto sane = [](const Rect& r, int rowbytes, int depth) {
        int w = r.right - r.left, h = r.bottom - r.top;
        if (w < 0 || h < 0 || w > 1024 || h > 1024 || rowbytes < 0) return false;
        // A row must have enough bits for the width: 33 pixels at one bit need 5 bytes, as 4 give
        // only 32. An empty width needs none, so a record without a one-bit image passes.
        return w == 0 || SInt64(rowbytes) * 8 >= SInt64(w) * depth;
    };
    int mh = out.maskbounds.bottom - out.maskbounds.top;
    if (!sane(out.maskbounds, out.maskrowbytes, 1) || !sane(out.bitsbounds, out.bitsrowbytes, 1) || mh <= 0 ||
        out.maskrowbytes == 0)
        return false;
    // The mask rows, then the one-bit rows (as many rows as the mask).
    std::size_t need = ciconheader + std::size_t(out.maskrowbytes + out.bitsrowbytes) * std::size_t(mh);
    return need <= record.size();
}

// Builds the icon from its record, colour table and pixels, with the table in host byte order too.
// Damage to the colour part is not an error: the one-bit image in the record is used in its place,
// and false comes only when that cannot be used either.
bool ciconimage(std::span<const UInt8> record, std::span<const UInt8> table, std::span<const UInt8> pixels,
                images::PixelBuffer& out) {
    CIconParts p;
    if (!ciconparts(record, p)) return false;
    int mw = p.maskbounds.right - p.maskbounds.left, mh = p.maskbounds.bottom - p.maskbounds.top;
    std::span<const UInt8> mask = record.subspan(ciconheader, std::size_t(p.maskrowbytes) * std::size_t(mh));
    int pw = p.pixelbounds.right - p.pixelbounds.left, ph = p.pixelbounds.bottom - p.pixelbounds.top;
    int depth = p.depth;
    // The pixel map may not be larger than the mask, since each of its pixels looks up a mask bit.
    bool colour = pw > 0 && ph > 0 && pw <= mw && ph <= mh && (depth == 1 || depth == 2 || depth == 4 || depth == 8) &&
                  SInt64(p.pixelrowbytes) * 8 >= SInt64(pw) * depth &&
                  pixels.size() >= std::size_t(p.pixelrowbytes) * std::size_t(ph) && table.size() >= 8;
    // One entry for each value a pixel can hold, so no pixel value indexes outside. Values the
    // table does not list stay black.
    std::vector<UInt32> colours(std::size_t(1) << (colour ? depth : 1), 0);
    if (colour) {
        // The table stores its last index, not its count: 15 means 16 entries.
        int entries = int(host<SInt16>(table.data() + 6)) + 1;
        bool byposition = host<UInt16>(table.data() + 4) & 0x8000;
        if (entries < 1 || entries > 256 || (table.size() - 8) / 8 < std::size_t(entries)) {
            colour = false;
        } else {
            for (int i = 0; i < entries; ++i) {
                const UInt8* e = table.data() + 8 + 8 * i;
                // With the flag set an entry's position is its pixel value; otherwise the entry
                // names it. Values beyond the depth's range are skipped, and the high byte of each
                // 16-bit component is kept.
                std::size_t index = byposition ? std::size_t(i) : std::size_t(host<SInt16>(e) & 0xFF);
                if (index < colours.size())
                    colours[index] = UInt32(host<UInt16>(e + 2) >> 8) << 16 | UInt32(host<UInt16>(e + 4) >> 8) << 8 |
                                     UInt32(host<UInt16>(e + 6) >> 8);
            }
        }
    }
    if (!colour) {
        int bw = p.bitsbounds.right - p.bitsbounds.left, bh = p.bitsbounds.bottom - p.bitsbounds.top;
        if (bw <= 0 || bh <= 0 || bh > mh || p.bitsrowbytes == 0) return false;
        std::span<const UInt8> bits = record.subspan(ciconheader + mask.size(), std::size_t(p.bitsrowbytes) * std::size_t(bh));
        // The one-bit image through the mask (rows as wide as the wider of the two).
        if (p.bitsrowbytes != p.maskrowbytes || bw > mw) return false;
        // The mask is cut to the image's length, since it may have more rows. Equal row lengths
        // and bh <= mh ensure that it has at least that many bytes.
        return monoimage(bits, mask.first(bits.size()), bw, bh, p.bitsrowbytes, out);
    }
    out.width = pw;
    out.height = ph;
    out.pixels.assign(std::size_t(pw) * std::size_t(ph), 0);
    std::vector<UInt32> row(static_cast<std::size_t>(pw));
    for (int y = 0; y < ph; ++y) {
        qd::rowcolours(pixels.data() + std::size_t(y) * std::size_t(p.pixelrowbytes), depth, pw, colours, row.data());
        for (int x = 0; x < pw; ++x)
            if ((mask[std::size_t(y * p.maskrowbytes + (x >> 3))] >> (7 - (x & 7))) & 1)
                out.pixels[std::size_t(y * pw + x)] = opaque | row[std::size_t(x)];
    }
    return true;
}

// Splits a stored 'cicn' into the three parts that ciconimage takes: the header with the mask and
// one-bit rows, the colour table, and the pixels. Fields change to host byte order; bitmap and
// pixel bytes are copied as they are. On false the outputs may be partly filled.
bool splitcicn(std::span<const UInt8> resource, std::vector<UInt8>& record, std::vector<UInt8>& table,
               std::vector<UInt8>& pixels) {
    if (resource.size() < ciconheader) return false;
    record.assign(resource.begin(), resource.begin() + ciconheader);
    // The header to host byte order: the pixel map, the two bitmaps and the handle.
    auto swap16 = [&](std::size_t at) {
        UInt16 v = be16(resource.data() + at);
        std::memcpy(record.data() + at, &v, 2);
    };
    auto swap32 = [&](std::size_t at) {
        UInt32 v = be32(resource.data() + at);
        std::memcpy(record.data() + at, &v, 4);
    };
    // Each field is swapped at its own width. Swapping two neighbouring 16-bit fields as one
    // 32-bit value would exchange them on a little-endian host.
    swap32(0), swap16(4);
    for (std::size_t at = 6; at < 14; at += 2) swap16(at);
    swap16(14), swap16(16), swap32(18), swap32(22), swap32(26);
    for (std::size_t at = 30; at < 38; at += 2) swap16(at);
    swap32(38);
    // The table and pixel handles are ours to set.
    std::memset(record.data() + 42, 0, 8);
    // The mask bitmap's header is at 50 and the one-bit bitmap's at 64. In each, a 4-byte address,
    // meaningless in stored data, is cleared, and the row length and four bounds, ten bytes, are
    // swapped.
    for (std::size_t base : {std::size_t(50), std::size_t(64)}) {
        std::memset(record.data() + base, 0, 4);
        for (std::size_t at = base + 4; at < base + 14; at += 2) swap16(at);
    }
    std::memset(record.data() + 78, 0, 4);
    CIconParts p;
    // ciconparts counts the mask and one-bit rows in the record's size, and record holds only the
    // header at this point. The check is therefore made on a copy with the rest of the resource
    // appended, which also fills p.
    if (!ciconparts({record.data(), record.size()}, p)) {
        // Check with the rows present.
        std::vector<UInt8> whole = record;
        whole.insert(whole.end(), resource.begin() + ciconheader, resource.end());
        if (!ciconparts(whole, p)) return false;
    }
    int mh = p.maskbounds.bottom - p.maskbounds.top;
    std::size_t rows = std::size_t(p.maskrowbytes + p.bitsrowbytes) * std::size_t(mh);
    // Each part is measured against what remains before at moves past it, so the unsigned
    // differences further down cannot wrap.
    if (resource.size() - ciconheader < rows) return false;
    record.insert(record.end(), resource.begin() + ciconheader, resource.begin() + ciconheader + std::ptrdiff_t(rows));
    std::size_t at = ciconheader + rows;
    // The colour table, stored big-endian.
    if (resource.size() - at < 8) return false;
    // The signed reading matters: a stored 0xFFFF is -1, giving 0 entries, which is refused.
    int entries = int(SInt16(be16(resource.data() + at + 6))) + 1;
    if (entries < 1 || entries > 256 || (resource.size() - at - 8) / 8 < std::size_t(entries)) return false;
    std::size_t tablesize = 8 + 8 * std::size_t(entries);
    table.assign(tablesize, 0);
    {
        // The first four bytes are one 32-bit value; the rest of the table, the flags, the last
        // index and the entries of four fields each, is all 16-bit.
        UInt32 seed = be32(resource.data() + at);
        std::memcpy(table.data(), &seed, 4);
        for (std::size_t i = 4; i < tablesize; i += 2) {
            UInt16 v = be16(resource.data() + at + i);
            std::memcpy(table.data() + i, &v, 2);
        }
    }
    at += tablesize;
    int ph = p.pixelbounds.bottom - p.pixelbounds.top;
    // A pixel map without height has no pixel bytes. The split still succeeds, and ciconimage then
    // draws the one-bit image.
    std::size_t pixelbytes = ph > 0 ? std::size_t(p.pixelrowbytes) * std::size_t(ph) : 0;
    if (resource.size() - at < pixelbytes) return false;
    pixels.assign(resource.begin() + std::ptrdiff_t(at), resource.begin() + std::ptrdiff_t(at + pixelbytes));
    return true;
}

} // namespace iconsdata
