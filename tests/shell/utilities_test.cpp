/*
 * Checks the small shell helpers: hit tests on points and lines, bitmap row sizes, patterns,
 * handle swapping, double clicks, new scripts, default names and colour lookup. The tests of plain
 * functions stand alone. Those that go through mainglobals run on the Shell fixture, and most of
 * them call prepare() before the helper. Double clicks depend on the order of calls, since each
 * result rests on the click before it.
 */
#include "shell/utilities.h"

#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "state/mainglobals.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using shelltest::Shell;

// Takes h before v, while Point stores v first; the braces swap them.
Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

TEST(ShellUtilities, PointNearALine) {
    struct Case {
        Point a, b, p;
        SInt16 slop;
        int hit;
    };
    const Case cases[] = {
        {pt(0, 0), pt(10, 10), pt(5, 6), 2, 1},
        {pt(0, 0), pt(10, 10), pt(5, 9), 2, 0},
        {pt(0, 0), pt(10, 10), pt(13, 13), 2, 0},   // on the line but past the end
        {pt(0, 5), pt(20, 5), pt(10, 6), 2, 1},     // horizontal: the box decides
        {pt(0, 5), pt(20, 5), pt(10, 8), 2, 0},
        {pt(3, 0), pt(3, 30), pt(2, 15), 1, 1},     // vertical
        {pt(3, 0), pt(3, 30), pt(6, 15), 3, 1},     // as far on the right as on the left
        {pt(3, 0), pt(3, 30), pt(7, 15), 3, 0},
        {pt(10, 10), pt(0, 0), pt(5, 6), 2, 1},     // either direction
    };
    for (const Case& c : cases)
        EXPECT_EQ(ptinline(c.a, c.b, c.p, c.slop), c.hit) << c.p.h << "," << c.p.v;
}

// With a slop of 2 around 10 the accepted coordinates are 8 to 11: 8 and 11 hit, 7 and 12 miss.
// The far edge is exclusive, as in a QuickDraw rectangle.
TEST(ShellUtilities, PointNearAPointReachesFurtherUpAndLeft) {
    EXPECT_EQ(localpt(pt(10, 10), pt(8, 8), 2), 1);
    EXPECT_EQ(localpt(pt(10, 10), pt(11, 11), 2), 1);
    EXPECT_EQ(localpt(pt(10, 10), pt(12, 12), 2), 0);
    EXPECT_EQ(localpt(pt(10, 10), pt(7, 10), 2), 0);
}

TEST(ShellUtilities, RowBytesAndSizeByDepth) {
    const Rect r{0, 0, 5, 13};  // 13 wide, 5 high
    struct Case {
        SInt16 depth;
        SInt32 rowbytes;
    };
    // At depth 8 the 13 bytes of a row are padded to 16, while depth 16 gives exactly 13 * 2 = 26.
    // At depth 1, 13 bits need 2 bytes.
    for (Case c : {Case{8, 16}, Case{16, 26}, Case{32, 52}, Case{1, 2}, Case{4, 2}}) {
        SInt32 size = 0, rowbytes = 0;
        calcsizewidth(&r, &size, &rowbytes, c.depth);
        EXPECT_EQ(rowbytes, c.rowbytes) << c.depth;
        EXPECT_EQ(size, c.rowbytes * 5) << c.depth;
    }
}

TEST(ShellUtilities, PatternsFromHalves) {
    Pattern p, q;
    // The bytes are expected from the high end of each half down, whatever the host's byte order.
    initpat(0xAA55AA55, 0x01020304, &p);
    const UInt8 expected[8] = {0xAA, 0x55, 0xAA, 0x55, 1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(p.pat, expected, 8), 0);
    copypat(&p, &q);
    EXPECT_EQ(compat(&p, &q), 1);
    // Only the last byte differs now, so a comparison that stopped early would still report a
    // match.
    q.pat[7] = 0;
    EXPECT_EQ(compat(&p, &q), 0);
}

TEST(ShellUtilities, SwapHandleExchangesContentsOfDifferentSizes) {
    Handle a = NewHandle(3), b = NewHandle(5);
    std::memcpy(deref(a), "abc", 3);
    std::memcpy(deref(b), "vwxyz", 5);
    swaphandle(a, b);
    EXPECT_EQ(shelltest::text(a), "vwxyz");
    EXPECT_EQ(shelltest::text(b), "abc");
    DisposeHandle(a);
    DisposeHandle(b);
}

