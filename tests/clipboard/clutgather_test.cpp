// The colour table of a picture's first 8-bit image, as import clut and the
// clipboard collect it, and the depth parts are drawn at for the clipboard.
#include "clipboard/gather.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Collects picture data in big-endian order whatever the machine's own: w(0x1234) adds 0x12, then
// 0x34. Higher bits passed to w() are dropped.
struct Bytes {
    std::vector<UInt8> v;
    void w(int x) {
        v.push_back(UInt8(x >> 8));
        v.push_back(UInt8(x));
    }
    void l(long x) {
        w(int(x >> 16));
        w(int(x & 0xFFFF));
    }
    void rect(int t, int l, int b, int r) { w(t), w(l), w(b), w(r); }
};

// A version 2 picture of one 4 by 4 image: 8-bit indexed whose table's entry
// i is (i, 2i, 3i) in 8-bit components, or 32-bit direct pixels.
PicHandle pictureof(SInt16 depth) {
    Bytes b;
    b.w(0);
    b.rect(0, 0, 4, 4);
    b.w(0x0011), b.w(0x02FF), b.w(0x0C00);
    for (int i = 0; i < 12; ++i) b.w(0);
    if (depth == 8) {
        b.w(0x0090), b.w(0x8000 | 4), b.rect(0, 0, 4, 4);
        b.w(0), b.w(0), b.l(0), b.l(0x00480000), b.l(0x00480000);
        b.w(0), b.w(8), b.w(1), b.w(8), b.l(0), b.l(0), b.l(0);
        b.l(0), b.w(0), b.w(255);
        // An entry is its index and three 16-bit components. Multiplying by 0x101 repeats the byte
        // in both halves: entry 100 has green 200, stored as 0xC8C8, and blue 300 & 0xFF = 44,
        // stored as 0x2C2C.
        for (int i = 0; i < 256; ++i) b.w(i), b.w(i * 0x101), b.w((2 * i & 0xFF) * 0x101), b.w((3 * i & 0xFF) * 0x101);
        b.rect(0, 0, 4, 4), b.rect(0, 0, 4, 4), b.w(0);
        for (int i = 0; i < 16; ++i) b.v.push_back(UInt8(i));
    } else {
        // Rows are 16 bytes here, 4 pixels of 4 bytes, hence the 64 bytes of pixel data below.
        // Direct pixels carry no colour table.
        b.w(0x009A), b.l(0xFF), b.w(0x8000 | 16), b.rect(0, 0, 4, 4);
        b.w(0), b.w(1), b.l(0), b.l(0x00480000), b.l(0x00480000);
        b.w(16), b.w(32), b.w(3), b.w(8), b.l(0), b.l(0), b.l(0);
        b.rect(0, 0, 4, 4), b.rect(0, 0, 4, 4), b.w(0);
        for (int i = 0; i < 64; ++i) b.v.push_back(UInt8(i));
    }
    b.w(0x00FF);
    Handle pic{};
    // The picture is a plain handle that the caller disposes.
    EXPECT_EQ(PtrToHand(b.v.data(), &pic, Size(b.v.size())), noErr);
    return PicHandle(pic);
}

TEST(ExtractClut, TakesTheTableOfAnEightBitImage) {
    struct Case {
        SInt16 depth;
        bool collected;
    } cases[] = {{8, true}, {32, false}};
    for (const Case& c : cases) {
        PicHandle pic = pictureof(c.depth);
        ASSERT_TRUE(pic);
        GWorldPtr port{};
        const Rect r{0, 0, 8, 8};
        ASSERT_EQ(NewGWorld(&port, 32, &r, nullptr, nullptr, 0), noErr);
        GrafPtr saved{};
        GetPort(&saved);
        SetPort(port);
        // Starts empty, so a size of 0 afterwards means that no table was collected.
        Handle clut = NewHandle(0);
        extractclut(pic, clut);
        SetPort(saved);
        if (!c.collected) {
            EXPECT_EQ(GetHandleSize(clut), 0) << c.depth;
        } else {
            ASSERT_EQ(GetHandleSize(clut), 2064);
            // Only the high byte of a component is compared. Entry 255 checks the wrap: 510 & 0xFF
            // = 254 for green and 765 & 0xFF = 253 for blue.
            for (int i : {1, 100, 255}) {
                ColorSpec e;
                std::memcpy(&e, derefread(clut) + colorTableHeaderSize + i * 8, 8);
                EXPECT_EQ(e.rgb.red >> 8, i) << i;
                EXPECT_EQ(e.rgb.green >> 8, 2 * i & 0xFF) << i;
                EXPECT_EQ(e.rgb.blue >> 8, 3 * i & 0xFF) << i;
            }
        }
        DisposeHandle(clut);
        DisposeGWorld(port);
        DisposeHandle(pic);
    }
}

} // namespace

namespace {

TEST(SpotPicture, WideObjectsAreDrawnAtASmallerDepth) {
    struct Case {
        SInt16 depth;
        SInt32 width;
        SInt16 expected;
    } cases[] = {
        {32, 1000, 32}, {32, 4095, 32}, {32, 4096, 16}, {32, 5000, 16}, {32, 9000, 8},
        {32, 17000, 4},  // below 8 bits a row counts as 0 bytes: the halving stops
        {8, 16380, 8},   {8, 16381, 4}, {1, 100000, 1},
    };
    // The depth halves until a row is short enough. 9000 pixels take 36000 bytes at 32 bits, 18000
    // at 16 and 9000 at 8, so 8 is the answer. The two cases around 16380 pixels at 8 bits mark
    // the limit: 16380 bytes pass, 16381 do not.
    for (const Case& c : cases)
        EXPECT_EQ(spotopicdepth(c.depth, c.width), c.expected) << c.depth << " bits, " << c.width << " pixels";
}

} // namespace
