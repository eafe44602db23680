// Hostile paint data: decoding stays inside the image, and what decodes
// packs and decodes back to itself.
#include "platform/memory.h"
#include "storage/paint.h"

#include <cstdlib>
#include <cstring>

// The first three bytes set the mode and the rectangle and the rest is the packed stream. The
// round trip compares decoded pixels, not packed bytes, so an image may have more than one valid
// packing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    bool colour = data[0] & 1;
    // Rect lists top, left, bottom, right, so the height is 0 to 199 and the width at most 255 +
    // 127 = 382.
    Rect r{0, 0, SInt16(data[1] % 200), SInt16(data[2] + (data[0] >> 1))};
    Handle stream = NewHandle(Size(size - 3));
    std::memcpy(deref(stream), data + 3, size - 3);
    Handle image = colour ? unpackcolor(r, stream) : unpackimage(r, stream);
    DisposeHandle(stream);
    if (!image) std::abort();
    Size expected = Size(r.bottom) * (colour ? colorrowbytes(r) : imagerowbytes(r));
    if (GetHandleSize(image) != expected) std::abort();
    Handle packed = colour ? packcolor(r, image) : packimage(r, image);
    if (!packed) std::abort();
    Handle again = colour ? unpackcolor(r, packed) : unpackimage(r, packed);
    if (!again || GetHandleSize(again) != expected || std::memcmp(deref(again), deref(image), size_t(expected)) != 0)
        std::abort();
    DisposeHandle(image);
    DisposeHandle(packed);
    DisposeHandle(again);
    return 0;
}
