// The size limit of new bitmaps.
#include "card/limitbits.h"

#include <gtest/gtest.h>

namespace {

Rect rect(int left, int top, int right, int bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

TEST(LimitBits, ShrinksUntilTheBitmapFitsKeepingTheStartCorner) {
    const Point topleft{0, 0}, bottomright{100, 200};
    const struct {
        const char* what;
        Rect r;
        Point start, end;
        SInt32 limit;
        SInt16 depth, colour;
        Rect expected;
    } cases[] = {
        // Without colour or depth bit only the first reduction applies.
        {"one reduction", rect(0, 0, 200, 100), topleft, bottomright, 0, 0, 0, rect(0, 0, 198, 99)},
        // Eight bits a pixel: reduced by 99/100 until ((w + 15) / 16) x 2 x h x 8 <= 10000.
        {"colour", rect(0, 0, 200, 100), topleft, bottomright, 10000, 0, 1, rect(0, 0, 138, 69)},
        {"start at the bottom right", rect(0, 0, 200, 100), bottomright, topleft, 0, 0, 0, rect(2, 1, 200, 100)},
        // A limit no rectangle meets stops at the empty rectangle.
        {"negative limit", rect(10, 10, 210, 110), topleft, bottomright, -1, SInt16(0x8000), 1, rect(10, 10, 60, 10)},
        {"empty already", rect(5, 5, 5, 5), topleft, bottomright, -1, 0, 1, rect(5, 5, 5, 5)},
    };
    for (const auto& c : cases) {
        Rect r = c.r;
        limitbits(&r, c.start, c.end, c.limit, c.depth, c.colour);
        EXPECT_EQ(r, c.expected) << c.what;
    }
}

} // namespace
