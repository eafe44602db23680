// Pictures back to parts: parts drawn into a picture come back as the same
// parts; the rules the gather procedures share; comment blocks (groups, text
// blocks, polygons) and pictures a hostile program could put on the clipboard.
#include "clipboard/clipboardservices.h"
#include "clipboard/gather.h"
#include "foundation/nomemory.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/movies.h"
#include "platform/quickdraw.h"
#include "platform/scrap.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "tests/render/renderfixture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

// Drawing calls are recorded into a picture, pictospot turns the picture into a list of spot
// entries, and the tests compare those entries with what was drawn. Entries are copied out as
// values, but their contents are still handles, so they are read before freelist is called on the
// list. Text contents are decoded by two small helpers, and a group's contents are read as another
// list. The image tests share mainglobals.clipclut: they set it before gathering, read colours
// from it, then dispose of it. Other pictures come from hand-written bytes, netpbm tools, spotopic
// or the scrap.
std::vector<spot> partsof(Handle list) {
    std::vector<spot> out;
    for (Size i = 0, n = entrycount<spot>(list); i < n; ++i) out.push_back(loadentry<spot>(list, i));
    return out;
}

// The parts gathered from what draw() records in a picture over frame.
template <class Draw> Handle gathered(Draw draw, Rect frame = rect(0, 0, 200, 150)) {
    PicHandle picture = OpenPicture(&frame);
    draw();
    ClosePicture();
    // The picture is killed before the list is returned, so the parts must hold their own data.
    // The caller frees the list.
    Handle list = pictospot(picture);
    KillPicture(picture);
    return list;
}

// Packed text is a two-byte run count, 20 bytes for each run, the characters, then 14 closing
// bytes. "One" with a single run takes 2 + 20 + 3 + 14 = 39 bytes, so its characters lie from 22
// up to 25. Missing or too short contents give an empty string.
std::string textof(const spot& s) {
    Handle h = s.contents;
    if (!h || GetHandleSize(h) < 2) return {};
    SInt16 runs;
    std::memcpy(&runs, derefread(h), 2);
    const Size start = 2 + Size(runs) * 20;
    const Size end = GetHandleSize(h) - 14;
    if (end < start) return {};
    return std::string(reinterpret_cast<const char*>(derefread(h)) + start, std::size_t(end - start));
}

// Contents that are missing or shorter than the count itself are reported as 0 runs.
SInt16 runcount(const spot& s) {
    SInt16 runs = 0;
    if (s.contents && GetHandleSize(s.contents) >= 2) std::memcpy(&runs, derefread(s.contents), 2);
    return runs;
}

