// The paint image codec of bitmap parts.
//
// Two variants: 8-bit colour images (a byte per pixel, rows of
// (width + 3) & ~3 bytes) and 1-bit images (rows of ((width + 15) >> 4) * 2
// bytes, leftmost pixel in the top bit). Each row is coded as one opcode and
// its operands: fills, repeated byte pairs, copies of a row up to 15 rows
// above, literal rows, and difference rows (horizontal, vertical, or
// exclusive-or for 1-bit) whose mostly-zero bytes are run-length coded. A
// repeat byte 0x80 | k stands for the previous opcode on k rows. The packed
// stream has no header: the rectangle and the variant come from the part.
//
// The packed bytes are exact: what one side writes the other decodes
// identically. Decoding never reads outside the stream or writes outside the
// image, whatever the stream holds.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>

// Largest unpacked image accepted, in bytes.
constexpr std::int64_t paintlimit = 64 * 1024 * 1024;

// New handles, or null when memory is short, the rectangle gives an image
// beyond paintlimit, or (packing) the image is smaller than its rectangle.
// Packing clears the padding of the source rows first.
Handle packcolor(const Rect& rect, Handle image);
Handle unpackcolor(const Rect& rect, Handle packed);
Handle packimage(const Rect& rect, Handle image);
Handle unpackimage(const Rect& rect, Handle packed);

// Bytes per row of the two variants.
Size colorrowbytes(const Rect& rect);
Size imagerowbytes(const Rect& rect);

// --- row primitives (n is the row length in bytes, always even) ----------
// Codes one row; first is the image's first row, so rows above row are
// row - k*n down to first. Answers the bytes written to out (at most
// n + n / 63 + 4).
Size nextquick(UInt8* work, int previous, const UInt8* row, const UInt8* first, UInt8* out, Size n);
Size nextimage(UInt8* work, int previous, const UInt8* row, const UInt8* first, UInt8* out, Size n);
// A difference row as a coded line; the bytes written.
Size codelinex(const UInt8* difference, UInt8* out, Size n);
// Fills row from a coded line of at most available bytes; the code bytes
// consumed, or -1 when the line ran past the available bytes.
Size uncodelinex(const UInt8* code, Size available, UInt8* row, Size n);
int bestprevx(const UInt8* first, const UInt8* row, Size n);
int corrhorx(const UInt8* row, Size n);
int corrverx(const UInt8* row, const UInt8* other, Size n);
void subcolx(UInt8* row, Size n);
void addcolx(UInt8* row, Size n);
void addrowx(const UInt8* source, UInt8* destination, Size n);
void subrowx(const UInt8* source, UInt8* destination, Size n);
void doeorx(const UInt8* source, UInt8* destination, Size n);
void rowmovex(const UInt8* source, UInt8* destination, Size n);
void blokmovex(const UInt8* source, UInt8* destination, Size n);
void clearquick(UInt8* image, Size rowbytes, Size width, Size rows);
void clearimage(UInt8* image, Size rowbytes, Size width, Size rows);
