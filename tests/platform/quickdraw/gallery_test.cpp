// Larger scenes compared with golden images: shapes, pens, patterns, transfer
// modes and text faces drawn into one world each.
#include "platform/fonts.h"
#include "platform/quickdraw.h"
#include "platform/quickdraw/modes.h"
#include "tests/platform/quickdraw/qdtest.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using qdtest::World;

// Takes the corners in left, top, right, bottom order, whereas Rect stores top, left, bottom,
// right. Filling a Rect directly with the same order of numbers would swap the axes.
Rect rect(int left, int top, int right, int bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// Draws text with its baseline starting at (h, v). DrawString wants a length byte followed by the
// characters, so the text must be at most 255 bytes long.
void label(int h, int v, const char* text) {
    Str255 s;
    s[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(s + 1, text, s[0]);
    MoveTo(SInt16(h), SInt16(v));
    DrawString(s);
}

TEST(Gallery, ShapesAndPens) {
    World world(420, 200);
    ASSERT_EQ(world.error(), noErr);
    Rect all = rect(0, 0, 420, 200);
    EraseRect(&all);
    Pattern gray, ltgray, dkgray;
    GetQDGlobalsGray(&gray);
    GetQDGlobalsLightGray(&ltgray);
    GetQDGlobalsDarkGray(&dkgray);

    // Row 1: framed shapes with a thin and a thick pen.
    for (int pen = 1; pen <= 3; pen += 2) {
        int top = pen == 1 ? 10 : 60;
        PenSize(SInt16(pen), SInt16(pen));
        Rect r = rect(10, top, 60, top + 40);
        FrameRect(&r);
        r = rect(70, top, 120, top + 40);
        FrameOval(&r);
        r = rect(130, top, 180, top + 40);
        FrameRoundRect(&r, 16, 16);
        r = rect(190, top, 240, top + 40);
        FrameArc(&r, 45, 270);
        MoveTo(250, SInt16(top));
        LineTo(300, SInt16(top + 40));
        MoveTo(300, SInt16(top));
        LineTo(250, SInt16(top + 40));
        // Between OpenPoly and ClosePoly the moves and lines are collected into the polygon
        // instead of being drawn. FramePoly then draws it with the current pen, and KillPoly frees
        // it.
        PolyHandle poly = OpenPoly();
        MoveTo(330, SInt16(top + 40));
        LineTo(355, SInt16(top));
        LineTo(380, SInt16(top + 40));
        LineTo(330, SInt16(top + 40));
        ClosePoly();
        FramePoly(poly);
        KillPoly(poly);
    }
    // Resets the 3-pixel pen left by the loop; the later reset likewise drops the last pattern, so
    // the shapes after it are painted solid.
    PenNormal();

    // Row 2: painted shapes in the standard patterns.
    const Pattern* pats[] = {&gray, &ltgray, &dkgray};
    for (int i = 0; i < 3; ++i) {
        PenPat(pats[i]);
        Rect r = rect(10 + i * 130, 110, 60 + i * 130, 150);
        PaintRect(&r);
        r = rect(70 + i * 130, 110, 120 + i * 130, 150);
        PaintOval(&r);
    }
    PenNormal();
    Rect r = rect(10, 160, 410, 190);
    InvertRect(&r);
    r = rect(20, 165, 120, 185);
    PaintArc(&r, 0, 90);
    EXPECT_TRUE(testsupport::matchesgolden("quickdraw/shapes", testsupport::capture(world.get())));
}

TEST(Gallery, TransferModesOverStripes) {
    World world(360, 120);
    ASSERT_EQ(world.error(), noErr);
    Rect all = rect(0, 0, 360, 120);
    EraseRect(&all);
    // Vertical stripes of colour under every mode.
    const RGBColor stripes[] = {{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0, 0, 0xFFFF}, {0, 0, 0}};
    // Stripes are 6 pixels wide at a spacing of 12, so white gaps remain and the modes are also
    // seen over white. One cycle of four colours spans 48 pixels, and a patch is 76 wide, so a
    // patch meets all of them.
    for (int x = 0; x < 360; x += 12) {
        RGBForeColor(&stripes[(x / 12) % 4]);
        Rect s = rect(x, 0, x + 6, 120);
        PaintRect(&s);
    }
    // The set bits of the pattern take the foreground colour. Without this they would be green,
    // the colour of the last stripe: 348 / 12 = 29 and 29 % 4 = 1.
    ForeColor(blackColor);
    Pattern gray;
    GetQDGlobalsGray(&gray);
    const SInt16 modes[] = {patCopy, patOr, patXor, patBic, notPatCopy, notPatOr, notPatXor, notPatBic};
    for (int i = 0; i < 8; ++i) {
        PenMode(modes[i]);
        PenPat(&gray);
        // Lays the modes out in four columns and two rows. For i = 5 the column is 1 and the row
        // 1, giving a patch from (96, 64) to (172, 112).
        Rect r = rect(8 + (i % 4) * 88, 8 + (i / 4) * 56, 84 + (i % 4) * 88, 56 + (i / 4) * 56);
        PaintRect(&r);
    }
    PenNormal();
    EXPECT_TRUE(testsupport::matchesgolden("quickdraw/modes", testsupport::capture(world.get())));
}

TEST(Gallery, TextFaces) {
    World world(360, 200);
    ASSERT_EQ(world.error(), noErr);
    Rect all = rect(0, 0, 360, 200);
    EraseRect(&all);
    struct Row {
        SInt16 font;
        SInt16 size;
        SInt16 face;
        const char* text;
    } rows[] = {
        {3, 12, normal, "Geneva 12 plain"},     {21, 12, bold, "Helvetica 12 bold"},
        {20, 14, italic, "Times 14 italic"},    {22, 12, underline, "Courier 12 underline"},
        {4, 10, normal, "Monaco 10: 0123456789"}, {21, 18, outline, "Outline 18"},
        {21, 18, shadow, "Shadow 18"},          {3, 12, condense, "Geneva condensed"},
        {3, 12, extend, "Geneva extended"},
    };
    int v = 18;
    for (const Row& row : rows) {
        TextFont(row.font);
        TextSize(row.size);
        TextFace(row.face);
        label(10, v, row.text);
        // The advance depends on the row just drawn, not the one to come. The nine baselines run
        // from 18 to 190 in a world 200 high, so another row needs a taller world.
        v += row.size + 8;
    }
    EXPECT_TRUE(testsupport::matchesgolden("quickdraw/text", testsupport::capture(world.get())));
}

} // namespace