// Pattern modes 8 to 15 lose 8 to become source modes, as 11 gives 3 and 15 gives 7. Modes 3, 32
// and 39 pass unchanged, while 36 and the out-of-range values -1, 16 and 50 fall back to 0. Invert
// with mode 8 gives 2, the exclusive-or mode, and an unknown verb with mode 8 gives 0.
TEST(GatherRules, TransferModeOfAShape) {
    struct Case {
        GrafVerb verb;
        SInt16 penmode, mode;
    } cases[] = {
        {kQDGrafVerbInvert, 8, 2}, {kQDGrafVerbErase, 8, 0},  {kQDGrafVerbFrame, 8, 0},
        {kQDGrafVerbPaint, 11, 3}, {kQDGrafVerbFill, 3, 3},    {kQDGrafVerbFrame, 15, 7},
        {kQDGrafVerbFrame, 32, 32}, {kQDGrafVerbFrame, 36, 0}, {kQDGrafVerbFrame, 39, 39},
        {kQDGrafVerbFrame, 16, 0}, {kQDGrafVerbFrame, 50, 0},  {kQDGrafVerbFrame, -1, 0},
        {GrafVerb(5), 8, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(gathermode(c.verb, c.penmode), c.mode) << c.verb << " " << c.penmode;
}

// A negative sweep is turned round by moving the start to its other end: 45 with -90 starts at
// -45, which is 315, and sweeps 90. Starts are brought into 0 to 359, so -725 with -10 goes to
// -735 and then 345. A sweep of 720 is cut to 360.
TEST(GatherRules, ArcAnglesAreNormalised) {
    struct Case {
        SInt16 start, arc, wantstart, wantarc;
    } cases[] = {
        {45, -90, 315, 90}, {0, 90, 0, 90},     {400, 30, 40, 30},    {-30, 60, 330, 60},
        {10, 720, 10, 360}, {-725, -10, 345, 10}, {359, 1, 359, 1},
    };
    for (const Case& c : cases) {
        SInt16 start = c.start, arc = c.arc;
        normalisearc(&start, &arc);
        EXPECT_EQ(start, c.wantstart) << c.start << " " << c.arc;
        EXPECT_EQ(arc, c.wantarc) << c.start << " " << c.arc;
    }
}

TEST(GatherRules, PatternOfAVerb) {
    CardWindow window;
    Pattern pen, fill;
    // Each byte differs from its neighbours, so the first and last bytes tell the sources apart:
    // the pen runs from 0x00 to 0x77, the fill from 0xF0 down to 0xE9.
    for (int i = 0; i < 8; ++i) pen.pat[i] = UInt8(0x11 * i), fill.pat[i] = UInt8(0xF0 - i);
    PenPat(&pen);
    // gatherpat is passed no fill pattern and reads it from the current port, so it has to be set
    // in the port record.
    GetPortRecord(GetQDPort())->fillPat = fill;
    Pattern other;
    std::memset(&other, 0x5A, sizeof other);
    struct Case {
        GrafVerb verb;
        UInt8 first, last;
    } cases[] = {{kQDGrafVerbFrame, 0x00, 0x77}, {kQDGrafVerbPaint, 0x00, 0x77}, {kQDGrafVerbErase, 0, 0},
                 {kQDGrafVerbInvert, 0xFF, 0xFF}, {kQDGrafVerbFill, 0xF0, 0xE9}, {GrafVerb(7), 0x5A, 0x5A}};
    // Frame and paint take the pen's pattern, erase gives all zeros, invert all ones and fill the
    // port's fill pattern. An unknown verb returns the pattern passed in.
    for (const Case& c : cases) {
        const Pattern p = gatherpat(c.verb, other);
        EXPECT_EQ(p.pat[0], c.first) << c.verb;
        EXPECT_EQ(p.pat[7], c.last) << c.verb;
    }
}

TEST(GatherRules, CleanClutFixesEntriesAndEnds) {
    Handle table = NewHandleClear(40);  // a short table grows to the full size
    // The filler makes every checked field wrong beforehand; 0xABAB in the flags, for example, has
    // the high bit that must end up clear.
    std::memset(deref(table), 0xAB, 40);
    cleanclut(table, 1234);
    // A full table is an 8-byte header and 256 entries of 8 bytes: 8 + 2048 = 2064.
    ASSERT_EQ(GetHandleSize(table), 2064);
    const UInt8* p = derefread(table);
    SInt32 seed;
    UInt16 flags;
    SInt16 size;
    std::memcpy(&seed, p, 4), std::memcpy(&flags, p + 4, 2), std::memcpy(&size, p + 6, 2);
    EXPECT_EQ(seed, 1234);
    EXPECT_EQ(flags & 0x8000, 0);
    // The size field holds the number of the last entry, not the count of entries.
    EXPECT_EQ(size, 255);
    // The 40 bytes had room for entries 0 to 3 only, so 128 and 255 test the part that was added.
    // Each entry's value must be its own index, with white at 0 and black at 255.
    for (int i : {0, 1, 128, 255}) {
        ColorSpec e;
        std::memcpy(&e, p + 8 + i * 8, 8);
        EXPECT_EQ(e.value, i);
        if (i == 0) {
            EXPECT_EQ(e.rgb.red, 65535);
        }
        if (i == 255) {
            EXPECT_EQ(e.rgb.blue, 0);
        }
    }
    DisposeHandle(table);
}

TEST(Gather, FillThenFrameOfTheSameShapeIsOnePart) {
    CardWindow window;
    struct Case {
        const char* name;
        Rect framed;
        size_t parts;
    } cases[] = {{"same", rect(10, 10, 50, 40), 1}, {"other", rect(12, 10, 50, 40), 2}};
    // A frame is joined to the fill before it only when the rectangles are equal. Moving the left
    // edge from 10 to 12 is enough to keep them apart, and then the first part is only filled and
    // the second only framed.
    for (const Case& c : cases) {
        const Rect filledrect = rect(10, 10, 50, 40);
        Handle list = gathered([&] {
            PaintOval(&filledrect);
            FrameOval(&c.framed);
        });
        const std::vector<spot> parts = partsof(list);
        ASSERT_EQ(parts.size(), c.parts) << c.name;
        EXPECT_EQ(parts[0].style, styleoval);
        EXPECT_TRUE(spotfilled(parts[0]));
        EXPECT_EQ(spotframed(parts[0]), c.parts == 1) << c.name;
        if (c.parts == 2) {
            EXPECT_TRUE(spotframed(parts[1]) && !spotfilled(parts[1]));
        }
        freelist(list);
    }
}

TEST(Gather, ArcWithNegativeAngleIsStoredPositive) {
    CardWindow window;
    const Rect oval = rect(20, 20, 120, 100);
    Handle list = gathered([&] { PaintArc(&oval, 45, -90); });
    const std::vector<spot> parts = partsof(list);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].style, stylearc);
    EXPECT_EQ(spotstartangle(parts[0]), 315);
    EXPECT_EQ(spotarcangle(parts[0]), 90);
    // The angles are measured on the whole oval, so the part must keep that oval and not just the
    // piece that was drawn.
    const Rect kept = spotoval(parts[0]);
    EXPECT_TRUE(EqualRect(&kept, &oval));
    freelist(list);
}

