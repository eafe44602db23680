// The paint tools on small bitmap graphics of card One, pixel by pixel:
// opening and closing, the drawing tools, selections, the paint clipboard and
// paint text. Pixels are 8-bit indexes of the standard table: 0 blank (white),
// 255 black.
#include "tests/card/headlessworld.h"

#include "card/cardwindow.h"
#include "card/painting.h"
#include "card/paintselect.h"
#include "card/tools.h"
#include "host/headless.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/scrap.h"
#include "render/spot.h"
#include "shell/windowlist.h"
#include "storage/partlists.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using namespace cardtest;

Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }
bool same(Rect a, Rect b) { return EqualRect(&a, &b); }

class Paint : public HeadlessCardWorld {
protected:
    void SetUp() override {
        HeadlessCardWorld::SetUp();
        for (const char* message : {"closePaint", "openPaint", "newGraphic", "cardPaint"})
            addhandler("One", logger(message, ""));
        ASSERT_EQ(opentour(), 0);
        takelog();
        mainglobals.dragspeed = 0;
        mainglobals.fillpat = 11;  // pattern 12: black
        mainglobals.penpat = 11;
        mainglobals.fillfore = 255;
        mainglobals.fillback = 0;
        mainglobals.penfore = 255;
        mainglobals.penback = 0;
        mainglobals.filled = 1;
        mainglobals.showpen = 1;
        mainglobals.brush = 1;  // brush 2: the round 2
        mainglobals.createpaint = 0;
        mainglobals.allowemptypaint = 0;
        mainglobals.penwidth = mainglobals.penheight = 1;
    }
    void TearDown() override {
        (void)putdownbmap();
        mainglobals.fakeclick = 0;
        mainglobals.event.modifiers = 0;
        HeadlessCardWorld::TearDown();
    }

    Handle parts() const { return mainglobals.curwind.cardspots; }

    // A bitmap graphic over the rectangle (top, left, bottom, right) whose
    // pixels are the rows given ('#' black, '.' blank, digits other indexes),
    // the rest blank.
    SInt16 addbitmap(Rect r, const std::vector<std::string>& rows = {}, bool colour = true) {
        spot s{};
        defaultspot(&s);
        s.style = 105;
        s.cls = 0;
        s.select = 0;
        s.id = 50 + UInt32(spotcount(parts()));
        s.rect = r;
        s.pen[2] = -1;
        const int w = r.right - r.left, h = r.bottom - r.top;
        const int row = colour ? (w + 3) / 4 * 4 : (w + 15) / 16 * 2;
        Handle pixels = NewHandleClear(Size(row) * h);
        UInt8* p = deref(pixels);
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
                const char c = rows[size_t(y)][size_t(x)];
                if (!colour) {
                    if (c == '#') p[y * row + x / 8] |= UInt8(0x80 >> (x % 8));
                } else {
                    p[y * row + x] = c == '#' ? 255 : c == '.' ? 0 : UInt8(c - '0');
                }
            }
        s.contents = pixels;
        const UInt16 flag = colour ? 1 : 0;
        std::memcpy(s.classwords, &flag, 2);
        EXPECT_EQ(PtrAndHand(&s, parts(), sizeof s), noErr);
        return SInt16(spotcount(parts()) - 1);
    }

    // The rows of the bitmap's pixels as text ('#' 255, '.' 0, '?' others).
    std::vector<std::string> picture(SInt16 index) const {
        const spot s = getspot(parts(), index);
        const int w = s.rect.right - s.rect.left, h = s.rect.bottom - s.rect.top, row = (w + 3) / 4 * 4;
        std::vector<std::string> out;
        const UInt8* p = derefread(s.contents);
        for (int y = 0; y < h; ++y) {
            std::string line;
            for (int x = 0; x < w; ++x) {
                const UInt8 v = p[y * row + x];
                line += v == 255 ? '#' : v == 0 ? '.' : '?';
            }
            out.push_back(line);
        }
        return out;
    }

    // A tool's mouse-down at a point, dragged to the end (simulated input).
    SInt16 use(SInt16 tool, Point start, Point end, UInt16 modifiers = 0) {
        mainglobals.curwind.tool = tool;
        mainglobals.event.modifiers = modifiers;
        mainglobals.fakeclick = 1;
        const SInt16 status =
            handletools(start, end, start.h == end.h && start.v == end.v ? sourceclick : sourcedrag);
        mainglobals.fakeclick = 0;
        mainglobals.event.modifiers = 0;
        return status;
    }

    // A tool used with the real mouse: pressed at the first point, moved
    // through the others and let go.
    SInt16 trace(SInt16 tool, const std::vector<Point>& path, UInt16 modifiers = 0) {
        mainglobals.curwind.tool = tool;
        host->down(toglobal(path.front()));
        for (size_t i = 1; i < path.size(); ++i) host->move(toglobal(path[i]));
        host->up();
        host->pump(0);
        mainglobals.event.modifiers = modifiers;
        const SInt16 status = handletools(path.front(), path.front(), sourcemouse);
        mainglobals.event.modifiers = 0;
        while (!host->finished()) host->pump(0);
        FlushEvents(everyEvent, 0);
        return status;
    }
};

