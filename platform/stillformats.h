// The image formats that only the still-image importers and exporters know:
// Photoshop documents, Targa files, MacPaint documents and image files of the
// movie format ('qtif': an image description and the image's data, which the
// codecs of platform/images decode). Same conventions as platform/images:
// 0xAARRGGBB pixels, rows top to bottom, every byte read is hostile.
#pragma once

#include "platform/images.h"

namespace images {

// Photoshop: 8-bit grey, RGB or CMYK images, raw or PackBits, the merged
// image only. Written as 8-bit RGB, raw, with a fourth channel for alpha
// when the image is not opaque.
[[nodiscard]] OSErr readpsd(std::span<const UInt8> data, PixelBuffer& out);
[[nodiscard]] OSErr writepsd(const PixelView& image, std::vector<UInt8>& out);

// Targa: true-colour (15, 16, 24, 32 bits), grey and colour-mapped images,
// raw or run-length encoded, either origin. Written as 24 or 32 bits, raw,
// rows from the top.
[[nodiscard]] OSErr readtga(std::span<const UInt8> data, PixelBuffer& out);
[[nodiscard]] OSErr writetga(const PixelView& image, std::vector<UInt8>& out);

// MacPaint: 576 by 720 one-bit pixels after a 512-byte header (and a
// 128-byte file header before it, when one is there); set bits are black.
[[nodiscard]] OSErr readmacpaint(std::span<const UInt8> data, PixelBuffer& out);

// Image files of the movie format: the 'idsc' atom's description and the
// 'idat' atom's data ('jpeg', 'png ', 'tiff', 'gif ', 'WRLE' ... of the
// codecs above, or 'raw ' pixels of 24 or 32 bits). Written with PNG data.
[[nodiscard]] OSErr readqtif(std::span<const UInt8> data, PixelBuffer& out);
[[nodiscard]] OSErr writeqtif(const PixelView& image, std::vector<UInt8>& out);
// Whether data starts like one of these files ('idsc' or 'idat' atom first).
bool isqtif(std::span<const UInt8> data);

// The image as a file of the type the graphics exporters are named by: those
// of platform/images ('PNGf', 'JPEG', 'GIFf', 'TIFF', 'BMPf') and these
// ('8BPS', 'TPIC', 'qtif'). paramErr for another type.
[[nodiscard]] OSErr writeoftype(const PixelView& image, OSType type, std::vector<UInt8>& out,
                                const WriteOptions& options = {});

} // namespace images
