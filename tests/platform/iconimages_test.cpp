// Icons from resource data: what a good icon gives, and damaged ones refused.
#include "platform/iconimages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A 'cicn' of 4 by 2 pixels at 1 bit: white, black, white, black in each
// row, the mask leaving out the first column.
std::vector<UInt8> cicn() {
    std::vector<UInt8> d;
    auto w = [&](int v) {
        d.push_back(UInt8(v >> 8));
        d.push_back(UInt8(v));
    };
    // Each map takes 14 bytes: a 4-byte address, the row bytes at offset 4, then top, left, bottom
    // and right. The maps start at bytes 0, 50 and 64, and the fixed offsets in
    // DamagedDataIsRefused depend on that layout.
    auto map = [&](int rowbytes) { w(0), w(0), w(rowbytes), w(0), w(0), w(2), w(4); };
    map(0x8002);
    w(0), w(0), w(0), w(0), w(72), w(0), w(72), w(0), w(0), w(1), w(1), w(1), w(0), w(0), w(0), w(0), w(0), w(0);
    map(2);
    map(2);
    w(0), w(0);
    w(0x7000), w(0x7000);  // mask
    w(0), w(0);            // one-bit image
    w(0), w(0), w(0), w(1);
    w(0), w(0xFFFF), w(0xFFFF), w(0xFFFF);
    w(1), w(0), w(0), w(0);
    w(0x5000), w(0x5000);  // pixels
    return d;
}

TEST(IconImages, ColourIconsAndTheirMasks) {
    images::PixelBuffer out;
    ASSERT_TRUE(iconimages::coloricon(cicn(), out));
    ASSERT_EQ(out.width, 4);
    ASSERT_EQ(out.height, 2);
    EXPECT_EQ(out.at(0, 0), 0u);  // masked off
    EXPECT_EQ(out.at(1, 0), 0xFF000000u);
    EXPECT_EQ(out.at(2, 1), 0xFFFFFFFFu);
    // Column 1 of the half-size icon covers columns 2 and 3, which are white and black. The white
    // result shows that one source pixel is taken, since an average would be grey.
    images::PixelBuffer half = iconimages::halved(out);
    EXPECT_EQ(half.width, 2);
    EXPECT_EQ(half.at(1, 0), 0xFFFFFFFFu);
}

TEST(IconImages, DamagedDataIsRefused) {
    struct Case {
        const char* what;
        std::function<void(std::vector<UInt8>&)> damage;
    };
    // Byte 33 is the low byte of the depth, byte 12 the high byte of the right edge (0x7F04 is
    // 32,516 pixels), byte 63 the mask's right edge and byte 97 the highest colour index.
    const Case cases[] = {
        {"cut in the pixels", [](auto& d) { d.resize(d.size() - 1); }},
        {"cut in the header", [](auto& d) { d.resize(60); }},
        {"three bits a pixel", [](auto& d) { d[33] = 3; }},
        {"too wide", [](auto& d) { d[12] = 0x7F; }},
        {"rows too short for the width", [](auto& d) { d[5] = 0; }},
        {"a mask smaller than the icon", [](auto& d) { d[50 + 13] = 1; }},
        {"more colours than the data holds", [](auto& d) { d[82 + 4 + 4 + 7] = 200; }},
    };
    for (const Case& c : cases) {
        std::vector<UInt8> d = cicn();
        c.damage(d);
        images::PixelBuffer out;
        EXPECT_FALSE(iconimages::coloricon(d, out)) << c.what;
    }
    images::PixelBuffer out;
    EXPECT_FALSE(iconimages::icon(std::vector<UInt8>(127, 0), out));
    // Two 16 by 16 icons of 32 bytes each fill the 64 bytes, so index 1 reads bytes 32-63 and
    // index 2 would start past the end.
    EXPECT_TRUE(iconimages::smallicon(std::vector<UInt8>(64, 0xFF), 1, out));
    EXPECT_EQ(out.at(15, 15), 0xFF000000u);
    EXPECT_FALSE(iconimages::smallicon(std::vector<UInt8>(64, 0), 2, out));
    EXPECT_FALSE(iconimages::smallicon(std::vector<UInt8>(64, 0), -1, out));
}

} // namespace