TEST(PaintPixels, BounderFindsTheTightestRectangle) {
    const Rect bounds{100, 200, 106, 212};  // 12 wide: rows of 12 bytes
    const struct {
        std::vector<std::pair<int, int>> set;  // (row, column)
        SInt16 found;
        Rect r;
    } cases[] = {
        {{}, 0, Rect{}},
        {{{3, 9}}, 1, Rect{103, 209, 104, 210}},
        {{{0, 0}, {5, 11}}, 1, Rect{100, 200, 106, 212}},
        {{{2, 4}, {4, 1}}, 1, Rect{102, 201, 105, 205}},
    };
    for (const auto& c : cases) {
        Handle h = NewHandleClear(12 * 6);
        for (auto [y, x] : c.set) deref(h)[y * 12 + x] = 7;
        Rect out{};
        EXPECT_EQ(bounder(h, &bounds, 1, &out), c.found);
        EXPECT_TRUE(EqualRect(&out, &c.r)) << out.top << "," << out.left << "," << out.bottom << "," << out.right;
        DisposeHandle(h);
    }
}

TEST(PaintPixels, AntsPatternsRotateDownAndCycle) {
    const UInt8 first[8] = {0xC7, 0xE3, 0xF1, 0xF8, 0x7C, 0x3E, 0x1F, 0x8F};
    for (int k = 0; k < 9; ++k) {
        const Pattern p = antspattern(SInt16(k));
        for (int r = 0; r < 8; ++r) EXPECT_EQ(p.pat[r], first[(r - k % 8 + 8) % 8]) << k << " " << r;
    }
}

TEST_F(Paint, OpeningConvertsOneBitOnceAndClosingDeletesAnEmptyBitmap) {
    const SInt16 one = addbitmap(Rect{20, 20, 24, 37}, {"#...............#", ".#"}, false);
    const SInt16 empty = addbitmap(Rect{100, 100, 110, 110});
    EXPECT_EQ(putupbits(parts(), one, 0), 0);
    spot s = getspot(parts(), one);
    EXPECT_EQ(spotcolorflag(s), 1);
    EXPECT_EQ(GetHandleSize(s.contents), 20 * 4);
    EXPECT_EQ(picture(one)[0], "#...............#");
    EXPECT_EQ(picture(one)[1], ".#...............");
    EXPECT_EQ(putdownbmap(), 0);
    EXPECT_EQ(takelog(), "closePaint;");
    EXPECT_EQ(spotcolorflag(getspot(parts(), one)), 1);
    // Nothing painted: the empty bitmap is removed after "closePaint".
    const Size before = spotcount(parts());
    EXPECT_EQ(putupbits(parts(), empty, 0), 0);
    EXPECT_EQ(putdownbmap(), 0);
    EXPECT_EQ(takelog(), "closePaint;");
    EXPECT_EQ(spotcount(parts()), before - 1);
}

TEST_F(Paint, AShortPixelBufferIsGrownBeforePainting) {
    const SInt16 n = addbitmap(Rect{20, 20, 30, 30}, {"#"});
    spot s = getspot(parts(), n);
    SetHandleSize(s.contents, 5);
    EXPECT_EQ(use(307, pt(29, 29), pt(29, 29)), 0);
    s = getspot(parts(), n);
    EXPECT_EQ(GetHandleSize(s.contents), 12 * 10);
    EXPECT_EQ(picture(n)[0], "#.........");
    EXPECT_EQ(picture(n)[9], ".........#");
}

