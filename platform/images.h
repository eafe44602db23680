// Image files behind pictures: PNG, JPEG, GIF, TIFF and BMP read into and
// written from 32-bit pixel buffers, for the importers and exporters of
// pictures and the graphics of fields.
//
// Pixels are native 32-bit integers 0xAARRGGBB (alpha 255 opaque, colours not
// premultiplied), rows top to bottom. Readers take the bytes of a whole file
// and never trust them: a damaged or truncated file gives imageDataErr (or
// memFullErr when its pixels would not fit), never a crash. GIF files give
// their first frame; TIFF files their first page.
#pragma once

#include "platform/mactypes.h"

#include <span>
#include <vector>

enum : OSErr {
    imageDataErr = -8969,          // the data is damaged or not of the format
    imageUnknownFormatErr = -2003, // no reader knows the data
};

namespace images {

enum class Format { unknown, png, jpeg, gif, tiff, bmp };

// An owned image.
struct PixelBuffer {
    SInt32 width = 0;
    SInt32 height = 0;
    std::vector<UInt32> pixels;  // width x height
    UInt32 at(SInt32 x, SInt32 y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A view of pixels owned elsewhere (a pixel map's rows, for instance).
struct PixelView {
    const UInt32* pixels = nullptr;
    SInt32 width = 0;
    SInt32 height = 0;
    SInt32 rowBytes = 0;  // distance between rows in bytes; 0 means width * 4
    PixelView() = default;
    PixelView(const UInt32* p, SInt32 w, SInt32 h, SInt32 rb = 0) : pixels(p), width(w), height(h), rowBytes(rb) {}
    PixelView(const PixelBuffer& b) : pixels(b.pixels.data()), width(b.width), height(b.height) {}
    const UInt32* row(SInt32 y) const {
        SInt32 rb = rowBytes ? rowBytes : width * 4;
        return reinterpret_cast<const UInt32*>(reinterpret_cast<const UInt8*>(pixels) + ptrdiff_t(y) * rb);
    }
};

// The format of file data, from its first bytes.
Format sniff(std::span<const UInt8> data);
// The classic file type of a format ('PNGf', 'JPEG', 'GIFf', 'TIFF', 'BMPf')
// and back; also accepts 'BMP ' and 'jpeg'.
OSType filetype(Format format);
Format formatoftype(OSType type);

// Reads an image of any known format (format, when given, receives it).
[[nodiscard]] OSErr read(std::span<const UInt8> data, PixelBuffer& out, Format* format = nullptr);
[[nodiscard]] OSErr readpng(std::span<const UInt8> data, PixelBuffer& out);
[[nodiscard]] OSErr readjpeg(std::span<const UInt8> data, PixelBuffer& out);
[[nodiscard]] OSErr readgif(std::span<const UInt8> data, PixelBuffer& out);
[[nodiscard]] OSErr readtiff(std::span<const UInt8> data, PixelBuffer& out);
[[nodiscard]] OSErr readbmp(std::span<const UInt8> data, PixelBuffer& out);

enum class TiffCompression { lzw, packbits, none };

struct WriteOptions {
    int jpegquality = 90;  // 1..100
    TiffCompression tiffcompression = TiffCompression::lzw;
    bool pnginterlace = false;  // Adam7
};

// Writes an image; paramErr for an empty view or an unknown format. Opaque
// images are written without alpha; GIF keeps pixels of alpha below 128 as
// transparent and reduces more than 256 colours to a fixed palette.
[[nodiscard]] OSErr write(const PixelView& image, Format format, std::vector<UInt8>& out, const WriteOptions& options = {});
[[nodiscard]] OSErr writepng(const PixelView& image, std::vector<UInt8>& out, bool interlace = false);
[[nodiscard]] OSErr writejpeg(const PixelView& image, std::vector<UInt8>& out, int quality = 90);
[[nodiscard]] OSErr writegif(const PixelView& image, std::vector<UInt8>& out);
[[nodiscard]] OSErr writetiff(const PixelView& image, std::vector<UInt8>& out,
                TiffCompression compression = TiffCompression::lzw);
[[nodiscard]] OSErr writebmp(const PixelView& image, std::vector<UInt8>& out);

// The most pixels a reader allocates (width x height); larger images give
// memFullErr. Lowered by the fuzz targets.
void setmaxpixels(SInt64 count);
SInt64 maxpixels();

} // namespace images