TEST(Gather, LinesThatGiveNoPart) {
    CardWindow window;
    struct Case {
        const char* name;
        Point from, to;
        SInt16 pen;
        size_t parts;
    } cases[] = {
        {"ordinary", pt(10, 10), pt(80, 60), 1, 1}, {"within one pixel", pt(10, 10), pt(11, 11), 1, 0},
        {"zero pen", pt(10, 10), pt(80, 60), 0, 0},  {"outside the frame", pt(10, 10), pt(400, 60), 1, 0},
    };
    // The part that is kept runs against the drawing: its start is (80, 60), where the pen
    // stopped, and its end is (10, 10). A line is dropped when it spans at most one pixel each
    // way, when the pen has no size, or when it reaches h 400 in a frame 200 wide, even though it
    // starts inside.
    for (const Case& c : cases) {
        Handle list = gathered([&] {
            PenSize(c.pen, c.pen);
            MoveTo(c.from.h, c.from.v);
            LineTo(c.to.h, c.to.v);
            PenSize(1, 1);
        });
        EXPECT_EQ(entrycount<spot>(list), Size(c.parts)) << c.name;
        if (c.parts == 1) {
            const spot s = loadentry<spot>(list, 0);
            EXPECT_EQ(s.style, styleline);
            const Point a = spotlinestart(s), b = spotlineend(s);
            EXPECT_TRUE(a.h == c.to.h && a.v == c.to.v && b.h == c.from.h && b.v == c.from.v) << c.name;
        }
        freelist(list);
    }
}

TEST(Gather, TextBlockIsOnePartWithARunPerDrawing) {
    CardWindow window;
    // Picture comments 150 and 151 open and close a text block. The same two strings are drawn
    // with and without them, so the comments alone account for the different number of parts.
    auto draw = [](bool block) {
        Handle data = NewHandleClear(8);
        deref(data)[0] = 2;  // centred
        if (block) PicComment(150, 8, data);
        MoveTo(10, 20);
        DrawText("One", 0, 3);
        MoveTo(10, 40);
        DrawText("Two", 0, 3);
        if (block) PicComment(151, 0, Handle());
        DisposeHandle(data);
    };
    Handle blocked = gathered([&] { draw(true); });
    std::vector<spot> parts = partsof(blocked);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].style, styletextgraphic);
    EXPECT_EQ(runcount(parts[0]), 2);
    EXPECT_EQ(textof(parts[0]), "OneTwo");
    SInt16 alignment;
    // The alignment is the first field of the 14 closing bytes. The comment's 2 for centred is
    // stored in the part as 1.
    std::memcpy(&alignment, derefread(parts[0].contents) + GetHandleSize(parts[0].contents) - 14, 2);
    EXPECT_EQ(alignment, 1);
    // The rectangle must cover both lines, from above the baseline at 20 to below the one at 40.
    EXPECT_LT(parts[0].rect.top, 20);
    EXPECT_GT(parts[0].rect.bottom, 40);
    freelist(blocked);

    Handle loose = gathered([&] { draw(false); });
    parts = partsof(loose);
    // Without the block each drawing call becomes a part of its own with a single run.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(textof(parts[0]), "One");
    EXPECT_EQ(textof(parts[1]), "Two");
    EXPECT_EQ(runcount(parts[1]), 1);
    freelist(loose);
}