TEST_F(Paint, CreatePaintDragsOutANewBitmap) {
    mainglobals.createpaint = 1;
    const Size before = spotcount(parts());
    // Less than 16 pixels: nothing.
    EXPECT_EQ(use(300, pt(200, 200), pt(210, 205)), 0);
    EXPECT_EQ(spotcount(parts()), before);
    EXPECT_EQ(takelog(), "");
    // A new bitmap graphic, open and blank, told it was made and opened.
    EXPECT_EQ(use(300, pt(200, 200), pt(240, 230)), 0);
    EXPECT_EQ(takelog(), "newGraphic;openPaint;");
    ASSERT_EQ(spotcount(parts()), before + 1);
    const spot s = getspot(parts(), SInt16(before));
    EXPECT_EQ(s.style, 105);
    EXPECT_TRUE(EqualRect(&s.rect, &mainglobals.paintbounds));
    EXPECT_EQ(mainglobals.paintidx, SInt16(before));
    // The next click paints into it; a click on the card elsewhere with
    // createPaint off ends the painting and deletes the empty bitmap.
    EXPECT_EQ(use(300, pt(210, 210), pt(210, 210)), 0);
    EXPECT_EQ(takelog(), "cardPaint;");
    mainglobals.createpaint = 0;
    EXPECT_EQ(use(300, pt(400, 300), pt(400, 300)), 0);
    EXPECT_EQ(takelog(), "closePaint;");
    EXPECT_EQ(mainglobals.paintidx, -1);
    EXPECT_EQ(spotcount(parts()), before + 1);  // painted: kept
}

TEST_F(Paint, BrushAndPencilAndEraser) {
    const SInt16 n = addbitmap(Rect{0, 0, 40, 40});
    // Brush 2 is the round 2: the pixels (7, 7) to (8, 8) of its square,
    // stamped at every h of the stroke.
    EXPECT_EQ(use(300, pt(10, 10), pt(20, 10)), 0);
    std::vector<std::string> p = picture(n);
    EXPECT_EQ(p[17], std::string(17, '.') + std::string(12, '#') + std::string(11, '.'));
    EXPECT_EQ(p[18], p[17]);
    EXPECT_EQ(p[16], std::string(40, '.'));
    EXPECT_EQ(p[19], std::string(40, '.'));
    // The pencil started on a blank pixel draws; started on black it erases.
    EXPECT_EQ(use(307, pt(0, 0), pt(5, 0)), 0);
    EXPECT_EQ(picture(n)[0].substr(0, 8), "######..");
    EXPECT_EQ(use(307, pt(2, 0), pt(2, 0)), 0);
    EXPECT_EQ(picture(n)[0].substr(0, 8), "##.###..");
    // The eraser blanks the 16-pixel square hanging right and below.
    EXPECT_EQ(use(302, pt(10, 10), pt(10, 10)), 0);
    p = picture(n);
    EXPECT_EQ(p[17], std::string(26, '.') + std::string(3, '#') + std::string(11, '.'));
}

// The default brush (brush 1, the round 8) in the default pattern (12,
// solid), pressed with the real mouse and moved in jumps of 30 pixels, lays
// its shape at every point between the readings: one unbroken stroke.
TEST_F(Paint, TheDefaultBrushLaysAnUnbrokenStrokeAlongTheMouse) {
    mainglobals.brush = 0;
    mainglobals.fillpat = 11;
    const SInt16 n = addbitmap(Rect{0, 0, 40, 120});
    EXPECT_EQ(trace(300, {pt(10, 10), pt(40, 10), pt(70, 10), pt(100, 10)}), 0);
    const std::vector<std::string> p = picture(n);
    // The shape's rows 4 to 11 (its widest, row 7, spans columns 4 to 11).
    EXPECT_EQ(p[13], std::string(120, '.'));
    EXPECT_EQ(p[14], std::string(16, '.') + std::string(94, '#') + std::string(10, '.'));
    EXPECT_EQ(p[17], std::string(14, '.') + std::string(98, '#') + std::string(8, '.'));
    EXPECT_EQ(p[21], p[14]);
    EXPECT_EQ(p[22], std::string(120, '.'));
}

