/*
 * Checks how colours become pixel values and back, through colour tables, 8-bit ports, graphics
 * devices and the offscreen worlds made from them. Drawing and colour calls take no port argument,
 * so they act on the current port, which is the World a test declared last unless a later call
 * switches it. A chosen indexed device overrides the port's own pixel format when a colour is
 * turned into an index, so tests that switch devices also check the way back. Tables, devices and
 * worlds obtained by direct calls are disposed by hand, while World objects clean up by scope.
 */
#include "platform/quickdraw.h"
#include "qdtest.h"

#include <gtest/gtest.h>

using qdtest::World;

namespace {

// ctSize is the index of the last entry, not the number of entries, so ctTable[ctSize] is a valid
// access and an 8-bit table reports 255. An id with no table, such as 77, yields a null handle.
TEST(ColorTables, StandardTablesRunFromWhiteToBlack) {
    for (SInt16 id : {1, 2, 4, 8, 34, 36, 40}) {
        SCOPED_TRACE(id);
        CTabHandle t = GetCTable(id);
        ASSERT_TRUE(t);
        const ColorTable* c = derefas<ColorTable>(t);
        EXPECT_EQ(c->ctTable[0].rgb, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
        EXPECT_EQ(c->ctTable[c->ctSize].rgb, (RGBColor{0, 0, 0}));
        DisposeCTable(t);
    }
    EXPECT_FALSE(GetCTable(77));
    CTabHandle eight = GetCTable(8);
    EXPECT_EQ(derefas<ColorTable>(eight)->ctSize, 255);
    EXPECT_EQ(derefas<ColorTable>(eight)->ctTable[215].rgb, (RGBColor{0xEEEE, 0, 0}));  // the red ramp
    DisposeCTable(eight);
}

// The first 215 entries step down through six levels of red, green and blue, with blue changing
// fastest. Pure red has full red and the lowest green and blue, so it sits at 5 * 6 + 5 = 35. The
// grey 0x8888 is not one of the six levels and comes from the grey ramp near the end.
TEST(ColorTables, IndexesOfAnEightBitPort) {
    World w(2, 2, 8);
    struct Case {
        RGBColor color;
        SInt32 index;
        bool exact;
    };
    const Case cases[] = {
        {{0xFFFF, 0xFFFF, 0xFFFF}, 0, true},
        {{0, 0, 0}, 255, true},
        {{0xFFFF, 0, 0}, 35, true},
        {{0x8888, 0x8888, 0x8888}, 249, true},
        {{0xFE00, 0x0100, 0x0100}, 35, false},  // nearest is pure red
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Color2Index(&c.color), c.index);
        // Starts as the opposite of the expected answer, so the check fails if RealColor leaves
        // the variable unwritten.
        Boolean exact = !c.exact;
        RealColor(&c.color, &exact);
        EXPECT_EQ(bool(exact), c.exact);
    }
    RGBColor back;
    Index2Color(35, &back);
    EXPECT_EQ(back, (RGBColor{0xFFFF, 0, 0}));
}

// The pixel stores index 35, not a colour, so changing the table entry changes what it shows
// without any drawing. The new colour reads back as 0x12569A, the high byte of each component. The
// table's seed has to change too, since it is what tells users of the table that its contents
// differ.
TEST(ColorTables, SetEntriesChangesWhatPixelsShow) {
    World w(1, 1, 8);
    RGBColor red{0xFFFF, 0, 0};
    SetCPixel(0, 0, &red);
    SInt32 seed = derefas<ColorTable>(derefas<PixMap>(GetGWorldPixMap(w.get()))->pmTable)->ctSeed;
    ColorSpec spec{0, {0x1234, 0x5678, 0x9ABC}};
    // The count is zero-based: start 35 with count 0 replaces exactly one entry.
    SetEntries(35, 0, &spec);
    EXPECT_EQ(w.pixel(0, 0), 0x12569Au);
    EXPECT_NE(derefas<ColorTable>(derefas<PixMap>(GetGWorldPixMap(w.get()))->pmTable)->ctSeed, seed);
    EXPECT_NE(GetCTSeed(), GetCTSeed());
}

// The data is an 8-byte header followed by 8 bytes per entry, a value and three 16-bit components,
// so two entries take 24 bytes. One byte less must give a null handle rather than a partly filled
// table.
TEST(ColorTables, FromResourceBytes) {
    const std::uint8_t clut[] = {0, 0, 0, 1, 0x80, 0, 0, 1,          // seed, flags, two entries
                                 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0, 1, 0x12, 0x34, 0, 0, 0, 0};
    CTabHandle t = NewCTableFromResourceData(clut, sizeof clut);
    ASSERT_TRUE(t);
    EXPECT_EQ(derefas<ColorTable>(t)->ctTable[1].rgb, (RGBColor{0x1234, 0, 0}));
    DisposeCTable(t);
    EXPECT_FALSE(NewCTableFromResourceData(clut, sizeof clut - 1));  // truncated
    Rect r{0, 0, 2, 2};
    GWorldPtr world;
    CTabHandle table = NewCTableFromResourceData(clut, sizeof clut);
    ASSERT_EQ(NewGWorld(&world, 1, &r, table, nullptr, 0), noErr);
    {
        PortGuard guard(world);
        RGBColor dark{0x1000, 0, 0};
        // At depth 1 the only choices are white and 0x1234 red, so the dark red lands on entry 1.
        // It reads back as 0x1212 because the component passes through 8 bits, 0x12, and is
        // widened by repeating the byte.
        SetCPixel(0, 0, &dark);
        RGBColor got;
        GetCPixel(0, 0, &got);
        EXPECT_EQ(got, (RGBColor{0x1212, 0, 0}));  // the world keeps a copy of the table given
    }
    DisposeGWorld(world);
    DisposeCTable(table);
}

// A device of four greys (white, light, dark, black) at 8 bits.
GDHandle greydevice() {
    GDHandle device = NewGDevice(0, -1);
    PixMap* pm = derefas<PixMap>(derefas<GDevice>(device)->gdPMap);
    // The pixel map holds the only handle to its old table, so that table is disposed before the
    // pointer is replaced. Pixel type 0 marks the pixels as indexes into the new table. The caller
    // must dispose the returned device.
    DisposeCTable(pm->pmTable);
    pm->pmTable = GetCTable(34);
    pm->pixelSize = 8;
    pm->pixelType = 0;
    return device;
}

TEST(Devices, AChosenIndexedDeviceResolvesColours) {
    World w(2, 2, 32);
    GDHandle main = GetGDevice();
    RGBColor light{0xAAAA, 0xAAAA, 0xAAAA}, nearlyblack{0x1000, 0x1000, 0x1000};
    EXPECT_EQ(Color2Index(&light), 0xAAAAAA);  // the port's own pixels: a direct value
    GDHandle device = greydevice();
    SetGDevice(device);
    EXPECT_EQ(GetGDevice(), device);
    EXPECT_EQ(Color2Index(&light), 1);
    // 0x1000 is nearer to black at 0 than to the dark grey at 0x5555, hence the last index, 3.
    EXPECT_EQ(Color2Index(&nearlyblack), 3);
    RGBColor back;
    Index2Color(2, &back);
    EXPECT_EQ(back, (RGBColor{0x5555, 0x5555, 0x5555}));
    // What GetGWorld saved, SetGWorld puts back.
    CGrafPtr port;
    GDHandle saved;
    GetGWorld(&port, &saved);
    SetGWorld(port, main);
    EXPECT_EQ(Color2Index(&light), 0xAAAAAA);
    SetGWorld(port, saved);
    EXPECT_EQ(GetGDevice(), device);
    // A disposed device is current no more.
    DisposeGDevice(device);
    EXPECT_EQ(GetGDevice(), main);
    EXPECT_EQ(Color2Index(&light), 0xAAAAAA);
    DisposeGDevice(main);  // the main device stays
    EXPECT_EQ(GetGDevice(), main);
    // A size that still covers a GDevice shows that the handle was not freed by the dispose call
    // above.
    EXPECT_GE(GetHandleSize(main), Size(sizeof(GDevice)));
}

TEST(Devices, WorldsMadeForADevice) {
    GDHandle device = greydevice();
    Rect r{0, 0, 2, 2};
    GWorldPtr world;
    // Depth 0 takes the device's depth and table; without noNewDevice the device is not the world's.
    ASSERT_EQ(NewGWorld(&world, 0, &r, nullptr, device, noNewDevice), noErr);
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(world)), 8);
    EXPECT_EQ(derefas<ColorTable>(derefas<PixMap>(GetGWorldPixMap(world))->pmTable)->ctSize, 3);
    EXPECT_EQ(GetGWorldDevice(world), device);
    GWorldPtr plain;
    ASSERT_EQ(NewGWorld(&plain, 0, &r, nullptr, device, 0), noErr);
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(plain)), 32);
    EXPECT_NE(GetGWorldDevice(plain), device);
    // Choosing the world brings its device along.
    SetGWorld(world, nullptr);
    EXPECT_EQ(GetGDevice(), device);
    SetGWorld(plain, nullptr);
    EXPECT_NE(GetGDevice(), device);
    // Neither world may be the current port while it is being disposed, so the port is cleared
    // first.
    SetPort(nullptr);
    DisposeGWorld(world);
    DisposeGWorld(plain);
    DisposeGDevice(device);
}

} // namespace
