// Pixel patterns: 'ppat' resources, the pen, background and fills of ports,
// and pixel patterns in pictures.
#include "platform/quickdraw.h"
#include "qdtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using qdtest::World;
using qdtest::rows;

namespace {

Rect R(int left, int top, int right, int bottom) { return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}; }

const std::map<std::uint32_t, char> legend = {{0xFF0000, 'r'}, {0x00FF00, 'g'}, {0x0000FF, 'b'}};

struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& w(int v) { b.push_back(std::uint8_t(v >> 8)); b.push_back(std::uint8_t(v)); return *this; }
    Bytes& l(std::uint32_t v) { w(int(v >> 16)); return w(int(v & 0xFFFF)); }
    Bytes& raw(std::initializer_list<int> v) { for (int x : v) b.push_back(std::uint8_t(x)); return *this; }
};

// A 'ppat' of 2 x 2 pixels at 2 bits: red green over blue white.
std::vector<std::uint8_t> ppat() {
    Bytes d;
    d.w(1).l(28).l(78).l(0).w(-1).l(0).raw({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
    // The pixel map: row bytes, bounds, version, pack type and size, resolutions,
    // pixel type and size, components, plane bytes, the table's offset, reserved.
    d.l(0).w(0x8002).w(0).w(0).w(2).w(2).w(0).w(0).l(0).l(72u << 16).l(72u << 16).w(0).w(2).w(1).w(2).l(0).l(82).l(0);
    d.raw({0x10, 0x00, 0xB0, 0x00});
    d.l(0).w(0).w(3);
    d.w(0).w(0xFFFF).w(0).w(0);
    d.w(1).w(0).w(0xFFFF).w(0);
    d.w(2).w(0).w(0).w(0xFFFF);
    d.w(3).w(0xFFFF).w(0xFFFF).w(0xFFFF);
    return d.b;
}

PixPatHandle tile() {
    std::vector<std::uint8_t> d = ppat();
    return NewPixPatFromResourceData(d.data(), Size(d.size()));
}

TEST(PixelPatterns, FromResourceBytes) {
    for (int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        World w(4, 3, depth);
        PixPatHandle pp = tile();
        ASSERT_TRUE(pp);
        EXPECT_EQ(derefas<PixPat>(pp)->patType, 1);
        EXPECT_EQ(derefas<PixPat>(pp)->pat1Data.pat[1], 0x55);
        Rect r = R(0, 0, 4, 3);
        FillCRect(&r, pp);
        EXPECT_EQ(w.text(legend), rows({"rgrg", "b.b.", "rgrg"}));
        DisposePixPat(pp);
    }
}

TEST(PixelPatterns, DamagedResourcesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"cut before the colour table ends", [](auto& d) { d.resize(d.size() - 4); }},
        {"cut inside the record", [](auto& d) { d.resize(20); }},
        {"three bits a pixel", [](auto& d) { d[28 + 33] = 3; }},
        {"no width", [](auto& d) { d[28 + 13] = 0; }},
        {"wider than a tile may be", [](auto& d) { d[28 + 12] = 0x7F; }},
        {"pixels past the end", [](auto& d) { d[8] = 0x7F; }},
        {"pixel map past the end", [](auto& d) { d[4] = 0x7F; }},
        {"more colours than the data holds", [](auto& d) { d[82 + 7] = 200; }},
        {"rows too short", [](auto& d) { d[28 + 5] = 0; }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> d = ppat();
        c.damage(d);
        EXPECT_FALSE(NewPixPatFromResourceData(d.data(), Size(d.size()))) << c.what;
    }
    EXPECT_FALSE(GetPixPat(12345));  // no such resource
}

TEST(PixelPatterns, PenBackgroundAndModes) {
    World w(4, 2);
    PixPatHandle pp = tile();
    PenPixPat(pp);
    Rect all = R(0, 0, 4, 2);
    PaintRect(&all);
    EXPECT_EQ(w.text(legend), rows({"rgrg", "b.b."}));
    // The tile keeps to the local coordinates.
    SetOrigin(1, 0);
    Rect moved = R(1, 0, 5, 1);
    PaintRect(&moved);
    EXPECT_EQ(w.text(legend), rows({"grgr", "b.b."}));
    SetOrigin(0, 0);
    // A pen state holding the pattern's one-bit form keeps the pixel pattern.
    {
        PenStateGuard guard;
        PenSize(2, 2);
    }
    EraseRect(&all);
    PaintRect(&all);
    EXPECT_EQ(w.text(legend), rows({"rgrg", "b.b."}));
    // Modes other than copy combine the tile's colours with what is there:
    // or keeps the darker, here black over the red and green of the tile.
    PenMode(patOr);
    Rect blackbar = R(0, 0, 4, 1);
    PenPixPat(pp);
    RGBColor black{0, 0, 0};
    SetCPixel(0, 1, &black);
    Rect lower = R(0, 1, 4, 2);
    PaintRect(&lower);
    EXPECT_EQ(w.text(legend), rows({"rgrg", "#.b."}));
    PenNormal();
    PaintRect(&blackbar);  // PenNormal went back to black
    EXPECT_EQ(w.text(legend), rows({"####", "#.b."}));
    // The background.
    BackPixPat(pp);
    EraseRect(&all);
    EXPECT_EQ(w.text(legend), rows({"rgrg", "b.b."}));
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    EraseRect(&all);
    EXPECT_EQ(w.text(legend), rows({"....", "...."}));
    DisposePixPat(pp);
}

TEST(PixelPatterns, OneColourAndTheirOneBitForms) {
    World w(2, 1);
    PixPatHandle pp = NewPixPat();
    RGBColor blue{0, 0, 0xFFFF};
    MakeRGBPat(pp, &blue);
    EXPECT_EQ(derefas<PixPat>(pp)->patType, 2);
    EXPECT_EQ(derefas<PixPat>(pp)->pat1Data.pat[0], 0xFF);  // a dark colour dithers to black
    Rect r = R(0, 0, 2, 1);
    FillCRect(&r, pp);
    EXPECT_EQ(w.text(legend), rows({"bb"}));
    // The port's pen as a pixel pattern: a one-bit pattern is type 0 with
    // its 8 bytes in both places; a pixel pattern comes back as it was.
    PixPatHandle got = NewPixPat();
    Pattern grey;
    PenPat(GetQDGlobalsGray(&grey));
    GetPortPenPixPat(w.get(), got);
    EXPECT_EQ(derefas<PixPat>(got)->patType, 0);
    EXPECT_EQ(std::memcmp(derefas<PixPat>(got)->pat1Data.pat, grey.pat, 8), 0);
    EXPECT_EQ(std::memcmp(deref(derefas<PixPat>(got)->patData), grey.pat, 8), 0);
    PenPixPat(pp);
    GetPortPenPixPat(w.get(), got);
    EXPECT_EQ(derefas<PixPat>(got)->patType, 2);
    PixPatHandle copy = NewPixPat();
    CopyPixPat(got, copy);
    Rect one = R(1, 0, 2, 1);
    EraseRect(&r);
    FillCRect(&one, copy);
    EXPECT_EQ(w.text(legend), rows({".b"}));
    DisposePixPat(pp);
    DisposePixPat(got);
    DisposePixPat(copy);
}

// Draws with pixel patterns as pen, background and fill.
void scene(PixPatHandle pp) {
    Rect all = R(0, 0, 6, 4);
    BackPixPat(pp);
    EraseRect(&all);
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    Rect clear = R(0, 0, 6, 1);
    EraseRect(&clear);
    Rect left = R(0, 1, 3, 4);
    FillCRect(&left, pp);
    PenPixPat(pp);
    Rect dot = R(4, 0, 6, 1);
    PaintRect(&dot);
    RGBColor red{0xFFFF, 0, 0};
    PixPatHandle one = NewPixPat();
    MakeRGBPat(one, &red);
    Rect last = R(5, 3, 6, 4);
    FillCRect(&last, one);
    DisposePixPat(one);
}

TEST(PixelPatterns, RecordedInPictures) {
    PixPatHandle pp = tile();
    World direct(6, 4);
    scene(pp);
    World played(6, 4);
    Rect frame = R(0, 0, 6, 4);
    PicHandle pic = OpenPicture(&frame);
    scene(pp);
    ClosePicture();
    const std::vector<std::uint8_t> bytes(deref(pic), deref(pic) + GetHandleSize(pic));
    for (int op : {0x12, 0x13, 0x14}) {
        const std::uint8_t code[] = {0, std::uint8_t(op), 0, 1};  // the opcode and pattern type 1
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), code, code + 4), bytes.end()) << op;
    }
    EraseRect(&frame);
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(played.text(legend), direct.text(legend));
    EXPECT_EQ(played.text(legend), rows({"....rg", "b.b.b.", "rgrgrg", "b.b.br"}));
    KillPicture(pic);
    DisposePixPat(pp);
}

} // namespace