TEST_F(Paint, TheSprayStampsItsShapeOncePerReading) {
    const SInt16 n = addbitmap(Rect{0, 0, 40, 60});
    // The spray's shape is cursor 1006's image: rows of dots 4 apart, the odd
    // rows shifted by 2.
    EXPECT_EQ(use(313, pt(20, 20), pt(20, 20)), 0);
    std::vector<std::string> p = picture(n);
    EXPECT_EQ(p[20].substr(16, 24), "....#...#...#...#.......");
    EXPECT_EQ(p[21].substr(16, 24), "......#...#...#...#.....");
    EXPECT_EQ(p[19], std::string(60, '.'));
    // Dragged 1 pixel a reading with a pen 3 wide: readings closer than 3
    // to the last stamp are passed over.
    mainglobals.penwidth = 3;
    mainglobals.dragspeed = 1;
    const SInt16 m = addbitmap(Rect{100, 0, 110, 60});
    EXPECT_EQ(use(313, pt(0, 100), pt(7, 100)), 0);
    p = picture(m);
    // Each stamp is at the reading before: 0 (the first), 0 again at the
    // reading 3 and 3 at the reading 6; the reading 7 is too close.
    EXPECT_EQ(p[0].substr(0, 20), "#..##..##..##..#....");
}

TEST_F(Paint, BucketFillsTheFourConnectedRegionOfExactlyTheSeedColour) {
    const SInt16 n = addbitmap(Rect{0, 0, 6, 8}, {
                                                     "...#....",
                                                     "..#.....",
                                                     ".#......",
                                                     "#.......",
                                                     "....2...",
                                                     "........",
                                                 });
    const struct {
        Point seed;
        std::vector<std::string> after;
    } cases[] = {
        // Blank above the diagonal: the wall holds.
        {pt(0, 0), {"####....", "###.....", "##......", "#.......", "....?...", "........"}},
        // The other colour (index 2) alone.
        {pt(4, 4), {"####....", "###.....", "##......", "#.......", "....#...", "........"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(use(301, c.seed, c.seed), 0);
        EXPECT_EQ(picture(n), c.after);
    }
    // The black wall refilled in the other colour.
    mainglobals.fillfore = 2;
    EXPECT_EQ(use(301, pt(0, 3), pt(0, 3)), 0);
    EXPECT_EQ(picture(n), (std::vector<std::string>{"????....", "???.....", "??......", "?.......", "....#...",
                                                    "........"}));
    // Filled off: nothing changes.
    mainglobals.filled = 0;
    EXPECT_EQ(use(301, pt(6, 0), pt(6, 0)), 0);
    EXPECT_EQ(picture(n)[0], "????....");
}

TEST_F(Paint, BucketLaysTheFillPatternInFillForeOverFillBack) {
    // Two columns of index 3 are a wall; the blank left part takes the grey
    // pattern (0xAA, 0x55 ...), aligned to the card, black over index 2.
    const SInt16 n = addbitmap(Rect{0, 0, 4, 8}, {"....33..", "....33..", "....33..", "....33.."});
    mainglobals.fillpat = 2;
    mainglobals.fillback = 2;
    EXPECT_EQ(use(301, pt(1, 1), pt(1, 1)), 0);
    EXPECT_EQ(picture(n), (std::vector<std::string>{"#?#???..", "?#?#??..", "#?#???..", "?#?#??.."}));
}

TEST_F(Paint, ShapesAreFilledAndFramed) {
    const SInt16 n = addbitmap(Rect{0, 0, 6, 8});
    mainglobals.fillfore = 2;  // '?' inside, '#' frame
    EXPECT_EQ(use(309, pt(1, 1), pt(6, 5)), 0);
    EXPECT_EQ(picture(n), (std::vector<std::string>{
                              "........",
                              ".#####..",
                              ".#???#..",
                              ".#???#..",
                              ".#####..",
                              "........",
                          }));
}

TEST_F(Paint, APolygonClosedNearItsStartIsFilled) {
    const SInt16 n = addbitmap(Rect{0, 0, 40, 60});
    ASSERT_EQ(putupbits(parts(), n, 0), 0);
    mainglobals.fillfore = 2;
    // Pressed at (1, 1), then clicks at (50, 1) and (1, 30) (far apart: no
    // double click), and a click within 6 pixels of the start closes it.
    host->down(toglobal(pt(1, 1)));
    host->up();
    for (Point p : {pt(50, 1), pt(1, 30), pt(3, 2)}) {
        host->move(toglobal(p));
        host->down(toglobal(p));
        host->up();
    }
    host->pump(0);
    mainglobals.curwind.tool = 308;
    EXPECT_EQ(handletools(pt(1, 1), pt(1, 1), sourcemouse), 0);
    while (!host->finished()) host->pump(0);
    const auto p = picture(n);
    for (int v = 1; v <= 30; ++v) EXPECT_EQ(p[size_t(v)][1], '#') << v;  // the closing edge
    for (int h = 1; h <= 50; ++h) EXPECT_EQ(p[1][size_t(h)], '#') << h;  // the first edge
    EXPECT_EQ(p[5][5], '?');                                               // filled inside
    EXPECT_EQ(p[30][30], '.');                                             // outside
}

TEST_F(Paint, LassoKeepsTheShapeTheAreaOrTheNonWhitePixels) {
    const std::vector<std::string> rows = {
        "..........", "..........", "..###.....", "..#.#.....", "..###.....",
        "..........", "..........", "..........", "..........", "..........",
    };
    const struct {
        UInt16 modifiers;
        Rect selection;
    } cases[] = {
        {0, Rect{2, 2, 5, 5}},          // hugs the square, its hole included
        {optionKey, Rect{0, 0, 9, 9}},  // the lassoed area
        {cmdKey, Rect{2, 2, 5, 5}},
    };
    for (const auto& c : cases) {
        const SInt16 n = addbitmap(Rect{0, 0, 10, 10}, rows);
        ASSERT_EQ(putupbits(parts(), n, 0), 0);
        // An outline around everything.
        EXPECT_EQ(trace(303, {pt(0, 0), pt(8, 0), pt(8, 8), pt(0, 8)}, c.modifiers), 0);
        EXPECT_TRUE(mainglobals.lassosel);
        EXPECT_TRUE(EqualRect(&mainglobals.selrect, &c.selection))
            << c.modifiers << ": " << mainglobals.selrect.top << "," << mainglobals.selrect.left << ","
            << mainglobals.selrect.bottom << "," << mainglobals.selrect.right;
        EXPECT_EQ(ptinlasso(parts(), pt(3, 3)), 1);
        EXPECT_EQ(ptinlasso(parts(), pt(8, 8)) != 0, c.modifiers == optionKey);
        // The hole (3, 3) is in the selection unless the command key kept
        // only the drawn pixels: clearing blanks what is selected.
        deref(mainglobals.paintbits)[3 * 12 + 3] = 255;
        clearbits();
        EXPECT_EQ(picture(n)[3][3], c.modifiers == cmdKey ? '#' : '.') << c.modifiers;
        (void)putdownbmap();
        takelog();
    }
}

TEST_F(Paint, SelectWithOptionHugsAndWithCommandTightens) {
    const std::vector<std::string> rows = {"........", "..###...", "..#.#...", "..###...", "........", "........"};
    const struct {
        UInt16 modifiers;
        bool lasso;
        Rect selection;
    } cases[] = {
        {0, false, Rect{0, 0, 6, 8}},
        {optionKey, true, Rect{1, 2, 4, 5}},
        {cmdKey, false, Rect{1, 2, 4, 5}},
    };
    for (const auto& c : cases) {
        const SInt16 n = addbitmap(Rect{0, 0, 6, 8}, rows);
        ASSERT_EQ(putupbits(parts(), n, 0), 0);
        EXPECT_EQ(use(312, pt(0, 0), pt(8, 6), c.modifiers), 0);
        EXPECT_EQ(mainglobals.lassosel != 0, c.lasso) << c.modifiers;
        EXPECT_EQ(mainglobals.rectsel != 0, !c.lasso) << c.modifiers;
        EXPECT_TRUE(same(mainglobals.selrect, c.selection)) << c.modifiers;
        (void)putdownbmap();
        takelog();
    }
    // Only blank pixels with option or command: no selection.
    const SInt16 n = addbitmap(Rect{0, 0, 6, 8}, rows);
    ASSERT_EQ(putupbits(parts(), n, 0), 0);
    EXPECT_EQ(use(312, pt(5, 4), pt(8, 6), optionKey), 0);
    EXPECT_FALSE(mainglobals.lassosel || mainglobals.rectsel);
}

TEST_F(Paint, DraggingASelectionMovesCopiesAndLeavesATrail) {
    const std::vector<std::string> rows = {"##......", "##......", "........", "........"};
    const struct {
        UInt16 modifiers;
        std::vector<std::string> after;
    } cases[] = {
        {0, {"........", "........", "....##..", "....##.."}},
        {optionKey, {"##......", "##......", "....##..", "....##.."}},
        {UInt16(optionKey | cmdKey), {"##......", "####....", "..####..", "....##.."}},
    };
    for (const auto& c : cases) {
        const SInt16 n = addbitmap(Rect{0, 0, 4, 8}, rows);
        ASSERT_EQ(putupbits(parts(), n, 0), 0);
        EXPECT_EQ(use(312, pt(0, 0), pt(2, 2)), 0);
        ASSERT_TRUE(mainglobals.rectsel);
        mainglobals.dragspeed = 2;
        // Dragged past the edge: kept inside the bitmap.
        EXPECT_EQ(use(312, pt(0, 0), pt(4, 2), c.modifiers), 0);
        mainglobals.dragspeed = 0;
        EXPECT_TRUE(same(mainglobals.selrect, Rect{2, 4, 4, 6}));
        killselect();
        EXPECT_EQ(picture(n), c.after) << c.modifiers;
        (void)putdownbmap();
        takelog();
    }
}

TEST_F(Paint, CutAndPasteCentredAndTheLassoCommentRoundTrip) {
    const SInt16 n = addbitmap(Rect{0, 0, 6, 8}, {"##......", "#.......", "........", "........", "........",
                                                  "........"});
    ASSERT_EQ(putupbits(parts(), n, 0), 0);
    EXPECT_EQ(use(312, pt(0, 0), pt(2, 2)), 0);
    ASSERT_EQ(run("cut"), 0);  // the edit commands act on the paint selection
    EXPECT_EQ(picture(n)[0], "........");
    ScrapRef scrap;
    EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
    Size size = 0;
    EXPECT_EQ(GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("PICT"), &size), noErr);
    ASSERT_EQ(run("paste paint"), 0);
    EXPECT_TRUE(mainglobals.rectsel);
    EXPECT_FALSE(mainglobals.selinplace);
    EXPECT_TRUE(same(mainglobals.selrect, Rect{2, 3, 4, 5}));
    killselect();
    EXPECT_EQ(picture(n), (std::vector<std::string>{"........", "........", "...##...", "...#....", "........",
                                                    "........"}));
    // From a lasso: the picture carries the comment and pastes as a lasso.
    EXPECT_EQ(trace(303, {pt(0, 0), pt(7, 0), pt(7, 5), pt(0, 5)}), 0);
    ASSERT_TRUE(mainglobals.lassosel);
    copybits();
    clearbits();
    pastebits();
    EXPECT_EQ(mainglobals.pastekind, 303);
    EXPECT_TRUE(mainglobals.lassosel);
    killasso();
    EXPECT_EQ(picture(n)[2], "...##...");
}

TEST_F(Paint, DamagedPicturesPasteWithoutHarm) {
    const SInt16 n = addbitmap(Rect{0, 0, 6, 8}, {"##......", "##......"});
    ASSERT_EQ(putupbits(parts(), n, 0), 0);
    ASSERT_EQ(use(312, pt(0, 0), pt(2, 2)), 0);
    copybits();
    ScrapRef scrap;
    EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
    Size size = 0;
    ASSERT_EQ(GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("PICT"), &size), noErr);
    std::vector<UInt8> good(static_cast<size_t>(size));
    ASSERT_EQ(GetScrapFlavorData(scrap, FOUR_CHAR_CODE("PICT"), &size, good.data()), noErr);
    killselect();
    const std::vector<std::vector<UInt8>> cases = {
        {},                                                  // nothing
        {0, 10, 0, 0, 0, 0},                                 // shorter than a frame
        {0, 10, 0x7F, 0xFF, 0x7F, 0xFF, 0x80, 0, 0x80, 0},  // a frame of the widest extent, no opcodes
        std::vector<UInt8>(good.begin(), good.begin() + ptrdiff_t(good.size() / 2)),  // cut in the pixels
        std::vector<UInt8>(64, 0xFF),
    };
    for (const auto& bytes : cases) {
        EXPECT_EQ(ClearCurrentScrap(), noErr);
        EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
        EXPECT_EQ(PutScrapFlavor(scrap, FOUR_CHAR_CODE("PICT"), 0, Size(bytes.size()), bytes.data()), noErr);
        pastebits();
        killselect();
        killasso();
        EXPECT_GE(GetHandleSize(getspot(parts(), n).contents), 8 * 6);
        EXPECT_TRUE(same(mainglobals.paintbounds, Rect{0, 0, 6, 8}));
    }
}