TEST(Gather, NestedGroupsGiveNestedGroupParts) {
    CardWindow window;
    const Rect a = rect(10, 10, 30, 30), b = rect(50, 40, 90, 70), c = rect(100, 5, 120, 20);
    // Comment 140 opens a group and 141 closes the innermost open one. The last rectangle is drawn
    // after both are closed, so it lands beside the outer group and not in it.
    Handle list = gathered([&] {
        PicComment(140, 0, Handle());
        PaintRect(&a);
        PicComment(140, 0, Handle());
        PaintOval(&b);
        MoveTo(60, 60);
        DrawText("In", 0, 2);
        PicComment(141, 0, Handle());
        PicComment(141, 0, Handle());
        PaintRect(&c);
    });
    const std::vector<spot> parts = partsof(list);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts[0].style, stylegroup);
    EXPECT_EQ(parts[1].style, stylerect);
    const Rect outer = parts[0].rect;
    // The outer group's rectangle is the union of a, (10, 10, 30, 30), and b, (50, 40, 90, 70).
    // The text starts inside b and must not widen it.
    const Rect both = rect(10, 10, 90, 70);
    EXPECT_TRUE(EqualRect(&outer, &both));
    const std::vector<spot> inner = partsof(parts[0].contents);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0].style, stylerect);
    ASSERT_EQ(inner[1].style, stylegroup);
    const std::vector<spot> innermost = partsof(inner[1].contents);
    ASSERT_EQ(innermost.size(), 2u);
    EXPECT_EQ(innermost[0].style, styleoval);
    EXPECT_EQ(innermost[1].style, styletextgraphic);
    EXPECT_EQ(textof(innermost[1]), "In");
    EXPECT_TRUE(EqualRect(&innermost[0].rect, &b));
    freelist(list);
}

TEST(Gather, PolygonBlockTakesItsLines) {
    CardWindow window;
    // Comments 160 and 161 enclose a polygon, so the three lines between them give one framed part
    // instead of three line parts. Its box comes from the corners: h from 10 to 60 and v from 10
    // to 50.
    Handle list = gathered([&] {
        PicComment(160, 0, Handle());
        MoveTo(10, 10);
        LineTo(60, 10);
        LineTo(40, 50);
        LineTo(10, 10);
        PicComment(161, 0, Handle());
    });
    const std::vector<spot> parts = partsof(list);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].style, stylepolygon);
    EXPECT_TRUE(spotframed(parts[0]));
    const Rect box = rect(10, 10, 60, 50);
    EXPECT_TRUE(EqualRect(&parts[0].rect, &box));
    freelist(list);
}

TEST(Gather, SmallOrMissingPicturesGiveAnEmptyList) {
    CardWindow window;
    // A picture starts with a two-byte size and an eight-byte frame, so 9 bytes is one short of
    // the smallest header.
    Handle tiny = NewHandleClear(9);
    for (PicHandle picture : {PicHandle(tiny), PicHandle()}) {
        Handle list = pictospot(picture);
        // The result must be a real handle of size 0, not a null one, so that callers can count
        // and dispose of it in the usual way.
        ASSERT_TRUE(list);
        EXPECT_EQ(GetHandleSize(list), 0);
        DisposeHandle(list);
    }
    DisposeHandle(tiny);
}

