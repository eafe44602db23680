/*
 * Reads and writes PNG, JPEG, GIF, TIFF and BMP images held in memory, converting between file
 * bytes and 32-bit pixels with alpha in the top byte. Reading goes from the leading signature to
 * the matching decoder, which sizes its buffer through one shared allocator before filling it; a
 * failed read leaves that buffer empty. Writing first checks the caller's view, then packs its
 * rows in the order the chosen format wants. BMP is coded here by hand, while the other formats go
 * through libraries whose availability is asked before they are called. The pixel limit is the one
 * piece of state that lasts between calls.
 */
#include "platform/images.h"

#include "platform/imagebuffers.h"
#include "platform/lazylibs.h"

#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

namespace images {
namespace {

// The limit starts at 134,217,728 pixels, which at 4 bytes each is 512 MiB; a 16384 by 8192 image
// just fits. It is a plain variable with no lock, read at each allocation.
SInt64 gmaxpixels = SInt64(1) << 27;
// On a little-endian host a 0xAARRGGBB word lies in memory as B, G, R, A, and on a big-endian one
// as A, R, G, B. The PNG and JPEG code picks the library's byte order by this, so rows can be
// decoded straight into the pixel words.
constexpr bool littleendian = std::endian::native == std::endian::little;

constexpr UInt32 argb(UInt32 a, UInt32 r, UInt32 g, UInt32 b) { return (a << 24) | (r << 16) | (g << 8) | b; }
constexpr UInt8 alphaof(UInt32 p) { return UInt8(p >> 24); }
constexpr UInt8 redof(UInt32 p) { return UInt8(p >> 16); }
constexpr UInt8 greenof(UInt32 p) { return UInt8(p >> 8); }
constexpr UInt8 blueof(UInt32 p) { return UInt8(p); }

// These loads work byte by byte, so neither the host's order nor the alignment of p matters. They
// check no length: the caller must know that 2 or 4 bytes are there.
UInt16 le16(const UInt8* p) { return UInt16(p[0] | (p[1] << 8)); }
UInt32 le32(const UInt8* p) { return UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24); }
// Appends the low 16 bits, low byte first: 0x1234 goes out as 34 12. Higher bits of v are dropped.
void put16(std::vector<UInt8>& o, UInt32 v) {
    o.push_back(UInt8(v));
    o.push_back(UInt8(v >> 8));
}
void put32(std::vector<UInt8>& o, UInt32 v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

} // namespace

// The buffer is emptied first and gets its width and height only once the pixels exist, so a
// failure on any path leaves a 0 by 0 buffer rather than sizes without storage. The side check
// must come before the product: with both sides at most 2^18 the product is at most 2^36 and
// cannot overflow 64 bits.
OSErr allocate(PixelBuffer& b, SInt64 w, SInt64 h, UInt32 fill) {
    b.width = b.height = 0;
    b.pixels.clear();
    if (w <= 0 || h <= 0 || w > maxside || h > maxside) return imageDataErr;
    if (w * h > maxpixels()) return memFullErr;
    try {
        b.pixels.assign(size_t(w * h), fill);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    b.width = SInt32(w);
    b.height = SInt32(h);
    return noErr;
}

// Lets a reader drop a partly filled image and return its error in a single statement, so no
// caller sees half-decoded pixels next to an error.
OSErr fail(PixelBuffer& b, OSErr err) {
    b.width = b.height = 0;
    b.pixels.clear();
    return err;
}

// The width is bounded before it is multiplied, so width * 4 stays at or below 2^20. A view 10
// pixels wide needs rowBytes of at least 40, or 0, which is let through without a length test.
bool validview(const PixelView& v) {
    return v.pixels && v.width > 0 && v.height > 0 && v.width <= maxside && v.height <= maxside &&
           (v.rowBytes == 0 || v.rowBytes >= v.width * 4);
}

// Stops at the first pixel whose alpha is not 255; even 254 counts as not opaque. The PNG, TIFF
// and BMP writers use the answer to leave out the alpha channel, and call this only after
// validview has passed the view.
bool isopaque(const PixelView& v) {
    for (SInt32 y = 0; y < v.height; ++y) {
        const UInt32* row = v.row(y);
        for (SInt32 x = 0; x < v.width; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// A count of zero or less becomes 1, so the limit is never zero or negative. Buffers already
// allocated are not affected.
void setmaxpixels(SInt64 count) { gmaxpixels = std::max<SInt64>(1, count); }
SInt64 maxpixels() { return gmaxpixels; }

// Compares whole signatures, and the size test comes first, so data shorter than a signature,
// empty data included, simply does not match. The two-byte BMP signature is the weakest and is
// tried last. A match says nothing about the rest of the data; that is left to the decoder.
Format sniff(std::span<const UInt8> d) {
    auto starts = [&](std::initializer_list<UInt8> sig) {
        return d.size() >= sig.size() && std::equal(sig.begin(), sig.end(), d.begin());
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return Format::png;
    if (starts({0xFF, 0xD8, 0xFF})) return Format::jpeg;
    if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'})) return Format::gif;
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return Format::tiff;
    if (starts({'B', 'M'})) return Format::bmp;
    return Format::unknown;
}

// Each type given here is also accepted by formatoftype, so a format survives the trip there and
// back. Unknown gives 0.
OSType filetype(Format format) {
    switch (format) {
    case Format::png: return FOUR_CHAR_CODE("PNGf");
    case Format::jpeg: return FOUR_CHAR_CODE("JPEG");
    case Format::gif: return FOUR_CHAR_CODE("GIFf");
    case Format::tiff: return FOUR_CHAR_CODE("TIFF");
    case Format::bmp: return FOUR_CHAR_CODE("BMPf");
    case Format::unknown: break;
    }
    return 0;
}

// Accepts more spellings than filetype produces, such as the codes padded with a space. The
// comparison is exact, so case counts: only the JPEG code is taken in lower case too.
Format formatoftype(OSType type) {
    switch (type) {
    case FOUR_CHAR_CODE("PNGf"):
    case FOUR_CHAR_CODE("PNG "): return Format::png;
    case FOUR_CHAR_CODE("JPEG"):
    case FOUR_CHAR_CODE("jpeg"): return Format::jpeg;
    case FOUR_CHAR_CODE("GIFf"):
    case FOUR_CHAR_CODE("GIF "): return Format::gif;
    case FOUR_CHAR_CODE("TIFF"): return Format::tiff;
    case FOUR_CHAR_CODE("BMPf"):
    case FOUR_CHAR_CODE("BMP "): return Format::bmp;
    default: return Format::unknown;
    }
}

// The format is chosen from the bytes alone, and is reported through the optional pointer before
// decoding, so the caller learns it even when the decoder then fails.
OSErr read(std::span<const UInt8> data, PixelBuffer& out, Format* format) {
    Format f = sniff(data);
    if (format) *format = f;
    switch (f) {
    case Format::png: return readpng(data, out);
    case Format::jpeg: return readjpeg(data, out);
    case Format::gif: return readgif(data, out);
    case Format::tiff: return readtiff(data, out);
    case Format::bmp: return readbmp(data, out);
    case Format::unknown: break;
    }
    return fail(out, imageUnknownFormatErr);
}

// Only the option that belongs to the chosen format is passed on. An unknown format returns before
// any writer runs, so out keeps its old contents then, whereas the writers clear it first.
OSErr write(const PixelView& image, Format format, std::vector<UInt8>& out, const WriteOptions& options) {
    switch (format) {
    case Format::png: return writepng(image, out, options.pnginterlace);
    case Format::jpeg: return writejpeg(image, out, options.jpegquality);
    case Format::gif: return writegif(image, out);
    case Format::tiff: return writetiff(image, out, options.tiffcompression);
    case Format::bmp: return writebmp(image, out);
    case Format::unknown: break;
    }
    return paramErr;
}

// --- PNG ---------------------------------------------------------------------

namespace {
// pos never exceeds the size of data, which keeps the subtraction in pngread from wrapping. The
// struct must outlive the png object, which holds a plain pointer to it.
struct PngSource {
    std::span<const UInt8> data;
    size_t pos = 0;
};
// libpng expects exactly count bytes or an error, so a short source ends the decode. png_error
// does not return: it goes through pngfail back to the setjmp, and the copy below is never reached
// with too few bytes.
void pngread(png_structp png, png_bytep buffer, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > src->data.size() - src->pos) png_error(png, "truncated");
    std::memcpy(buffer, src->data.data() + src->pos, count);
    src->pos += count;
}
void pngwarning(png_structp, png_const_charp) {}
// libpng requires that an error handler not return. The jump lands at the setjmp of the function
// that made the png object, skipping everything in between.
[[noreturn]] void pngfail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
} // namespace

// Sets up transforms that turn every PNG colour type into 4 bytes per pixel, then lets libpng
// write straight into out's pixels. An error in the library jumps back to the setjmp, where the
// library's objects are freed and out is emptied. That includes errors met by png_read_end after
// the last row, so a file cut off behind its pixels is refused too.
OSErr readpng(std::span<const UInt8> data, PixelBuffer& out) {
    if (!vellazy::available(vellazy::library::png16)) return fail(out, imageUnknownFormatErr);
    // Everything that must survive a jump back from the library lives above
    // the setjmp.
    PngSource src{data};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngfail, pngwarning);
    if (!png) return fail(out, memFullErr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    // Volatile because it changes after the setjmp and is read after a jump back; without that its
    // value there would be indeterminate. It holds the error that a jump at that moment should
    // report.
    volatile OSErr status = imageDataErr;
    // A null info goes straight to the cleanup without calling setjmp. The destroy call takes a
    // null pointer for the info that was never made.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return fail(out, status);
    }
    png_set_read_fn(png, &src, pngread);
    // libpng refuses a larger header by itself while reading it, before any row storage is sized.
    png_set_user_limits(png, UInt32(maxside), UInt32(maxside));
    // Only the pixels matter: every chunk that does not shape them is
    // skipped unread, so a damaged length in one costs nothing.
    static const png_byte skipped[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0"
                                      "sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    // The table packs each name as 4 letters and a zero, so dividing its size by 5 gives the
    // number of names; a new entry must keep that shape. tRNS is left out of the list because it
    // carries transparency, which the expand step below needs.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, int(sizeof skipped / 5));
    png_set_chunk_malloc_max(png, 64u << 20);
    png_read_info(png, info);
    const UInt32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    // Everything becomes 8-bit B G R A bytes (A R G B on big-endian hosts).
    png_set_expand(png);
    // Samples of 16 bits are cut to 8, while the expand step raises palettes and small grey depths
    // to 8. Together with the grey-to-RGB step, that leaves 3 or 4 bytes per pixel.
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (littleendian) {
        png_set_bgr(png);
        // The filler is added only where the image has no alpha of its own, and makes those pixels
        // opaque. Its position has to agree with the channel order chosen on the same branch.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(png);
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    // Makes png_read_image run all the passes of an interlaced file over the full set of rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers set below assume exactly w pixels of 4 bytes. If a transform had left
    // anything else, libpng would write rows of another length into the buffer.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row size");
    // The allocator's own error is kept in status for the jump, so memFullErr reaches the caller.
    // Once the buffer is ready, status goes back to imageDataErr for failures while decoding.
    status = allocate(out, w, h);
    if (status != noErr) png_error(png, "too large");
    status = imageDataErr;
    rows.resize(h);
    // Each pointer goes into out.pixels, so no copy follows the decode. The vector must not be
    // resized while libpng holds these pointers.
    for (UInt32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(&out.pixels[size_t(y) * w]);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return noErr;
}

namespace {
// Appends to the caller's vector, whose address was given to png_set_write_fn as the io pointer.
void pngwrite(png_structp png, png_bytep buffer, png_size_t count) {
    auto* out = static_cast<std::vector<UInt8>*>(png_get_io_ptr(png));
    out->insert(out->end(), buffer, buffer + count);
}
void pngflush(png_structp) {}

// Adam7 needs the library's own writer; the simplified one writes no interlacing.
OSErr writeinterlacedpng(const PixelView& view, std::vector<UInt8>& out) {
    const bool opaque = isopaque(view);
    const size_t channels = opaque ? 3 : 4;
    std::vector<UInt8> packed(size_t(view.width) * size_t(view.height) * channels);
    std::vector<png_bytep> rows(size_t(view.height));
    UInt8* d = packed.data();
    for (SInt32 y = 0; y < view.height; ++y) {
        rows[size_t(y)] = d;
        const UInt32* row = view.row(y);
        for (SInt32 x = 0; x < view.width; ++x) {
            *d++ = redof(row[x]);
            *d++ = greenof(row[x]);
            *d++ = blueof(row[x]);
            if (!opaque) *d++ = alphaof(row[x]);
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngfail, pngwarning);
    if (!png) return memFullErr;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return ioErr;
    }
    png_set_write_fn(png, &out, pngwrite, pngflush);
    png_set_IHDR(png, info, png_uint_32(view.width), png_uint_32(view.height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return noErr;
}
} // namespace

// Uses libpng's simplified writer, which needs no setjmp because it reports errors by its return
// value. Opaque images are stored with 3 channels, a quarter less to compress.
OSErr writepng(const PixelView& view, std::vector<UInt8>& out, bool interlace) {
    out.clear();
    if (!validview(view)) return paramErr;
    if (!vellazy::available(vellazy::library::png16)) return imageUnknownFormatErr;
    if (interlace) return writeinterlacedpng(view, out);
    const bool opaque = isopaque(view);
    // Rows packed as the library wants them: BGR(A) on little-endian hosts.
    const size_t channels = opaque ? 3 : 4;
    std::vector<UInt8> packed(size_t(view.width) * size_t(view.height) * channels);
    UInt8* d = packed.data();
    for (SInt32 y = 0; y < view.height; ++y) {
        const UInt32* row = view.row(y);
        for (SInt32 x = 0; x < view.width; ++x) {
            UInt32 p = row[x];
            *d++ = redof(p);
            *d++ = greenof(p);
            *d++ = blueof(p);
            if (!opaque) *d++ = alphaof(p);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(view.width);
    image.height = png_uint_32(view.height);
    // The format must match the loop above: red, green, blue, then alpha only if the image has
    // some pixel that is not opaque.
    image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, with no memory, only finds the size; the second writes. The second may
    // change size, so out is cut to it again afterwards.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, packed.data(), 0, nullptr)) return ioErr;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, packed.data(), 0, nullptr)) {
        out.clear();
        return ioErr;
    }
    out.resize(size);
    return noErr;
}

// --- JPEG --------------------------------------------------------------------

namespace {
// pub must stay the first member: jpegfail gets a pointer to it and casts that back to the whole
// struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
[[noreturn]] void jpegfail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Warnings and traces arrive here. Ignoring them lets libjpeg carry on over damage it can bridge;
// only real errors go through jpegfail.
void jpegquiet(j_common_ptr, int) {}
void jpegsilent(j_common_ptr) {}
// jpeg_std_error fills the whole table, so the three replacements have to come after it.
void jpeginit(JpegError& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegfail;
    err.pub.emit_message = jpegquiet;
    err.pub.output_message = jpegsilent;
}
} // namespace

// Decodes one scanline at a time, straight into out for grey and colour files, or through cmykrow
// for CMYK ones. Errors found here and errors found by libjpeg leave by the same jump, so the
// decompressor is destroyed in one place.
OSErr readjpeg(std::span<const UInt8> data, PixelBuffer& out) {
    if (!vellazy::available(vellazy::library::jpeg)) return fail(out, imageUnknownFormatErr);
    // Everything that must survive a jump back from the library lives here,
    // above the setjmp.
    jpeg_decompress_struct info;
    JpegError err;
    std::vector<UInt8> cmykrow;
    // Set to something other than noErr when this function knows the reason, such as a failed
    // allocation. A jump that finds noErr came from the library and is reported as imageDataErr.
    volatile OSErr status = noErr;
    jpeginit(err);
    info.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return fail(out, status != noErr ? OSErr(status) : OSErr(imageDataErr));
    }
    jpeg_create_decompress(&info);
    if (data.empty()) jpegfail(reinterpret_cast<j_common_ptr>(&info));
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.mem->max_memory_to_use = 512L << 20;
    // libjpeg turns YCCK into CMYK but does not turn CMYK into RGB, so both kinds are asked for as
    // CMYK and converted below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : (littleendian ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    status = allocate(out, info.image_width, info.image_height);
    if (status != noErr) jpegfail(reinterpret_cast<j_common_ptr>(&info));
    jpeg_start_decompress(&info);
    // The buffer was sized from the header's image size, while the scanlines come in the output
    // size. They must agree, or rows would not fit.
    if (SInt64(info.output_width) != out.width || SInt64(info.output_height) != out.height) {
        status = imageDataErr;
        jpegfail(reinterpret_cast<j_common_ptr>(&info));
    }
    if (cmyk) cmykrow.resize(size_t(out.width) * 4);
    while (info.output_scanline < info.output_height) {
        const size_t y = info.output_scanline;
        UInt32* dst = &out.pixels[y * size_t(out.width)];
        JSAMPROW row = cmyk ? cmykrow.data() : reinterpret_cast<JSAMPROW>(dst);
        if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
        if (cmyk) {
            // Files with the Adobe marker store CMYK inverted.
            const bool inverted = info.saw_Adobe_marker;
            for (SInt32 x = 0; x < out.width; ++x) {
                UInt32 c = cmykrow[size_t(x) * 4], m = cmykrow[size_t(x) * 4 + 1], yy = cmykrow[size_t(x) * 4 + 2],
                       k = cmykrow[size_t(x) * 4 + 3];
                if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                // Here the values are light rather than ink: 255 means no ink. Each colour is
                // scaled by black, so c = 200 and k = 128 give a red of 200 * 128 / 255 = 100.
                dst[x] = argb(255, c * k / 255, m * k / 255, yy * k / 255);
            }
        }
    }
    // Reports an error if scanlines are still unread, so leaving the loop early does not pass as
    // success.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return noErr;
}

// JPEG has no alpha: the fourth byte is declared as padding and ignored, so transparent pixels
// come out in whatever colour they hold. The rows are read in place, without a packed copy.
OSErr writejpeg(const PixelView& view, std::vector<UInt8>& out, int quality) {
    out.clear();
    if (!validview(view)) return paramErr;
    if (!vellazy::available(vellazy::library::jpeg)) return imageUnknownFormatErr;
    jpeg_compress_struct info;
    JpegError err;
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeginit(err);
    info.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(memory);
        return ioErr;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = JDIMENSION(view.width);
    info.image_height = JDIMENSION(view.height);
    info.input_components = 4;
    info.in_color_space = littleendian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&info);
    // Quality is held to 1 to 100: 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library's row type is not const, though it only reads these bytes; the cast avoids
        // copying the row.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<UInt32*>(view.row(SInt32(info.next_scanline))));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // memory and size describe the full stream only after jpeg_finish_compress. The library
    // allocated that buffer with malloc, so it is copied out and then released with free.
    out.assign(memory, memory + size);
    jpeg_destroy_compress(&info);
    std::free(memory);
    return noErr;
}

// --- GIF ---------------------------------------------------------------------

namespace {
struct GifSource {
    std::span<const UInt8> data;
    size_t pos = 0;
};
// Gives fewer bytes than asked at the end of the data, which giflib takes as a read error. A
// negative count is treated as zero.
int gifread(GifFileType* gif, GifByteType* buffer, int count) {
    auto* src = static_cast<GifSource*>(gif->UserData);
    size_t n = std::min(size_t(std::max(count, 0)), src->data.size() - src->pos);
    // An empty image has no bytes at all: nothing to copy, and no address to copy from.
    if (n) std::memcpy(buffer, src->data.data() + src->pos, n);
    src->pos += n;
    return int(n);
}
int gifwrite(GifFileType* gif, const GifByteType* buffer, int count) {
    auto* dst = static_cast<std::vector<UInt8>*>(gif->UserData);
    dst->insert(dst->end(), buffer, buffer + count);
    return count;
}
// Closes the decoder on every return from readgif, which has many. It must be declared after the
// GifSource, so that it is destroyed first, while the source still exists.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int err = 0;
        if (gif) DGifCloseFile(gif, &err);
    }
};
} // namespace

// Walks the records until the first image, decodes that frame and returns; later frames are not
// read. Extensions before it are read through to their last block, since the next record starts
// only there.
OSErr readgif(std::span<const UInt8> data, PixelBuffer& out) {
    if (!vellazy::available(vellazy::library::gif)) return fail(out, imageUnknownFormatErr);
    GifSource src{data};
    int err = 0;
    GifFileType* gif = DGifOpen(&src, gifread, &err);
    if (!gif) return fail(out, imageDataErr);
    GifCloser closer{gif};
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return fail(out, imageDataErr);
        if (type == TERMINATE_RECORD_TYPE) return fail(out, imageDataErr);  // no image at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return fail(out, imageDataErr);
            // ext[0] is the length of the block, so it is checked before the flags in ext[1] and
            // the colour index in ext[4] are used. The low flag bit says that the index is valid.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return fail(out, imageDataErr);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return fail(out, imageDataErr);
        const GifImageDesc& desc = gif->Image;
        const SInt64 left = desc.Left, top = desc.Top, w = desc.Width, h = desc.Height;
        if (w <= 0 || h <= 0) return fail(out, imageDataErr);
        // The canvas is the logical screen, grown when the frame lies beyond it.
        SInt64 cw = std::max<SInt64>(gif->SWidth, left + w), ch = std::max<SInt64>(gif->SHeight, top + h);
        if (OSErr e = allocate(out, cw, ch); e != noErr) return e;
        // A frame's own palette takes the place of the global one. A file may have neither, and
        // then no pixel could be given a colour.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || !map->Colors) return fail(out, imageDataErr);
        std::vector<GifPixelType> line(static_cast<size_t>(w));
        // Interlaced rows are stored in four passes. For a height of 10 they come as 0, 8, then 4,
        // then 2, 6, then 1, 3, 5, 7, 9, so each row is written once.
        static constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const SInt64 first = desc.Interlace ? starts[pass] : 0, step = desc.Interlace ? steps[pass] : 1;
            for (SInt64 y = first; y < h; y += step) {
                if (DGifGetLine(gif, line.data(), int(w)) == GIF_ERROR) return fail(out, imageDataErr);
                UInt32* dst = &out.pixels[size_t(top + y) * size_t(cw) + size_t(left)];
                for (SInt64 x = 0; x < w; ++x) {
                    int index = line[size_t(x)];
                    // Transparent pixels, and indexes past the palette, keep the zero that
                    // allocate put there.
                    if (index == transparent || index >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[index];
                    dst[x] = argb(255, c.Red, c.Green, c.Blue);
                }
            }
        }
        return noErr;
    }
}

// Takes two passes over the image: one to collect its colours and settle the palette, one to write
// each pixel's index. GIF stores its sizes in 16 bits, hence the limit of 65535 on each side.
OSErr writegif(const PixelView& view, std::vector<UInt8>& out) {
    out.clear();
    if (!validview(view) || view.width > 65535 || view.height > 65535) return paramErr;
    if (!vellazy::available(vellazy::library::gif)) return imageUnknownFormatErr;
    // An exact palette when the colours fit, else a fixed 6 x 7 x 6 cube.
    std::unordered_map<UInt32, int> exact;
    bool hastransparent = false, fits = true;
    for (SInt32 y = 0; y < view.height && fits; ++y) {
        const UInt32* row = view.row(y);
        for (SInt32 x = 0; x < view.width; ++x) {
            if (alphaof(row[x]) < 128) {
                hastransparent = true;
                continue;
            }
            UInt32 rgb = row[x] & 0xFFFFFF;
            if (exact.count(rgb)) continue;
            if (exact.size() >= 256) {
                fits = false;
                break;
            }
            // Colours are numbered in the order they first appear, and that number is also the
            // palette index used when the rows are written.
            exact.emplace(rgb, int(exact.size()));
        }
    }
    // 256 colours and a transparent entry would make 257, one more than a GIF palette holds. The
    // cube has 252 entries and leaves room for it.
    if (fits && hastransparent && exact.size() >= 256) fits = false;
    std::vector<GifColorType> colours;
    // Rounds each channel to its nearest step and combines them in the order of the loops that
    // build the cube below; the two must change together. Red 255, green 128, blue 0 give steps 5,
    // 3, 0 and index (5 * 7 + 3) * 6 = 228, whose entry is (255, 127, 0).
    auto cubeindex = [](UInt32 p) {
        int r = (redof(p) * 5 + 127) / 255, g = (greenof(p) * 6 + 127) / 255, b = (blueof(p) * 5 + 127) / 255;
        return (r * 7 + g) * 6 + b;
    };
    if (fits) {
        colours.resize(exact.size());
        for (auto [rgb, i] : exact) colours[size_t(i)] = {redof(rgb), greenof(rgb), blueof(rgb)};
    } else {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 7; ++g)
                for (int b = 0; b < 6; ++b)
                    colours.push_back({UInt8(r * 255 / 5), UInt8(g * 255 / 6), UInt8(b * 255 / 5)});
    }
    const int transparentindex = hastransparent ? int(colours.size()) : -1;
    if (hastransparent) colours.push_back({0, 0, 0});
    // A GIF colour table has a power of two of entries, at least 2, so 5 colours are padded with
    // black to 8. The padding entries are not used by any pixel.
    int mapsize = 2, bits = 1;
    while (mapsize < int(colours.size())) mapsize *= 2, ++bits;
    colours.resize(size_t(mapsize), GifColorType{0, 0, 0});

    ColorMapObject* map = GifMakeMapObject(mapsize, colours.data());
    if (!map) return memFullErr;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, gifwrite, &err);
    if (!gif) {
        GifFreeMapObject(map);
        return memFullErr;
    }
    // Asks for the 89a version, which the graphic control extension below belongs to.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, view.width, view.height, 8, 0, map) != GIF_ERROR;
    if (ok && hastransparent) {
        GifByteType control[4] = {1, 0, 0, GifByteType(transparentindex)};
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, view.width, view.height, false, nullptr) != GIF_ERROR;
    std::vector<GifPixelType> line(size_t(view.width));
    for (SInt32 y = 0; ok && y < view.height; ++y) {
        const UInt32* row = view.row(y);
        for (SInt32 x = 0; x < view.width; ++x) {
            UInt32 p = row[x];
            line[size_t(x)] = GifPixelType(alphaof(p) < 128 ? transparentindex
                                           : fits           ? exact[p & 0xFFFFFF]
                                                            : cubeindex(p));
        }
        ok = EGifPutLine(gif, line.data(), view.width) != GIF_ERROR;
    }
    // Runs even when a step before it failed, since it also frees the encoder. It writes the
    // trailer, so out is complete only after it.
    if (EGifCloseFile(gif, &err) == GIF_ERROR) ok = false;
    GifFreeMapObject(map);
    if (!ok) {
        out.clear();
        return ioErr;
    }
    return noErr;
}

// --- TIFF --------------------------------------------------------------------

namespace {
// A TIFF stream over bytes in memory: read from a span, or written into a vector.
struct TiffStream {
    // With out set, the stream works on that vector and in is ignored; otherwise it reads in.
    // bytes() must be asked afresh for each use, as a write can move the vector's storage.
    std::span<const UInt8> in;
    std::vector<UInt8>* out = nullptr;
    UInt64 pos = 0;
    UInt64 size() const { return out ? out->size() : in.size(); }
    const UInt8* bytes() const { return out ? out->data() : in.data(); }
};
// A position at or past the end reads nothing, so a seek to a wild offset taken from the file
// causes no access outside the bytes. A read that crosses the end is cut short.
tmsize_t tiffread(thandle_t h, void* buffer, tmsize_t count) {
    auto* s = static_cast<TiffStream*>(h);
    if (count <= 0 || s->pos >= s->size()) return 0;
    UInt64 n = std::min<UInt64>(UInt64(count), s->size() - s->pos);
    std::memcpy(buffer, s->bytes() + s->pos, size_t(n));
    s->pos += n;
    return tmsize_t(n);
}
// Writes at the current position, not always at the end, because libtiff goes back to fill in
// offsets. Growing past the old end fills any gap with zeros. A stream without an output vector
// refuses the write.
tmsize_t tiffwrite(thandle_t h, void* buffer, tmsize_t count) {
    auto* s = static_cast<TiffStream*>(h);
    if (!s->out || count < 0) return -1;
    if (s->pos + UInt64(count) > s->out->size()) s->out->resize(size_t(s->pos + UInt64(count)));
    std::memcpy(s->out->data() + s->pos, buffer, size_t(count));
    s->pos += UInt64(count);
    return count;
}
// The sum is unsigned, so a negative offset passed as a large value wraps to the right place:
// position 100 with an offset of -4 gives 96. The position is not held to the size; tiffread
// checks it when it is used.
toff_t tiffseek(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<TiffStream*>(h);
    UInt64 base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size() : 0;
    s->pos = base + offset;
    return s->pos;
}
int tiffclose(thandle_t) { return 0; }
toff_t tiffsize(thandle_t h) { return static_cast<TiffStream*>(h)->size(); }
// Answering 0 says that mapping is not possible, so the library uses the read function instead.
int tiffmap(thandle_t, void**, toff_t*) { return 0; }
void tiffunmap(thandle_t, void*, toff_t) {}
// Answering 1 marks the message as handled, which keeps libtiff from passing it to its global
// handler.
int tiffquiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The stream is held by pointer and must outlive the TIFF object. No single allocation by the
// library may pass 256 MiB. The options can be freed as soon as the file is open, and are freed
// whether or not opening worked.
TIFF* tiffopen(TiffStream& stream, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffquiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffquiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(256) << 20);
    TIFF* tif = TIFFClientOpenExt("memory", mode, &stream, tiffread, tiffwrite, tiffseek, tiffclose, tiffsize,
                                  tiffmap, tiffunmap, options);
    TIFFOpenOptionsFree(options);
    return tif;
}
} // namespace

// Leaves strips, tiles, colour models and orientation to libtiff's RGBA interface, which fills out
// with the top row first. The pixels are then reordered in place. The TIFF object is closed before
// the error is looked at, so every path after opening releases it.
OSErr readtiff(std::span<const UInt8> data, PixelBuffer& out) {
    if (!vellazy::available(vellazy::library::tiff)) return fail(out, imageUnknownFormatErr);
    TiffStream stream{data};
    TIFF* tif = tiffopen(stream, "rm");
    if (!tif) return fail(out, imageDataErr);
    UInt32 w = 0, h = 0;
    OSErr err = imageDataErr;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
        err = allocate(out, w, h);
    if (err == noErr) {
        char message[1024];
        if (!TIFFRGBAImageOK(tif, message) ||
            !TIFFReadRGBAImageOriented(tif, w, h, out.pixels.data(), ORIENTATION_TOPLEFT, 0))
            err = imageDataErr;
    }
    TIFFClose(tif);
    if (err != noErr) return fail(out, err);
    // The library gives A B G R packed with red lowest, alpha premultiplied.
    for (UInt32& p : out.pixels) {
        UInt32 a = TIFFGetA(p), r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
        // Turns premultiplied colour back to straight: alpha 128 with a stored red of 64 gives (64
        // * 255 + 64) / 128 = 128. Alpha 0 would divide by zero and 255 changes nothing, so both
        // are passed over. The minimum catches a colour larger than its alpha, which would exceed
        // 8 bits.
        if (a != 0 && a != 255) {
            r = std::min<UInt32>(255, (r * 255 + a / 2) / a);
            g = std::min<UInt32>(255, (g * 255 + a / 2) / a);
            b = std::min<UInt32>(255, (b * 255 + a / 2) / a);
        }
        p = argb(a, r, g, b);
    }
    return noErr;
}

OSErr writetiff(const PixelView& view, std::vector<UInt8>& out, TiffCompression compression) {
    out.clear();
    if (!validview(view)) return paramErr;
    if (!vellazy::available(vellazy::library::tiff)) return imageUnknownFormatErr;
    TiffStream stream;
    stream.out = &out;
    TIFF* tif = tiffopen(stream, "w");
    if (!tif) return ioErr;
    const bool opaque = isopaque(view);
    const UInt16 channels = opaque ? 3 : 4;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, UInt32(view.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, UInt32(view.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION,
                 compression == TiffCompression::packbits ? COMPRESSION_PACKBITS
                 : compression == TiffCompression::none   ? COMPRESSION_NONE
                                                          : COMPRESSION_LZW);
    if (!opaque) {
        // Declares the fourth sample as straight alpha, which is how the view's pixels are
        // written; otherwise a reader could take them for premultiplied.
        UInt16 extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // The default strip size is worked out from the width, samples and depth, so those tags have
    // to be set before it.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<UInt8> row(size_t(view.width) * channels);
    bool ok = true;
    for (SInt32 y = 0; ok && y < view.height; ++y) {
        const UInt32* src = view.row(y);
        UInt8* d = row.data();
        for (SInt32 x = 0; x < view.width; ++x) {
            *d++ = redof(src[x]);
            *d++ = greenof(src[x]);
            *d++ = blueof(src[x]);
            if (!opaque) *d++ = alphaof(src[x]);
        }
        ok = TIFFWriteScanline(tif, row.data(), UInt32(y), 0) == 1;
    }
    // Closing writes out what is still buffered and the directory, so out is not a whole file
    // before this. It also has to come before out is cleared, as the stream still writes into that
    // vector.
    TIFFClose(tif);
    if (!ok) {
        out.clear();
        return ioErr;
    }
    return noErr;
}

// --- BMP ---------------------------------------------------------------------

namespace {
// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    UInt32 mask = 0;
    int shift = 0;
    UInt32 max = 0;
    // 0x7C00 gives a shift of 10 and a max of 31. A mask with a gap, such as 0xF0F0, keeps only
    // its lowest run: shift 4, max 15. The full 32-bit mask is handled apart because shifting a
    // 32-bit 1 by 32 is undefined.
    explicit Channel(UInt32 m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        max = (m >> shift);
        // Only the low contiguous bits of the mask count.
        max = (max == 0xFFFFFFFFu) ? max : ((UInt32(1) << std::countr_one(max)) - 1);
    }
    // Scales with rounding: for a max of 31, a value of 16 gives (16 * 255 + 15) / 31 = 132. The
    // product is taken in 64 bits because a wide mask would overflow 32. An absent channel gives
    // 0.
    UInt32 get(UInt32 p) const {
        if (!mask || !max) return 0;
        UInt32 v = (p >> shift) & max;
        return UInt32((UInt64(v) * 255 + max / 2) / max);
    }
};
} // namespace

// Checks the headers, then settles channel masks or a palette, then allocates, then decodes either
// run-length data or plain rows. Offsets from the file are compared with the size before they are
// used.
OSErr readbmp(std::span<const UInt8> data, PixelBuffer& out) {
    const UInt8* d = data.data();
    const size_t size = data.size();
    // 26 bytes are the file header of 14 and the oldest header of 12, so every field of that
    // variant can be read after this test. The longer header is tested again below.
    if (size < 26 || d[0] != 'B' || d[1] != 'M') return fail(out, imageDataErr);
    const UInt32 pixeloffset = le32(d + 10);
    const UInt32 dibsize = le32(d + 14);
    SInt64 w, h;
    UInt32 bpp, compression = 0, colorsused = 0;
    const bool core = dibsize == 12;
    if (core) {
        w = le16(d + 18);
        h = le16(d + 20);
        bpp = le16(d + 24);
    } else {
        if (dibsize < 40 || size < 14 + 40) return fail(out, imageDataErr);
        w = SInt32(le32(d + 18));
        h = SInt32(le32(d + 22));
        bpp = le16(d + 28);
        compression = le32(d + 30);
        colorsused = le32(d + 46);
    }
    const bool topdown = h < 0;
    // A negative height marks rows stored from the top. It is negated in 64 bits, where even the
    // lowest 32-bit value has a positive counterpart.
    if (topdown) h = -h;
    enum { rgb = 0, rle8 = 1, rle4 = 2, bitfields = 3, alphabitfields = 6 };

    // Bit fields follow a 40-byte header; larger headers hold them inside.
    Channel red, green, blue, alpha;
    size_t palettestart = 14 + size_t(dibsize);
    if (compression == bitfields || compression == alphabitfields) {
        if (bpp != 16 && bpp != 32) return fail(out, imageDataErr);
        // The masks are at offset 54 in both layouts: just after a 40-byte header, or at the same
        // place inside a longer one. A header of 56 bytes or more also has room for the alpha
        // mask.
        size_t masks = 14 + 40;
        size_t count = compression == alphabitfields ? 4 : 3;
        if (dibsize == 40) palettestart += count * 4;
        else if (dibsize >= 56) count = 4;
        if (masks + count * 4 > size) return fail(out, imageDataErr);
        red = Channel(le32(d + masks));
        green = Channel(le32(d + masks + 4));
        blue = Channel(le32(d + masks + 8));
        if (count == 4) alpha = Channel(le32(d + masks + 12));
    } else if (compression == rgb && bpp == 16) {
        // Plain 16-bit pixels are 5 bits per channel with the top bit unused. No alpha mask is set
        // here or for plain 32-bit pixels, so those images come out opaque.
        red = Channel(0x7C00), green = Channel(0x03E0), blue = Channel(0x001F);
    } else if (compression == rgb && (bpp == 24 || bpp == 32)) {
        red = Channel(0xFF0000), green = Channel(0xFF00), blue = Channel(0xFF);
    } else if (compression == rle8 ? bpp != 8 : compression == rle4 ? bpp != 4 : compression != rgb) {
        return fail(out, imageDataErr);
    }
    if (compression == rgb && bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return fail(out, imageDataErr);

    // The palette: entries of 4 bytes (3 in the oldest header), as many as
    // the header says and the file holds.
    std::vector<UInt32> palette;
    if (bpp <= 8) {
        size_t entry = core ? 3 : 4;
        // A count of 0 stands for the full palette of the depth, so 16 entries at 4 bits. A stated
        // count is capped at 256, the most an 8-bit index can reach.
        size_t count = colorsused ? std::min<size_t>(colorsused, 256) : (size_t(1) << bpp);
        for (size_t i = 0; i < count; ++i) {
            size_t at = palettestart + i * entry;
            // Stops at the start of the pixel data as well as at the end of the file, so pixels
            // are not taken for colours. Entries are stored blue, green, red.
            if (at + 3 > size || at + 3 > pixeloffset) break;
            palette.push_back(argb(255, d[at + 2], d[at + 1], d[at]));
        }
    }
    // Indexes beyond the palette read from the file become opaque black instead of reading outside
    // the vector.
    auto colour = [&](UInt32 index) { return index < palette.size() ? palette[index] : argb(255, 0, 0, 0); };

    if (OSErr e = allocate(out, w, h); e != noErr) return e;
    if (pixeloffset >= size) return fail(out, imageDataErr);
    const UInt8* pixels = d + pixeloffset;
    const size_t available = size - pixeloffset;
    // Maps a stored row to an image row. In a bottom-up file of height 10, stored row 0 is image
    // row 9.
    auto outrow = [&](SInt64 stored) { return &out.pixels[size_t(topdown ? stored : h - 1 - stored) * size_t(w)]; };

    if (compression == rle8 || compression == rle4) {
        if (topdown) return fail(out, imageDataErr);
        SInt64 x = 0, y = 0;
        size_t i = 0;
        // x moves on even when the pixel lies outside the image, so an overlong run is consumed
        // and dropped rather than wrapped into the next row.
        auto put = [&](UInt32 index) {
            if (x < w && y < h) outrow(y)[x] = colour(index);
            ++x;
        };
        // Works on byte pairs: a nonzero count is a run, a zero count starts an escape. Data that
        // ends early is accepted, and pixels not reached or jumped over stay transparent, as
        // allocate left them.
        while (i + 1 < available && y < h) {
            UInt8 count = pixels[i], value = pixels[i + 1];
            i += 2;
            // With 4 bits the two halves of the byte alternate, high half first: count 3 with 0x5A
            // gives 5, 10, 5.
            if (count > 0) {
                for (int k = 0; k < count; ++k)
                    put(compression == rle8 ? value : (k & 1) ? (value & 0x0F) : (value >> 4));
            } else if (value == 0) {
                x = 0, ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (i + 1 >= available) break;
                // Moves right and down without drawing. The result may lie outside the image,
                // which put and the loop's condition both check.
                x += pixels[i], y += pixels[i + 1];
                i += 2;
            } else {
                // Literal indexes follow, padded to an even number of bytes. At 4 bits, 5 indexes
                // take 3 bytes and i moves on by 4.
                size_t bytes = compression == rle8 ? value : (size_t(value) + 1) / 2;
                if (i + bytes > available) return fail(out, imageDataErr);
                for (int k = 0; k < value; ++k)
                    put(compression == rle8 ? pixels[i + size_t(k)]
                                            : (k & 1) ? (pixels[i + size_t(k) / 2] & 0x0F) : (pixels[i + size_t(k) / 2] >> 4));
                i += (bytes + 1) & ~size_t(1);
            }
        }
        return noErr;
    }

    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, which becomes 16 bytes. The
    // padding of the last row has to be there too, or the file is refused.
    const UInt64 rowsize = ((UInt64(w) * bpp + 31) / 32) * 4;
    if (rowsize * UInt64(h) > available) return fail(out, imageDataErr);
    const bool hasalpha = alpha.mask != 0;
    for (SInt64 y = 0; y < h; ++y) {
        const UInt8* src = pixels + size_t(rowsize) * size_t(y);
        UInt32* dst = outrow(y);
        for (SInt64 x = 0; x < w; ++x) {
            switch (bpp) {
            // The leftmost pixel is the top bit: x = 10 reads bit 5 of the second byte. The 4-bit
            // case likewise takes the high half first.
            case 1: dst[x] = colour((src[x >> 3] >> (7 - (x & 7))) & 1); break;
            case 4: dst[x] = colour((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F); break;
            case 8: dst[x] = colour(src[x]); break;
            case 24: dst[x] = argb(255, src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
            default: {
                UInt32 p = bpp == 16 ? le16(src + x * 2) : le32(src + x * 4);
                dst[x] = argb(hasalpha ? alpha.get(p) : 255, red.get(p), green.get(p), blue.get(p));
            }
            }
        }
    }
    return noErr;
}

// Opaque images become 24-bit files with the 40-byte header; others need 32 bits and the 108-byte
// header, which has a place for the alpha mask. Rows are written from the bottom up, as a positive
// height requires.
OSErr writebmp(const PixelView& view, std::vector<UInt8>& out) {
    out.clear();
    if (!validview(view)) return paramErr;
    const bool opaque = isopaque(view);
    const UInt32 bpp = opaque ? 24 : 32;
    const UInt32 dibsize = opaque ? 40 : 108;
    const UInt64 rowsize = ((UInt64(view.width) * bpp + 31) / 32) * 4;
    const UInt64 imagesize = rowsize * UInt64(view.height);
    // Keeps the file's total size, headers included, within the 32-bit size fields.
    if (imagesize > 0x7FFF0000u) return paramErr;
    out.reserve(size_t(14 + dibsize + imagesize));
    out.push_back('B');
    out.push_back('M');
    put32(out, UInt32(14 + dibsize + imagesize));
    put32(out, 0);
    put32(out, 14 + dibsize);
    put32(out, dibsize);
    put32(out, UInt32(view.width));
    put32(out, UInt32(view.height));  // bottom-up
    put16(out, 1);
    put16(out, bpp);
    put32(out, opaque ? 0 : 3);  // plain or bit fields
    put32(out, UInt32(imagesize));
    put32(out, 2835);  // 72 dots per inch
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    if (!opaque) {
        // These masks describe the bytes written below: B, G, R, A read as a little-endian word
        // put blue lowest and alpha highest.
        put32(out, 0x00FF0000);
        put32(out, 0x0000FF00);
        put32(out, 0x000000FF);
        put32(out, 0xFF000000);
        put32(out, FOUR_CHAR_CODE("sRGB"));
        // Fills the header up to the 108 bytes announced in dibsize. The pixel offset written
        // earlier counts on that exact length.
        out.insert(out.end(), 36 + 12, 0);  // endpoints and gamma, unused with sRGB
    }
    for (SInt32 y = view.height - 1; y >= 0; --y) {
        const UInt32* src = view.row(y);
        size_t start = out.size();
        for (SInt32 x = 0; x < view.width; ++x) {
            UInt32 p = src[x];
            out.push_back(blueof(p));
            out.push_back(greenof(p));
            out.push_back(redof(p));
            if (!opaque) out.push_back(alphaof(p));
        }
        // Pads the row with zeros to a multiple of 4: 5 opaque pixels take 15 bytes and get 1
        // more.
        out.resize(start + size_t(rowsize), 0);
    }
    return noErr;
}

} // namespace images