TEST_F(Paint, TheDeleteKeyClearsTheSelectionWhenNoTextIsTyped) {
    const SInt16 n = addbitmap(Rect{0, 0, 2, 8}, {"########", "########"});
    ASSERT_EQ(putupbits(parts(), n, 0), 0);
    ASSERT_EQ(use(312, pt(2, 0), pt(5, 2)), 0);
    bmapkey(28);  // an arrow: nothing
    EXPECT_EQ(picture(n)[0], "########");
    bmapkey(8);
    EXPECT_EQ(picture(n), (std::vector<std::string>{"##...###", "##...###"}));
    EXPECT_FALSE(mainglobals.rectsel);
}

// The picture of a copied selection read by another program's decoder:
// netpbm's picttoppm, else ImageMagick's PICT reader (which places the pixels
// at their rectangle without taking off the frame's origin, so the selection
// starts at the card's origin here).
TEST_F(Paint, ACopiedSelectionDecodesElsewhereToTheSamePixels) {
    const std::vector<std::string> rows = {"##.#....", "#..##...", "####.#..", ".....#..", "........"};
    const SInt16 n = addbitmap(Rect{0, 0, 5, 8}, rows);
    ASSERT_EQ(putupbits(parts(), n, 0), 0);
    ASSERT_EQ(use(312, pt(0, 0), pt(6, 4)), 0);
    copybits();
    ScrapRef scrap;
    EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
    Size size = 0;
    ASSERT_EQ(GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("PICT"), &size), noErr);
    std::vector<char> bytes(static_cast<size_t>(size));
    ASSERT_EQ(GetScrapFlavorData(scrap, FOUR_CHAR_CODE("PICT"), &size, bytes.data()), noErr);
    const std::filesystem::path file = dir / "copied.pict", out = dir / "copied.ppm";
    {
        std::ofstream f(file, std::ios::binary);
        const std::vector<char> header(512, 0);
        f.write(header.data(), 512);
        f.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string command;
    if (std::system("command -v picttoppm >/dev/null 2>&1") == 0)
        command = "picttoppm '" + file.string() + "' > '" + out.string() + "' 2>/dev/null";
    else if (std::system("command -v convert >/dev/null 2>&1") == 0)
        command = "convert 'pict:" + file.string() + "' 'ppm:" + out.string() + "' 2>/dev/null";
    else
        GTEST_SKIP() << "no PICT decoder installed";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, 6);
    ASSERT_EQ(height, 4);
    for (int y = 0; y < height; ++y) {
        std::string line;
        for (int x = 0; x < width; ++x) {
            unsigned char rgb[3];
            in.read(reinterpret_cast<char*>(rgb), 3);
            line += rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0 ? '#' : rgb[0] == maxval && rgb[2] == maxval ? '.' : '?';
        }
        EXPECT_EQ(line, rows[size_t(y)].substr(0, 6)) << y;
    }
}