TEST(Gather, ABufferThatCannotBeHadEmptiesTheList) {
    CardWindow window;
    // A one-bit image stretched over a large destination: its buffer (4.5
    // MB) is asked for first; refused, the whole list is dropped.
    std::vector<UInt8> pixels(2 * 8, 0xAA);
    const Rect small = rect(0, 0, 8, 8);
    BitMap source{Ptr(pixels.data()), 2, small};
    const Rect frame = rect(0, 0, 200, 150);
    PicHandle picture = OpenPicture(&frame);
    const Rect ordinary = rect(10, 10, 40, 40);
    // This part comes before the image, so the limited round shows that parts already gathered are
    // dropped too: 2 parts without a limit, 0 with one.
    PaintRect(&ordinary);
    const Rect large = rect(0, 0, 6000, 6000);
    CopyBits(&source, GetPortBitMapForCopyBits(GetQDPort()), &small, &large, srcCopy, RgnHandle());
    ClosePicture();
    struct Case {
        bool limited;
        Size parts;
    } cases[] = {{false, 2}, {true, 0}};
    for (const Case& c : cases) {
        nomemoryreset();
        // At one bit a pixel the image needs 6000 / 8 * 6000 = 4,500,000 bytes. An allowance of
        // 4,000,000 refuses that buffer but leaves ample room for small allocations.
        if (c.limited) SetMemoryLimitForTesting(MemoryInUse() + 4000000);
        Handle list = pictospot(picture);
        // The limit covers the whole process, so it is lifted before the list is examined.
        SetMemoryLimitForTesting(0);
        ASSERT_TRUE(list);
        EXPECT_EQ(entrycount<spot>(list), c.parts) << c.limited;
        freelist(list);
    }
    KillPicture(picture);
}

// A version 2 picture of one 4 by 4 8-bit image with pixels 0..15, whose
// table's entry i is (i, 2i, 3i) in 8-bit components.
PicHandle eightbitpicture() {
    // Picture data is big-endian, so w appends the high byte first and l appends the high word
    // first; r4 writes a rectangle as top, left, bottom, right.
    std::vector<UInt8> v;
    auto w = [&](int x) { v.push_back(UInt8(x >> 8)), v.push_back(UInt8(x)); };
    auto l = [&](long x) { w(int(x >> 16)), w(int(x & 0xFFFF)); };
    auto r4 = [&](int t, int le, int b, int r) { w(t), w(le), w(b), w(r); };
    w(0), r4(0, 0, 4, 4);
    w(0x0011), w(0x02FF), w(0x0C00);
    for (int i = 0; i < 12; ++i) w(0);
    // The high bit of the row bytes marks a pixel map with a colour table rather than a plain
    // bitmap.
    w(0x0090), w(0x8000 | 4), r4(0, 0, 4, 4);
    w(0), w(0), l(0), l(0x00480000), l(0x00480000);
    w(0), w(8), w(1), w(8), l(0), l(0), l(0);
    l(0), w(0), w(255);
    // Multiplying by 0x101 widens a byte to a 16-bit component, so entry 5 has green 10, stored as
    // 0x0A0A. The products wrap at 256: entry 100 has blue 300 - 256 = 44.
    for (int i = 0; i < 256; ++i) w(i), w(i * 0x101), w((2 * i & 0xFF) * 0x101), w((3 * i & 0xFF) * 0x101);
    r4(0, 0, 4, 4), r4(0, 0, 4, 4), w(0);
    // Rows shorter than 8 bytes are stored unpacked in a picture, so the pixels follow directly
    // without byte counts.
    for (int i = 0; i < 16; ++i) v.push_back(UInt8(i));
    w(0x00FF);
    Handle pic{};
    EXPECT_EQ(PtrToHand(v.data(), &pic, Size(v.size())), noErr);
    return PicHandle(pic);
}

