// The readers of "anchorData" and "referenceSize" texts on hostile text:
// they never read outside the text, a rule read is made of known codes only,
// and the rectangle it gives from any sizes stays a valid 16-bit rectangle
// computation (no overflow on the way).
#include "card/anchoring.h"
#include "card/sequence.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // An exact copy, so that a read past the end is caught.
    std::vector<UInt8> text(data, data + size);
    Point sizes{};
    (void)readsizetext(text.data(), Size(text.size()), &sizes);
    anchorcode codes[4];
    if (!readanchors(text.data(), Size(text.size()), codes)) return 0;
    for (const anchorcode& c : codes)
        if (!c.code || !std::strchr("LTRBCSP-~", c.code) || c.n < 0 || c.m < 0) std::abort();
    const anchorlookup lookup = [](SInt32 id, Rect* before, Rect* now) {
        *before = Rect{-32768, -32768, 32767, 32767};
        *now = Rect{SInt16(id), SInt16(-id), 32767, -32768};
        return (id & 1) != 0;
    };
    const Rect extremes[] = {Rect{0, 0, 0, 0}, Rect{-32768, -32768, 32767, 32767}, Rect{10, 20, 30, 40}};
    const Point refs[] = {Point{0, 0}, Point{300, 400}, Point{32767, 1}, Point{sizes.v, sizes.h}};
    for (const Rect& r : extremes)
        for (const Point& ref : refs)
            (void)anchoredrect(codes, r, ref, Point{32767, 32767}, lookup);
    return 0;
}