TEST_F(Paint, PaintTextLinesFollowTheAlignment) {
    (void)addbitmap(Rect{0, 0, 80, 100});
    ASSERT_EQ(use(314, pt(50, 20), pt(50, 20)), 0);
    for (char c : std::string("ab\rabcd")) bmapkey(c);
    mainglobals.textsize = 12;
    GWorldPtr world = nullptr;
    const Rect b = mainglobals.paintbounds;
    ASSERT_EQ(NewGWorld(&world, 8, &b, CTabHandle(), {}, 0), noErr);
    PortGuard guard(world);
    TextSize(12);
    const SInt16 wide = TextWidth("abcd", 0, 4);
    // The text rectangle is outset by one; the caret follows the last line.
    const struct {
        SInt16 align;
        SInt16 left, right, caret;
    } cases[] = {
        {-2, 49, SInt16(51 + wide), SInt16(50 + wide)},      // left
        {2, 49, SInt16(51 + wide), SInt16(50 + wide)},       // "full" as left
        {-1, SInt16(49 - wide), 51, 50},                     // right: ends at the anchor
        {1, SInt16(49 - wide / 2), SInt16(51 - wide / 2 + wide), SInt16(50 - wide / 2 + wide)},  // centre
    };
    for (const auto& c : cases) {
        mainglobals.textalign = c.align;
        Rect text{}, caret{};
        lowtext(0, &text, &caret);
        EXPECT_EQ(text.left, c.left) << c.align;
        EXPECT_EQ(text.right, c.right) << c.align;
        EXPECT_EQ(caret.left, c.caret) << c.align;
        EXPECT_EQ(caret.right, c.caret + 1) << c.align;
    }
    DisposeGWorld(world);
}