TEST(Gather, EightBitImageKeepsItsIndexesAndTable) {
    CardWindow window;
    // Gathering fills this table, so it starts as an empty handle and is expected to have grown to
    // the full 2064 bytes.
    mainglobals.clipclut = NewHandle(0);
    PicHandle picture = eightbitpicture();
    Handle list = pictospot(picture);
    KillPicture(picture);
    ASSERT_EQ(entrycount<spot>(list), 1);
    const spot s = loadentry<spot>(list, 0);
    EXPECT_EQ(s.style, stylebitmap);
    EXPECT_EQ(spotcolorflag(s), 1);
    ASSERT_TRUE(s.contents);
    ASSERT_GE(GetHandleSize(s.contents), 4 * 4);
    // 4 pixels a row at 8 bits: the rows may be padded.
    const Size row = GetHandleSize(s.contents) / 4;
    // The colours of the image's table keep their indexes in the clipboard
    // table, except black at 0, which the cleaned table makes white: its
    // pixel takes a black (or nearly black) entry instead.
    for (int i = 1; i < 16; ++i) EXPECT_EQ(derefread(s.contents)[(i / 4) * row + i % 4], i) << i;
    const int black = derefread(s.contents)[0];
    ColorSpec entry;
    std::memcpy(&entry, derefread(mainglobals.clipclut) + 8 + black * 8, 8);
    // The bounds leave room for entries 1 and 2, which are (1, 2, 3) and (2, 4, 6), as well as for
    // true black at 255.
    EXPECT_LE(entry.rgb.red >> 8, 2) << black;
    EXPECT_LE(entry.rgb.blue >> 8, 6) << black;
    ASSERT_EQ(GetHandleSize(mainglobals.clipclut), 2064);
    ColorSpec e;
    std::memcpy(&e, derefread(mainglobals.clipclut) + 8 + 5 * 8, 8);
    EXPECT_EQ(e.rgb.green >> 8, 10);
    freelist(list);
    DisposeHandle(mainglobals.clipclut);
    mainglobals.clipclut = Handle();
}

TEST(Gather, ImageAsPictureDataWhenPastingPictures) {
    CardWindow window;
    // With this global set, the same picture gives a rectangle part that carries the image in alts
    // and has no contents. It is put back to 0 as soon as the list is made, because later
    // gathering in the same process reads it too.
    mainglobals.pastepicturedata = 1;
    PicHandle picture = eightbitpicture();
    Handle list = pictospot(picture);
    KillPicture(picture);
    mainglobals.pastepicturedata = 0;
    ASSERT_EQ(entrycount<spot>(list), 1);
    const spot s = loadentry<spot>(list, 0);
    EXPECT_EQ(s.style, stylerect);
    const Rect want = rect(0, 0, 4, 4);
    EXPECT_TRUE(EqualRect(&s.rect, &want));
    EXPECT_TRUE(Handle(s.alts));  // the picture info and its picture
    EXPECT_FALSE(Handle(s.contents));
    (void)dumpspot(list);
}

// A picture another program wrote (netpbm's converter: an 8-bit image and
// its table) becomes one bitmap part whose pixels name the PPM's colours in
// the clipboard's colour table.
TEST(Gather, ForeignImagePictureBecomesABitmapPart) {
    if (!std::filesystem::exists("/usr/bin/ppmtopict")) GTEST_SKIP() << "netpbm is not installed";
    CardWindow window;
    mainglobals.clipclut = NewHandle(0);
    testsupport::TempDir dir;
    const int w = 13, h = 5;
    static const std::uint32_t palette[] = {0xFFFFFF, 0x000000, 0xFF0000, 0x00CC66, 0x3366FF};
    // Neighbouring pixels differ and each row is shifted by two, so a wrong row length shows up at
    // once. At x 3, y 1 the index is (3 + 2) % 5 = 0, which is white.
    auto colour = [](int x, int y) { return palette[std::size_t((x + 2 * y) % 5)]; };
    {
        // The inner block closes the stream, which flushes the file before the converter opens it.
        std::ofstream f(dir / "in.ppm", std::ios::binary);
        f << "P6\n" << w << " " << h << "\n255\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) f.put(char(colour(x, y) >> 16)).put(char(colour(x, y) >> 8)).put(char(colour(x, y)));
    }
    testsupport::runcommand("/usr/bin/ppmtopict " + (dir / "in.ppm").string() + " > " + (dir / "out.pict").string() +
                            " 2>/dev/null");
    std::vector<unsigned char> file = testsupport::readfile(dir / "out.pict");
    ASSERT_GT(file.size(), 512u);
    Handle pic;
    // A PICT file begins with 512 bytes that are not part of the picture, so the handle starts
    // after them.
    ASSERT_EQ(PtrToHand(file.data() + 512, &pic, Size(file.size() - 512)), noErr);
    Handle list = pictospot(PicHandle(pic));
    DisposeHandle(pic);
    ASSERT_EQ(entrycount<spot>(list), 1);
    const spot s = loadentry<spot>(list, 0);
    EXPECT_EQ(s.style, stylebitmap);
    EXPECT_EQ(s.rect.right - s.rect.left, w);
    ASSERT_EQ(GetHandleSize(mainglobals.clipclut), 2064);
    // The row length is taken from the size of the contents, because 13 pixels need not fill a
    // padded row.
    const Size row = GetHandleSize(s.contents) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int index = derefread(s.contents)[y * row + x];
            ColorSpec e;
            std::memcpy(&e, derefread(mainglobals.clipclut) + 8 + index * 8, 8);
            // The high byte of each 16-bit component is packed as 0xRRGGBB, the form the palette
            // uses.
            const std::uint32_t got = (std::uint32_t(e.rgb.red >> 8) << 16) | (std::uint32_t(e.rgb.green >> 8) << 8) |
                                      (e.rgb.blue >> 8);
            ASSERT_EQ(got, colour(x, y)) << x << "," << y << " index " << index;
        }
    freelist(list);
    DisposeHandle(mainglobals.clipclut);
    mainglobals.clipclut = Handle();
}

