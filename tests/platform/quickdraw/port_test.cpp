/*
 * Exercises offscreen worlds and the port state they carry: creation at several depths, refusals
 * and memory shortage, pixels supplied by a caller, coordinate conversion, text and pen settings,
 * and coverage masks. Most tests draw through the current port and read the result back as colours
 * or rows of text. A World makes itself current when built and puts the earlier port back when it
 * goes. Tests that call NewGWorld directly dispose of their worlds themselves, and use PortGuard
 * or SetPort to choose where drawing goes.
 */
#include "platform/quickdraw.h"
#include "qdtest.h"

#include <gtest/gtest.h>

#include <vector>

using qdtest::World;
using qdtest::rows;

namespace {

TEST(GWorld, EveryDepthStartsWhiteAndKeepsColours) {
    struct Case {
        int depth;
        RGBColor set;
        std::uint32_t expect;
    };
    // At 16 bits the blue 0x8000 keeps its top five bits, 10000, and repeating them to fill eight
    // gives 10000100, or 0x84. At 32 bits just the high byte of each component is kept, so 0x1234
    // reads back as 0x12.
    const Case cases[] = {
        {32, {0x1234, 0x5678, 0x9ABC}, 0x12569A},
        {16, {0xFFFF, 0x0000, 0x8000}, 0xFF0084},  // 5 bits a component, widened again
        {8, {0xCCCC, 0x3333, 0x0000}, 0xCC3300},   // a colour of the standard table
        {8, {0x1111, 0x1111, 0x1111}, 0x111111},
        {1, {0x2000, 0x2000, 0x2000}, 0x000000},   // dark becomes black
        {1, {0xE000, 0xE000, 0xE000}, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        World w(4, 3, c.depth);
        ASSERT_EQ(w.error(), noErr);
        // The pixels are compared before any drawing, so this checks that a new world has been
        // erased to white.
        EXPECT_EQ(w.text(), rows({"....", "....", "...."}));
        SetCPixel(1, 2, &c.set);
        EXPECT_EQ(w.pixel(1, 2), c.expect);
        EXPECT_EQ(GetPixDepth(GetGWorldPixMap(w.get())), c.depth);
    }
}

TEST(GWorld, RejectsBadDepthsAndReportsMemory) {
    Rect r{0, 0, 10, 10};
    GWorldPtr world;
    // A refused call also has to leave the pointer null, which the next line checks.
    EXPECT_EQ(NewGWorld(&world, 24, &r, nullptr, nullptr, 0), cDepthErr);
    EXPECT_FALSE(world);
    // 5000 pixels of four bytes make 20000 bytes, and 14 bits reach 16383.
    Rect wide{0, 0, 1, 5000};  // a row longer than 14 bits of row bytes
    EXPECT_EQ(NewGWorld(&world, 32, &wide, nullptr, nullptr, 0), cDepthErr);
    // The limit leaves 1000 bytes to spare while the pixels alone need 100 x 100 x 4 = 40000.
    // Setting the limit to 0 below lifts it, and the same call then succeeds.
    SetMemoryLimitForTesting(MemoryInUse() + 1000);
    Rect big{0, 0, 100, 100};
    EXPECT_EQ(NewGWorld(&world, 32, &big, nullptr, nullptr, 0), memFullErr);
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(NewGWorld(&world, 32, &big, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(world);
    EXPECT_EQ(GetPixRowBytes(pm), 400);
    // The row bytes field shares its top two bits with flags, and the high bit marks a pixel map
    // rather than a bitmap. GetPixRowBytes gives the 400 without them.
    EXPECT_EQ(derefas<PixMap>(pm)->rowBytes & 0xC000, 0x8000);
    DisposeGWorld(world);
    EXPECT_FALSE(IsValidPort(world));
}

// Short of memory at any point while a world is made over a caller's colour
// table, the world either fails or holds a copy of its own: disposing it
// leaves the caller's table alive.
TEST(GWorld, ACallersTableSurvivesEveryShortage) {
    Rect r{0, 0, 4, 4};
    GWorldPtr source;
    ASSERT_EQ(NewGWorld(&source, 8, &r, nullptr, nullptr, 0), noErr);
    const CTabHandle ctab = derefas<PixMap>(GetGWorldPixMap(source))->pmTable;
    ASSERT_TRUE(ctab);
    OSErr err = memFullErr;
    // The spare memory grows by 8 bytes a round, so the point of failure moves through the
    // allocations of NewGWorld until one round succeeds and ends the loop.
    for (Size extra = 0; err != noErr && extra < 40000; extra += 8) {
        SetMemoryLimitForTesting(MemoryInUse() + std::uint64_t(extra));
        GWorldPtr world;
        err = NewGWorld(&world, 8, &r, ctab, nullptr, 0);
        // The limit is lifted before the checks so that the shortage bears on NewGWorld alone.
        SetMemoryLimitForTesting(0);
        if (err == noErr) {
            EXPECT_NE(derefas<PixMap>(GetGWorldPixMap(world))->pmTable, ctab);
            DisposeGWorld(world);
        }
        ASSERT_TRUE(IsValidHandle(ctab)) << "with " << extra << " bytes to spare";
    }
    // Shows that the loop ended in a success and did not merely run out of rounds.
    EXPECT_EQ(err, noErr);
    DisposeGWorld(source);
}

TEST(GWorld, OverCallerPixels) {
    // Two rows of three pixels at four bytes each, hence 12 row bytes. Pixel (2, 1) is at index 1
    // * 3 + 2 = 5.
    std::vector<std::uint32_t> pixels(6, 0xFF000000u);
    Rect r{0, 0, 2, 3};
    GWorldPtr world;
    ASSERT_EQ(NewGWorldFromPtr(&world, 32, &r, nullptr, nullptr, 0, reinterpret_cast<Ptr>(pixels.data()), 12), noErr);
    {
        // The guard's scope ends before the world is disposed, so the port is no longer current by
        // then.
        PortGuard guard(world);
        RGBColor red{0xFFFF, 0, 0};
        SetCPixel(2, 1, &red);
    }
    EXPECT_EQ(pixels[5], 0xFFFF0000u);
    DisposeGWorld(world);
    EXPECT_EQ(pixels[5], 0xFFFF0000u);  // the caller's pixels survive
}

// A window's port: its pixels are a buffer of its own placed on the screen,
// and it is pointed at a larger buffer when the window grows.
TEST(GWorld, WindowBufferPlacedOnTheScreenAndRepointed) {
    std::vector<std::uint32_t> small(2 * 3, 0xFFFFFFFFu), large(4 * 5, 0xFFFFFFFFu);
    Rect r{0, 0, 2, 3};
    GWorldPtr world;
    ASSERT_EQ(NewGWorldFromPtr(&world, 32, &r, nullptr, nullptr, 0, reinterpret_cast<Ptr>(small.data()), 12), noErr);
    PortGuard guard(world);
    // The arguments are horizontal then vertical, while Point and Rect put the vertical first.
    // Local (h 6, v 8) is one pixel right of and below the origin (5, 7), so its global place is
    // (h 101, v 41).
    QDSetPortScreenPosition(world, 100, 40);
    SetOrigin(5, 7);  // local (5,7) is the buffer's first pixel and global (100,40)
    Point p{8, 6};
    LocalToGlobal(&p);
    EXPECT_EQ(p, (Point{41, 101}));
    GlobalToLocal(&p);
    EXPECT_EQ(p, (Point{8, 6}));

    // The new buffer has rows of 20 bytes, 5 pixels wide and 4 high. With the origin kept at (5,
    // 7), local (9, 10) is column 4 of row 3, index 3 * 5 + 4 = 19.
    ASSERT_EQ(QDSetPortPixels(world, reinterpret_cast<Ptr>(large.data()), 20, 5, 4), noErr);
    Rect bounds;
    GetPortBounds(world, &bounds);
    EXPECT_EQ(bounds, (Rect{7, 5, 11, 10}));  // the origin stays
    RGBColor black{0, 0, 0};
    SetCPixel(9, 10, &black);  // the far corner of the new buffer
    EXPECT_EQ(large[19], 0xFF000000u);
    EXPECT_EQ(small[5], 0xFFFFFFFFu);

    // Five pixels of four bytes need 20 bytes a row, so 16 is refused.
    EXPECT_EQ(QDSetPortPixels(world, reinterpret_cast<Ptr>(large.data()), 16, 5, 4), paramErr);  // rows too short
    GWorldPtr own;
    ASSERT_EQ(NewGWorld(&own, 32, &r, nullptr, nullptr, 0), noErr);
    // A world that NewGWorld gave pixels of its own cannot be pointed at a caller's buffer.
    EXPECT_EQ(QDSetPortPixels(own, reinterpret_cast<Ptr>(large.data()), 20, 5, 4), paramErr);
    DisposeGWorld(own);
    // The world is still current under the guard, so the port is cleared before the world is
    // disposed.
    SetPort(GrafPtr());
    DisposeGWorld(world);
}

TEST(Port, CurrentPortGuardAndStaleIds) {
    World a(2, 2), b(2, 2);
    // Building b made it the current port, so a is selected explicitly to give the guard something
    // else to restore.
    SetPort(a.get());
    {
        PortGuard guard(b.get());
        EXPECT_EQ(GetQDPort(), b.get());
    }
    EXPECT_EQ(GetQDPort(), a.get());
    GWorldPtr gone;
    Rect r{0, 0, 1, 1};
    ASSERT_EQ(NewGWorld(&gone, 8, &r, nullptr, nullptr, 0), noErr);
    DisposeGWorld(gone);
    GWorldPtr again;
    ASSERT_EQ(NewGWorld(&again, 8, &r, nullptr, nullptr, 0), noErr);
    EXPECT_NE(gone, again);  // the slot is reused with a new generation
    EXPECT_FALSE(IsValidPort(gone));
    EXPECT_EQ(GetPortRecord(gone), nullptr);
    DisposeGWorld(again);
}

TEST(Port, OriginAndGlobalCoordinates) {
    World w(4, 4, 32, 10, 20);  // bounds (top 20, left 10)
    // Global coordinates count from the buffer's first pixel here: 25 - 20 = 5 down and 12 - 10 =
    // 2 across.
    Point p{25, 12};
    LocalToGlobal(&p);
    EXPECT_EQ(p, (Point{5, 2}));
    // Moving the origin renumbers the pixels without moving them. Local and global coordinates now
    // agree, as the conversions at the end show.
    SetOrigin(0, 0);
    Rect r;
    GetPortBounds(w.get(), &r);
    EXPECT_EQ(r, (Rect{0, 0, 4, 4}));
    RGBColor black{0, 0, 0};
    SetCPixel(3, 0, &black);
    EXPECT_EQ(w.text(), rows({"...#", "....", "....", "...."}));
    p = Point{0, 3};
    LocalToGlobal(&p);
    EXPECT_EQ(p, (Point{0, 3}));
    GlobalToLocal(&p);
    EXPECT_EQ(p, (Point{0, 3}));
}

TEST(Port, TextStateAndPen) {
    World w(2, 2);
    TextFont(3);
    TextSize(12);
    TextFace(bold | italic);
    TextMode(srcCopy);
    MoveTo(5, 6);
    // Move is relative, so the pen goes from (h 5, v 6) to (h 4, v 8), and the Point lists the
    // vertical first.
    Move(-1, 2);
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen, (Point{8, 4}));
    EXPECT_EQ(GetPortTextFont(w.get()), 3);
    EXPECT_EQ(GetPortTextSize(w.get()), 12);
    EXPECT_EQ(GetPortTextFace(w.get()), bold | italic);
    EXPECT_EQ(GetPortTextMode(w.get()), srcCopy);
}

// A 4x1 coverage ramp drawn over a grey-and-red row in every text mode.
TEST(Coverage, ModesOverColouredPixels) {
    // The ramp runs from no coverage through about half to full. The last two pixels are both
    // full, over red and over white, to show how a mode treats different backgrounds.
    const std::uint8_t ramp[4] = {0, 128, 255, 255};
    // Coverage blends each pixel from its old colour towards a target: the fore colour for srcOr,
    // the inverted pixel for srcXor, the back colour for srcBic. For srcOr at 128, red goes from
    // 0x80 towards 0 and lands on 0x40. The mode srcCopy blends from back to fore colour and
    // ignores what was there, and notSrcOr is srcOr with the coverage turned round, so coverage 0
    // paints solid blue.
    struct Case {
        SInt16 mode;
        std::uint32_t expect[4];
    };
    // Fore colour blue, back colour yellow; the row starts 808080 808080 FF0000 FFFFFF.
    const Case cases[] = {
        {srcOr, {0x808080, 0x4040C0, 0x0000FF, 0x0000FF}},
        {srcCopy, {0xFFFF00, 0x7F7F80, 0x0000FF, 0x0000FF}},
        {srcXor, {0x808080, 0x7F7F7F, 0x00FFFF, 0x000000}},
        {srcBic, {0x808080, 0xC0C040, 0xFFFF00, 0xFFFF00}},
        {notSrcOr, {0x0000FF, 0x4040BF, 0xFF0000, 0xFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A fresh world for each case keeps one mode's pixels and colours out of the next.
        World w(4, 1);
        RGBColor grey{0x8080, 0x8080, 0x8080}, red{0xFFFF, 0, 0};
        SetCPixel(0, 0, &grey);
        SetCPixel(1, 0, &grey);
        SetCPixel(2, 0, &red);
        RGBColor blue{0, 0, 0xFFFF}, yellow{0xFFFF, 0xFFFF, 0};
        RGBForeColor(&blue);
        RGBBackColor(&yellow);
        TextMode(c.mode);
        QDDrawCoverage(ramp, 4, 1, 4, 0, 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w.pixel(i, 0), c.expect[i]) << i;
    }
}

TEST(Coverage, ClippedAtEveryDepthAndHiddenPen) {
    // The partial values are placed so that the picture is the same at every depth: the 200 of the
    // first draw falls outside the clip, and its 100 at (2, 2) is covered by a full 255 of the
    // second.
    const std::uint8_t glyph[9] = {255, 255, 255, 0, 255, 0, 200, 255, 100};
    for (int depth : {1, 8, 16, 32}) {
        SCOPED_TRACE(depth);
        World w(4, 4, depth);
        Rect clip{1, 1, 4, 4};
        RgnHandle rgn = NewRgn();
        RectRgn(rgn, &clip);
        SetClip(rgn);
        // The region goes as soon as the clip is set, so the port has to hold its own copy for the
        // draws below.
        DisposeRgn(rgn);
        QDDrawCoverage(glyph, 3, 3, 3, 0, 0);
        QDDrawCoverage(glyph, 3, 3, 3, 2, 2);  // partly outside the port
        EXPECT_EQ(w.text(), rows({"....", ".#..", ".###", "...#"}));
        // With the pen shown, this draw would blacken (2, 1), so unchanged text proves that a
        // hidden pen stops coverage too.
        HidePen();
        QDDrawCoverage(glyph, 3, 3, 3, 1, 0);
        ShowPen();
        EXPECT_EQ(w.text(), rows({"....", ".#..", ".###", "...#"}));
    }
}

} // namespace