TEST_F(Paint, TheAntsMarchEveryEightTicks) {
    const SInt16 n = addbitmap(Rect{0, 0, 10, 10}, {"##"});
    ASSERT_EQ(putupbits(parts(), n, 0), 0);
    ASSERT_EQ(use(312, pt(0, 0), pt(4, 4)), 0);
    auto ants = [] { return std::string(reinterpret_cast<const char*>(mainglobals.antspat.pat), 8); };
    bmapidle();
    const std::string first = ants();
    velclock::advance(6);
    bmapidle();
    EXPECT_EQ(ants(), first);
    velclock::advance(1);
    bmapidle();
    EXPECT_NE(ants(), first);
}

TEST_F(Paint, PaintTextStartsEightBelowTheClickAndCommits) {
    const SInt16 n = addbitmap(Rect{0, 0, 40, 60});
    mainglobals.textalign = -2;  // left
    mainglobals.textsize = 12;
    mainglobals.filled = 0;
    EXPECT_EQ(use(314, pt(20, 10), pt(20, 10)), 0);
    EXPECT_TRUE(mainglobals.painttexton);
    EXPECT_EQ(mainglobals.textpoint.v, 18);
    EXPECT_EQ(mainglobals.textpoint.h, 20);
    for (char c : std::string("ab\rc")) bmapkey(c);
    bmapkey(28);  // arrows do nothing
    Rect text{}, caret{};
    {
        GWorldPtr world = nullptr;
        const Rect b = mainglobals.paintbounds;
        ASSERT_EQ(NewGWorld(&world, 8, &b, CTabHandle(), {}, 0), noErr);
        PortGuard guard(world);
        lowtext(0, &text, &caret);
        DisposeGWorld(world);
    }
    FontInfo info;
    GetFontInfo(&info);
    // Two lines one line height apart; the caret after "c" on the second.
    EXPECT_EQ(text.left, 19);
    EXPECT_EQ(caret.bottom - caret.top, info.ascent + info.descent);
    EXPECT_GT(caret.left, 20);
    killtext();
    EXPECT_FALSE(mainglobals.painttexton);
    const auto p = picture(n);
    bool inked = false;
    for (const auto& line : p) inked = inked || line.find('#') != std::string::npos;
    EXPECT_TRUE(inked);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(p[14][size_t(x)], '.') << x;  // nothing left of the anchor
}

// Selection handles go to the screen, never into a picture being recorded
// of the card (drawn with the pen shown, as a picture export draws it).
TEST_F(Paint, HandlesAreNotDrawnWhileAPictureIsRecorded) {
    const SInt16 n = addbitmap(Rect{10, 10, 40, 60});
    spot s = getspot(parts(), n);
    s.select = 1;
    putspot(parts(), n, s);
    mainglobals.curwind.tool = 600;
    putwind(mainglobals.curwind.window, &mainglobals.curwind);
    GrafPtr window = GetWindowPort(mainglobals.curwind.window);
    PortGuard guard(window);
    auto corner = [&](bool recording) {
        const Rect all{0, 0, 100, 100};
        PicHandle pic = recording ? OpenPicture(&all) : PicHandle();
        if (pic) ShowPen();
        drawedit(&mainglobals.curwind, nullptr);
        if (pic) {
            HidePen();
            ClosePicture();
            KillPicture(pic);
        }
        RGBColor c;
        GetCPixel(10, 10, &c);
        return c.red;
    };
    const UInt16 recorded = corner(true), shown = corner(false);
    EXPECT_NE(recorded, shown);
    EXPECT_EQ(shown, UInt16(~recorded));  // the knob inverts the card's pixel
}

} // namespace