// An image with direct pixels and no table of its own (a PNG another
// program put on the clipboard) becomes a bitmap part in the default colour
// table, keeping its colours: with no 'clut' among the application's
// resources it used to come out black.
TEST(Gather, DirectPixelImageKeepsItsColoursInTheDefaultTable) {
    if (!std::filesystem::exists("/usr/bin/pnmtopng")) GTEST_SKIP() << "netpbm is not installed";
    CardWindow window;
    mainglobals.clipclut = NewHandle(0);
    testsupport::TempDir dir;
    const int w = 4, h = 2;
    // Both rows of the image hold these four colours, so the index found in the upper row must
    // appear again in the row below.
    static const std::uint32_t colours[] = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF};
    {
        std::ofstream f(dir / "in.ppm", std::ios::binary);
        f << "P6\n" << w << " " << h << "\n255\n";
        for (int y = 0; y < h; ++y)
            for (const std::uint32_t c : colours) f.put(char(c >> 16)).put(char(c >> 8)).put(char(c));
    }
    testsupport::runcommand("/usr/bin/pnmtopng " + (dir / "in.ppm").string() + " > " + (dir / "in.png").string() +
                            " 2>/dev/null");
    std::vector<unsigned char> png = testsupport::readfile(dir / "in.png");
    ASSERT_FALSE(png.empty());
    Handle data;
    ASSERT_EQ(PtrToHand(png.data(), &data, Size(png.size())), noErr);
    PicHandle pic{};
    ComponentInstance importer = OpenDefaultComponent(GraphicsImporterComponentType, FOUR_CHAR_CODE("PNGf"));
    ASSERT_TRUE(importer);
    ASSERT_EQ(GraphicsImportSetDataHandle(importer, data), noErr);
    // The importer reads the PNG from data, so both stay alive until the picture has been made.
    ASSERT_EQ(GraphicsImportGetAsPicture(importer, &pic), noErr);
    CloseComponent(importer);
    DisposeHandle(data);
    Handle list = pictospot(pic);
    DisposeHandle(Handle(pic));
    ASSERT_EQ(entrycount<spot>(list), 1);
    const spot s = loadentry<spot>(list, 0);
    EXPECT_EQ(s.style, stylebitmap);
    ASSERT_EQ(GetHandleSize(mainglobals.clipclut), 2064);
    const Size row = GetHandleSize(s.contents) / h;
    for (int x = 0; x < w; ++x) {
        const int index = derefread(s.contents)[x];
        ColorSpec e;
        std::memcpy(&e, derefread(mainglobals.clipclut) + 8 + index * 8, 8);
        const std::uint32_t got = (std::uint32_t(e.rgb.red >> 8) << 16) | (std::uint32_t(e.rgb.green >> 8) << 8) |
                                  (e.rgb.blue >> 8);
        // The colours must match exactly; a merely close entry of the table fails.
        EXPECT_EQ(got, colours[x]) << x << " index " << index;
        EXPECT_EQ(derefread(s.contents)[row + x], index) << x;
    }
    freelist(list);
    DisposeHandle(mainglobals.clipclut);
    mainglobals.clipclut = Handle();
}