TEST_F(Shell, DoubleClicksNeedTheSamePlaceAndLittleTime) {
    prepare();
    const UInt32 t = 5000, d = GetDblTime();
    EXPECT_EQ(dclick(pt(50, 50), t), 0);
    EXPECT_EQ(dclick(pt(51, 50), t + 1), 1);
    EXPECT_EQ(mainglobals.dblclicked, 1);
    EXPECT_EQ(dclick(pt(51, 50), t + 2), 1);  // a third click right after counts too
    // The last click was at t + 2, so this one comes d + 1 later, just past the limit.
    EXPECT_EQ(dclick(pt(51, 50), t + 3 + d), 0);
    EXPECT_EQ(dclick(pt(60, 50), t + 4 + d), 0);  // too far
    EXPECT_EQ(mainglobals.dblclicked, 0);
    // A click that does not pair still records its time, so the next one is measured from it.
    EXPECT_EQ(UInt32(mainglobals.lastclicktime), t + 4 + d);
}

TEST_F(Shell, NewScriptsCarryTheEditorTrailer) {
    prepare();
    struct Case {
        SInt16 kind;
        const char* text;
        SInt16 insertion;
    };
    // The caret offset 11 is the 10 characters of "on mouseUp" plus one return, which puts it on
    // the empty line.
    for (Case c : {Case{0, "", 0}, Case{1, "on mouseUp\r\rend mouseUp", 11}}) {
        Handle h = newscript(c.kind);
        ASSERT_TRUE(h);
        std::string all = shelltest::text(h);
        // Must hold before the copies below, which would otherwise read past the end of the
        // string.
        ASSERT_EQ(all.size(), std::strlen(c.text) + sizeof(scripttrailer));
        EXPECT_EQ(all.substr(0, std::strlen(c.text)), c.text);
        scripttrailer t;
        // Copied out because the trailer follows the text directly: after the 23 characters of the
        // second script it starts at an odd offset.
        std::memcpy(&t, all.data() + std::strlen(c.text), sizeof t);
        EXPECT_EQ(t.ret, 13);
        EXPECT_EQ(t.font, 4);  // settings words 2 to 4
        EXPECT_EQ(t.size, 9);
        EXPECT_EQ(t.setting, 2);
        EXPECT_EQ(t.insertion, c.insertion);
        EXPECT_TRUE(t.editor == (Rect{60, 20, 322, 492}));
        DisposeHandle(h);
    }
}

TEST_F(Shell, AnEmptyNameBecomesUntitled) {
    // Pascal strings: byte 0 holds the length and the characters start at byte 1.
    Str255 empty{0}, named{3, 'a', 'b', 'c'};
    checkname(empty);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(empty + 1), empty[0]), "Untitled");
    checkname(named);
    EXPECT_EQ(named[0], 3);
}

TEST_F(Shell, ColourSearchingResolvesAgainstTheDrawingTable) {
    prepare();
    Rect r{0, 0, 2, 2};
    GWorldPtr world;
    ASSERT_EQ(NewGWorld(&world, 32, &r, CTabHandle(), GDHandle(), 0), noErr);
    SetPort(world);
    Handle savedclut = mainglobals.curclut;
    SInt16 savedcolour = mainglobals.colorworld;
    mainglobals.curclut = GetCTable(34);  // four greys
    mainglobals.colorworld = 1;
    RGBColor grey{0xA000, 0xA000, 0xA000};
    GDHandle before = GetGDevice();
    addsearch(1);
    EXPECT_NE(GetGDevice(), before);
    // The grey is matched to the nearest entry of the four-grey table, so the answer is a table
    // index and not a pixel value.
    EXPECT_EQ(Color2Index(&grey), 1);
    delsearch(1);
    EXPECT_EQ(GetGDevice(), before);
    EXPECT_EQ(Color2Index(&grey), 0xA0A0A0);  // the 32-bit port's own value again
    mainglobals.colorworld = 0;
    addsearch(1);  // without colour nothing changes
    EXPECT_EQ(GetGDevice(), before);
    // The test owns this table and must dispose of it before the saved handle goes back, or its
    // only reference is lost.
    DisposeCTable(CTabHandle(mainglobals.curclut));
    mainglobals.curclut = savedclut;
    mainglobals.colorworld = savedcolour;
    // The port is cleared first so that the current port never points to a disposed world.
    SetPort(nullptr);
    DisposeGWorld(world);
}

} // namespace
