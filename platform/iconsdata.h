// The bytes of icons, as plain functions with no global state: icon family
// data ('icns': its elements, each decoded to a 32-bit image with its mask),
// the colour icon record behind a CIconHandle, and the geometry and
// transforms of plotting. Images are images::PixelBuffer (0xAARRGGBB, alpha
// 0 where the icon is transparent).
//
// Every count, length and offset read is checked: a damaged family element,
// or a colour icon whose sizes do not add up, counts as missing (false or an
// empty result), never as a read outside the bytes.
#pragma once

#include "platform/images.h"
#include "platform/mactypes.h"

#include <span>
#include <vector>

namespace iconsdata {

// One element of an icon family: its type and its data (after the 8-byte
// element header), a view into the family's bytes.
struct Element {
    OSType type = 0;
    std::span<const UInt8> data;
};

// The elements of family data: the 'icns' header with a total length that
// fits the bytes, then elements of (type, length with header, data). An
// element whose length is short of its header or runs past the family ends
// the walk: it and what follows count as missing. False when the header is
// damaged.
bool elements(std::span<const UInt8> family, std::vector<Element>& out);
// The first element of that type, or null.
const Element* find(const std::vector<Element>& elements, OSType type);

// What an element type holds.
enum class Kind { none, mono, indexed4, indexed8, rgb, mask8, argb, compressed };
struct TypeInfo {
    OSType type;
    Kind kind;
    SInt16 width, height;  // pixels (compressed members: the nominal size)
    OSType mask;           // the member whose mask it uses (0: none)
    UInt32 selector;       // the icon-suite selector bit (0: none)
    UInt8 rank;            // better images have higher ranks at one size
};
// The table row of a type, or null for a type that holds no image.
const TypeInfo* typeinfo(OSType type);
// Every type of the table, in table order.
std::span<const TypeInfo> types();

// Decodes the element of that type of a family to an image with its mask
// (the same size's mask member, or the 1-bit mask of the '#' member, else
// opaque). PNG members through libpng, JPEG 2000 ones through libopenjp2.
bool decode(const std::vector<Element>& family, OSType type, images::PixelBuffer& out);
// The 32-bit run-length coding of 'is32', 'il32', 'ih32' and 'it32' (after
// its four zero bytes): channels planes, one after another, each count
// pixels. False when a run overruns the data or the plane.
bool unpackchannels(std::span<const UInt8> data, int planes, std::size_t count, std::vector<UInt8>& out);
// Whether an element's data is long enough for its type, or starts as a PNG
// or JPEG 2000 image for compressed members: a check that decodes nothing.
bool plausible(const Element& element);
// A JPEG 2000 file or codestream.
bool readjpeg2000(std::span<const UInt8> data, images::PixelBuffer& out);

// One-bit rows (row bytes apart, first pixel in the top bit) of w by h: set
// bits black and opaque, clear bits transparent; with a mask, the mask's set
// bits are opaque and the image's set bits black, the rest white.
bool monoimage(std::span<const UInt8> bits, std::span<const UInt8> mask, int w, int h, int rowbytes,
               images::PixelBuffer& out);

// Resamples to w by h: averages (alpha-weighted) when shrinking, nearest pixel
// when growing.
images::PixelBuffer resample(const images::PixelBuffer& in, int w, int h);
// Only the part (left, top, width, height) of the image resampled to w by h:
// what a plot clipped to its port needs, whatever the size it is plotted at.
images::PixelBuffer resample(const images::PixelBuffer& in, int w, int h, int left, int top, int width, int height);

// Alignment of an icon within a rectangle: the low two bits place it
// vertically (1 centre, 2 top, 3 bottom), the next two horizontally (4
// centre, 8 left, 12 right); none on an axis centres too.
// The rectangle of an icon of w by h (its proportions kept, shrunk or grown
// to fit r) aligned in r.
Rect fitrect(const Rect& r, int w, int h, SInt16 align);
// The rectangle of an image of w by h aligned in r at its own size, shrunk
// (its proportions kept) only when it does not fit.
Rect placerect(const Rect& r, int w, int h, SInt16 align);

// Transforms: the low bits 1 disabled, 2 offline, 3 open; bits 8-10 a label
// (1 to 7); 0x4000 selected. Applied to the pixels in place.
void transform(images::PixelBuffer& image, SInt16 transform);

// The colour icon record of a CIconHandle (host byte order): a pixel map
// (50 bytes), the mask and one-bit bitmaps (14 bytes each), the handle of
// the pixel data, then the mask rows and the one-bit rows. The pixel map's
// table field holds a CTabHandle.
constexpr std::size_t ciconheader = 82;
struct CIconParts {
    SInt16 depth = 0;
    SInt16 pixelrowbytes = 0;
    Rect pixelbounds{}, maskbounds{}, bitsbounds{};
    SInt16 maskrowbytes = 0, bitsrowbytes = 0;
    UInt32 table = 0;  // CTabHandle id
    UInt32 data = 0;   // Handle id of the pixels
};
// The fields of the record, checked against its size: false when the mask or
// one-bit rows do not fit or a bound is out of range.
bool ciconparts(std::span<const UInt8> record, CIconParts& out);
// The image of a colour icon from its record, its colour table (host
// ColorTable bytes) and its pixel rows. Without usable colour pixels, the
// one-bit image through the mask. False when nothing usable is there.
bool ciconimage(std::span<const UInt8> record, std::span<const UInt8> table, std::span<const UInt8> pixels,
                images::PixelBuffer& out);
// A stored 'cicn' resource (big-endian) in the parts a CIconHandle keeps:
// the record in host byte order (without the colour table and pixels), the
// colour table as host ColorTable bytes, and the pixel rows.
bool splitcicn(std::span<const UInt8> resource, std::vector<UInt8>& record, std::vector<UInt8>& table,
               std::vector<UInt8>& pixels);

} // namespace iconsdata