TEST(Gather, PartsComeBackFromTheirPicture) {
    CardWindow window;
    spot box = filled(part(stylerect, rect(10, 10, 60, 40)), true, false);
    spot oval = filled(part(styleoval, rect(70, 10, 120, 50)), false, true);
    spot line = part(styleline, rect(10, 60, 80, 90));
    setspotline(line, pt(10, 60), pt(80, 90));
    line = filled(line, false, true);
    spot poly = filled(part(stylepolygon, rect(100, 60, 150, 100)), false, true);
    // The first corner is repeated at the end to close the outline.
    poly.contents = polygon({pt(100, 60), pt(150, 80), pt(110, 100), pt(100, 60)});
    std::vector<UInt8> bits(4 * 16);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = UInt8(i * 37);
    spot bitmap = part(stylebitmap, rect(160, 10, 176, 26));
    bitmap.contents = NewHandle(Size(bits.size()));
    std::memcpy(deref(bitmap.contents), bits.data(), bits.size());
    spot text = filled(part(styletextgraphic, rect(10, 100, 90, 130)), false, false);
    text.contents = packedtext("Words");
    spot child1 = filled(part(stylerect, rect(130, 110, 150, 130)), false, true);
    spot child2 = filled(part(styleoval, rect(155, 110, 190, 140)), true, false);
    spot group = part(stylegroup, rect(130, 110, 190, 140));
    group.contents = partlist({child1, child2});
    // The checks at the end find the bitmap, the text and the group by their places 4, 5 and 6, so
    // the order here matters.
    Handle list = partlist({box, oval, line, poly, bitmap, text, group});
    PicHandle picture = spotopic(list);
    ASSERT_TRUE(picture);
    Handle back = pictospot(picture);
    KillPicture(picture);
    const std::vector<spot> want = partsof(list), got = partsof(back);
    // Stopping here on a different count keeps the indexes used below within the list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].style, want[i].style) << i;
        if (want[i].style == styletextgraphic) continue;  // its rectangle is the text's own
        if (want[i].style == styleline) {
            // A line can come back with its ends exchanged, so the check takes the smaller h and
            // the larger v of the two ends.
            const Point a = spotlinestart(got[i]), b = spotlineend(got[i]);
            EXPECT_EQ(std::min(a.h, b.h), 10);
            EXPECT_EQ(std::max(a.v, b.v), 90);
            continue;
        }
        EXPECT_TRUE(EqualRect(&got[i].rect, &want[i].rect)) << i;
        EXPECT_EQ(spotfilled(got[i]), spotfilled(want[i])) << i;
        EXPECT_EQ(spotframed(got[i]), spotframed(want[i])) << i;
    }
    ASSERT_EQ(got[6].style, stylegroup);
    const std::vector<spot> children = partsof(got[6].contents);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].style, stylerect);
    EXPECT_TRUE(spotframed(children[0]) && !spotfilled(children[0]));
    EXPECT_EQ(children[1].style, styleoval);
    EXPECT_TRUE(EqualRect(&children[1].rect, &child2.rect));
    ASSERT_EQ(got[4].style, stylebitmap);
    EXPECT_EQ(textof(got[5]), "Words");
    freelist(back);
    freelist(list);
}

TEST(Gather, APictureOnTheClipboardIsReadAsParts) {
    CardWindow window;
    mainglobals.clipspots = NewHandle(0);
    const Rect frame = rect(0, 0, 100, 100), a = rect(10, 10, 40, 40), b = rect(50, 50, 90, 80);
    PicHandle picture = OpenPicture(&frame);
    PaintRect(&a);
    FrameOval(&b);
    ClosePicture();
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    // Clearing makes a new scrap, so the reference is fetched after the clear and not before it.
    ScrapRef scrap{};
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, FOUR_CHAR_CODE("PICT"), 0, GetHandleSize(picture), derefread(picture)), noErr);
    // The scrap has its own copy of the bytes, so the picture can go before readesk looks at the
    // clipboard.
    KillPicture(picture);
    readesk();
    const std::vector<spot> parts = partsof(mainglobals.clipspots);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].style, stylerect);
    EXPECT_EQ(parts[1].style, styleoval);
    // The parts read in must have different ids, so that each can be told from the other.
    EXPECT_NE(parts[0].id, parts[1].id);
    freelist(mainglobals.clipspots);
    mainglobals.clipspots = Handle();
    (void)ClearCurrentScrap();
}

} // namespace
