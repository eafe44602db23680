// Card composition: what is drawn, skipped and outlined, pens of graphics,
// fields' scroll bars, the drawing procedures; and the gallery card of
// every style compared with its golden image.
#include "foundation/callbacks.h"
#include "platform/controls.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "render/pens.h"
#include "render/selection.h"
#include "tests/render/renderfixture.h"
#include "tests/support/golden.h"
#include "appshell/startup.h"
#include "platform/images.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

constexpr std::uint32_t black = 0x000000, white = 0xFFFFFF;

TEST(Compose, InvisiblePartsAndOutlinesByTool) {
    CardWindow window(100, 60);
    spot hidden = part(100, rect(10, 10, 30, 30));
    hidden.flags &= ~spotvisible;
    hidden.draw[spotfield::fillback] = 255;  // filled black
    window.add(window.card(), hidden);
    backspot(0);
    EXPECT_EQ(window.pixel(20, 20), white);
    window.showinvisibles(true);
    backspot(0);
    EXPECT_EQ(window.pixel(20, 20), black);

    // A bare graphic is outlined in grey under the pointer on the card, not on the background.
    CardWindow pointer(100, 60);
    pointer.add(pointer.card(), filled(part(100, rect(10, 10, 40, 40)), false, false));
    pointer.add(pointer.back(), filled(part(100, rect(50, 10, 90, 40)), false, false));
    pointer.settool(601);
    backspot(0);
    EXPECT_NE(pointer.pixel(10, 11) == black && pointer.pixel(10, 12) == black, true);  // dotted
    EXPECT_EQ(pointer.pixel(10, 10) == black || pointer.pixel(11, 10) == black, true);
    for (int h = 50; h < 90; ++h) EXPECT_EQ(pointer.pixel(h, 10), white) << h;
    pointer.erase();
    pointer.settool(100);
    backspot(0);
    EXPECT_EQ(pointer.pixelcount(black), 0u);
}

TEST(Compose, PensOfShapeGraphics) {
    CardWindow window(100, 60);
    // Framed with a 5 x 5 pen and 8 high: the inset rectangle is empty, so
    // only the frame is drawn (fill colour black would show otherwise).
    spot thick = part(100, rect(10, 10, 40, 18));
    thick.pen[0] = thick.pen[1] = 5;
    thick.draw[spotfield::fillback] = 128;
    window.add(window.card(), thick);
    backspot(0);
    EXPECT_EQ(window.pixel(25, 14), black);
    EXPECT_EQ(window.pixelcount(black), 30u * 8u);

    // A disabled part at 32 bits starts in grey 35000: its frame is grey.
    CardWindow disabled(60, 60);
    spot d = filled(part(100, rect(10, 10, 40, 40)), false, true);
    d.flags |= spotdisabled;
    d.flags &= ~spotautodim;
    disabled.add(disabled.card(), d);
    mainglobals.colorworld = 0;  // no table colours over the starting grey
    backspot(0);
    EXPECT_EQ(disabled.pixel(10, 20), 0x888888u);

    // autoDim in an inactive window: the black frame turns grey 42767.
    CardWindow dim(60, 60);
    dim.add(dim.card(), filled(part(100, rect(10, 10, 40, 40)), false, true));
    HiliteWindow(testwindow(), false);
    backspot(0);
    HiliteWindow(testwindow(), true);
    EXPECT_EQ(dim.pixel(10, 20), 0xA7A7A7u);
}

TEST(Compose, OpenFieldIsDrawnOnceAfterTheCard) {
    CardWindow window(120, 80);
    spot field = part(300, rect(10, 10, 110, 70));
    field.contents = packedtext("open");
    SInt16 index = window.add(window.card(), field);
    // A black rectangle over the field: the open field comes after it.
    spot cover = part(100, rect(0, 0, 120, 80));
    cover.draw[spotfield::fillback] = 255;
    cover.draw[spotfield::showpen] = 0;
    window.add(window.card(), cover);
    mainglobals.fieldspots = window.card();
    mainglobals.fieldidx = index;
    mainglobals.fieldwind = testwindow();
    mainglobals.fieldwe = Handle(1);
    backspot(0);
    EXPECT_EQ(window.pixel(50, 60), white);  // the field's inside, erased over the cover
    EXPECT_EQ(window.pixel(5, 5), black);
    mainglobals.fieldwe = Handle{};
    mainglobals.fieldidx = -1;
}

TEST(Compose, ScrollingFieldsKeepTheirScrollInTheirText) {
    CardWindow window(120, 80);
    spot field = part(301, rect(10, 10, 110, 70));
    field.contents = packedtext("short");
    setspotfieldscroll(field, 40);
    SInt16 index = window.add(window.card(), field);
    backspot(0);
    EXPECT_EQ(spotfieldscroll(getspot(window.card(), index)), 0);  // the text fits: scroll 0
}

TEST(Compose, DrawingProcedures) {
    CardWindow window(40, 40);
    initcarbonprocs();
    EXPECT_EQ(procaddress(13), reinterpret_cast<void*>(PdrawRTfakeback));
    QDProcs procs;
    SetStdCProcs(&procs);
    procs.rectProc = PdrawRTfakeback;
    SetPortGrafProcs(window.world(), &procs);
    Rect r = rect(0, 0, 40, 40);
    PaintRect(&r);
    EraseRect(&r);  // never erases
    EXPECT_EQ(window.pixel(5, 5), black);
    procs.rectProc = PdrawRTdonteraserectproc;
    mainglobals.noeraserect = 0;
    EraseRect(&r);
    EXPECT_EQ(window.pixel(5, 5), black);  // draws nothing at all
    mainglobals.noeraserect = 1;
    EraseRect(&r);
    EXPECT_EQ(window.pixel(5, 5), white);
    procs.rectProc = PdrawRTsanitycheckedrectproc;
    Rect inverted = rect(30, 30, 10, 10);
    PaintRect(&inverted);
    EXPECT_EQ(window.pixelcount(black), 0u);
    SetPortGrafProcs(window.world(), nullptr);
    RGBColor c{65535, 65535, 65535};
    SInt32 position = -1;
    EXPECT_TRUE(PdrawRTmatchproc(&c, &position));
    EXPECT_EQ(position, 0);
    c.blue = 0;
    PdrawRTmatchproc(&c, &position);
    EXPECT_EQ(position, 1);
}

// The gallery card: every graphic style, the button styles, the field
// styles with text, shadows, inks, grey-out and a card smaller than its window.
void buildgallery(CardWindow& window) {
    Handle card = window.card(), back = window.back();
    auto add = [&](Handle list, spot s) { return window.add(list, s); };
    auto colour = [](spot s, int fill, int pen) {
        s.draw[spotfield::fillback] = UInt8(fill);
        s.draw[spotfield::penfore] = UInt8(pen);
        return s;
    };
    auto named = [](spot s, const char* name) {
        s.name = textfrom(name);
        s.flags |= spotshowname;
        setspotarea(s, 0, SInt16(3));  // font
        setspotarea(s, 2, SInt16(12));
        return s;
    };
    // Background: a light panel.
    add(back, colour(filled(part(100, rect(0, 0, 400, 300)), true, false), 0, 255));
    // Graphics 100-108.
    add(card, colour(part(100, rect(10, 10, 60, 50)), 5, 255));
    spot rr = colour(part(101, rect(70, 10, 120, 50)), 6, 255);
    setspotarea(rr, 0, SInt16(16)), setspotarea(rr, 2, SInt16(16));
    add(card, rr);
    add(card, colour(part(102, rect(130, 10, 180, 50)), 7, 255));
    spot ln = part(103, rect(190, 10, 240, 50));
    ln.pen[0] = ln.pen[1] = 3;
    setspotline(ln, pt(190, 10), pt(240, 50));
    add(card, ln);
    spot pg = colour(part(104, rect(250, 10, 300, 50)), 8, 255);
    pg.contents = polygon({pt(250, 50), pt(275, 10), pt(300, 50), pt(250, 50)});
    add(card, pg);
    spot bm = part(105, rect(310, 10, 342, 42));
    bm.contents = NewHandleClear(4 * 32);
    for (int row = 0; row < 32; ++row) deref(bm.contents)[row * 4 + (row / 8)] = 0xF0;
    bm.pen[2] = -1;
    add(card, bm);
    spot tg = part(106, rect(10, 60, 110, 100));
    tg.contents = packedtext("Text graphic wraps its words");
    add(card, tg);
    spot ac = colour(part(107, rect(150, 60, 200, 110)), 9, 255);
    setspotoval(ac, rect(100, 60, 200, 160));
    setspotarea(ac, 2, SInt16(90));
    add(card, ac);
    spot gr = part(108, rect(210, 60, 280, 100));
    gr.contents = partlist({colour(part(102, rect(210, 60, 240, 100)), 10, 255),
                            colour(part(100, rect(250, 60, 280, 100)), 11, 255)});
    add(card, gr);
    // Inks: a grey rectangle with an exclusive-or ink over the group.
    spot xr = colour(part(100, rect(230, 80, 300, 110)), 255, 255);
    xr.pen[2] = 2;
    Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    std::memcpy(xr.fillpat, &grey, 8);
    xr.draw[spotfield::showpen] = 0;
    add(card, xr);
    // Buttons: plain with shadows, the control styles.
    spot b1 = named(part(200, rect(10, 120, 90, 145)), "Shadow");
    b1.pen[3] = 3;
    b1.pen[2] = 2;
    add(card, b1);
    spot b2 = named(part(200, rect(100, 120, 180, 145)), "Hilite");
    b2.flags |= spothilite;
    add(card, b2);
    spot b3 = named(part(200, rect(190, 120, 270, 145)), "Popup");
    b3.flags |= spotpoparrow;
    b3.pen[3] = 12;
    b3.pen[2] = 12;
    add(card, b3);
    spot b4 = named(part(200, rect(280, 120, 360, 145)), "Disabled");
    b4.flags |= spotdisabled;
    add(card, b4);
    const UInt16 controls[] = {201, 203, 204, 205, 206, 207, 209, 210, 213, 214};
    for (int i = 0; i < 10; ++i) {
        int left = 10 + (i % 5) * 78, top = 155 + (i / 5) * 32;
        spot c = named(filled(part(controls[i], rect(left, top, left + 72, top + 26)), false, false), "Ctl");
        c.flags |= spotversion4;
        if (i == 1 || i == 2) c.flags |= spothilite;
        setspotarea(c, 0, SInt16(3));
        UInt8 v[6] = {0x28, 0, 0, 0, 0x64, 0};  // value 40, minimum 0, maximum 100
        std::memcpy(c.fillpat, v, 6);
        add(card, c);
    }
    // Fields 300-303 with stand-in text, a shadow, lines and a scroll bar.
    spot f0 = part(300, rect(10, 225, 100, 290));
    f0.contents = packedtext("Rectangle field\rwith lines");
    f0.flags |= spotshowlines;
    f0.pen[3] = 2;
    f0.draw[spotfield::showfill] = 1;
    add(card, f0);
    spot f1 = part(301, rect(110, 225, 200, 290));
    f1.contents = packedtext("Scrolling field with more text than it can show at once, so its bar is live");
    add(card, f1);
    spot f2 = part(302, rect(210, 225, 290, 290));
    f2.contents = packedtext("one\rtwo\rthree");
    add(card, f2);
    spot f3 = part(303, rect(300, 225, 390, 290));
    f3.contents = packedtext("alpha\rbeta\rgamma\rdelta\repsilon");
    add(card, f3);
    // A dimmed text graphic (autoDim in an inactive window is shown by the
    // pen tests); a field greyed out by the box routine.
}

TEST(Compose, GalleryCard) {
    CardWindow window(420, 320);
    ASSERT_EQ(window.error(), noErr);
    buildgallery(window);
    window.erase();
    backspot(0);
    RgnHandle vis = NewRgn();
    GetPortVisibleRegion(window.world(), vis);
    Rect vb;
    GetRegionBounds(vis, &vb);
    DisposeRgn(vis);
    EXPECT_EQ(vb, rect(0, 0, 420, 320));
    EXPECT_EQ(GetPortPenVisibility(window.world()), 0);
    Rect interior = rect(0, 0, 420, 320);
    drawbeyondcard(&interior, 400, 300, RGBColor{0, 0, 0});
    Rect grey = rect(360, 120, 395, 145);
    GrayOutBox(&grey);
    // Selection handles of one part, under the pointer.
    window.settool(601);
    selone(window.card(), 0);
    drawhand(window.card(), 0);
    EXPECT_TRUE(testsupport::matchesgolden("render/gallery", testsupport::capture(window.world()),
                                           {.channel = 8, .differingfraction = 0.002}));
}

} // namespace

namespace {

// Every pixel of a window around backgrounds narrower, shorter, both or
// neither: grey beyond the background (grey as both colours), the edge
// lines along it in the colour asked (black, or the strip's grey) from the
// window's corner to the background's, nothing drawn over the background
// itself.
TEST(Compose, StripBeyondASmallerBackground) {
    struct {
        int backwidth, backheight;
        std::uint32_t edge;
    } cases[] = {{50, 30, 0x000000u}, {60, 30, 0x000000u}, {50, 40, 0x000000u}, {70, 50, 0x000000u},
                 {0, 30, 0x000000u},  {59, 39, 0x000000u}, {50, 30, 0xA0A0A0u}};
    const int width = 60, height = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "background " << c.backwidth << " x " << c.backheight << " edge "
                                        << std::hex << c.edge);
        rendertest::CardWindow window(width, height);
        Rect interior = rendertest::rect(0, 0, width, height);
        const RGBColor edgecolour{UInt16((c.edge >> 16 & 0xFF) * 0x101), UInt16((c.edge >> 8 & 0xFF) * 0x101),
                                  UInt16((c.edge & 0xFF) * 0x101)};
        drawbeyondcard(&interior, SInt16(c.backwidth), SInt16(c.backheight), edgecolour);
        const bool right = c.backwidth < width, below = c.backheight < height && c.backwidth > 0;
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool edge = (right && x == c.backwidth && y <= c.backheight) ||
                                  (below && y == c.backheight && x <= c.backwidth);
                const bool beyond = (right && x >= c.backwidth) || (below && y >= c.backheight);
                const std::uint32_t want = edge ? c.edge : beyond ? 0xA0A0A0u : 0xFFFFFFu;
                if (window.pixel(x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << window.pixel(x, y);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The player program run headless: a graphic's focus ring follows its
// outline, on the screen as in a printed or exported card: an oval's ring
// leaves the corners of its rectangle alone, a rectangle's runs along its
// edges.
TEST(ComposeInThePlayer, AFocusRingFollowsThePartsOutline) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::part oval, box;
    oval.cls = box.cls = 0;
    oval.id = 1;
    oval.style = 102;
    box.id = 2;
    ASSERT_EQ(projectbuilder::write(dir / "Rings.vl45", projectbuilder::onecard({oval, box})), noErr);
    releaseglobals();
    const std::string command =
        "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" +
        testsupport::playerprogram().string() +
        "' --headless --quit --screenshot shot.png Rings.vl45 'set the rect of window 1 to 100,100,500,400' "
        "'set the rect of card graphic 1 to 20,20,120,80' 'set the rect of card graphic 2 to 200,20,300,80' "
        "'set the focusHilite of card graphic 1 to true' 'set the focusHilite of card graphic 2 to true' 2>&1; "
        "echo \"exit $?\"";
    ASSERT_EQ(testsupport::runcommand(command), "exit 0\n");
    images::PixelBuffer shot;
    ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), shot), noErr);
    auto at = [&](int h, int v) { return shot.at(100 + h, 100 + v) & 0xFFFFFF; };
    const UInt32 card = at(160, 50), ring = at(199, 50);  // beside the rectangle's left edge
    EXPECT_NE(ring, card);
    EXPECT_NE(ring, black);
    EXPECT_EQ(at(19, 50), ring);  // beside the oval's leftmost point
    EXPECT_EQ(at(19, 21), card);  // by its rectangle's corner
    EXPECT_EQ(at(21, 21), card);
}

// The player program run headless: the edge line beside a card smaller than
// its window, drawn grey by a visual effect's drawing of the card and black
// by the card's own redraw, each with the grey strip beyond it.
TEST(ComposeInThePlayer, TheEdgeBesideASmallerCardTakesItsDrawingsColour) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::project p = projectbuilder::onecard({});
    p.windows[0].cards.push_back({301, "", "", 0, {}, {}});
    ASSERT_EQ(projectbuilder::write(dir / "Edge.orig", p), noErr);
    releaseglobals();
    const std::string wider = "set the rect of window 1 to 100,100,700,600";
    const struct {
        const char* what;
        const char* steps;
        std::vector<std::string> statements;
        std::uint32_t edge;
    } cases[] = {
        // The card drawn again after the window grew.
        {"the card's redraw", "wait 10\n", {wider}, black},
        // A click goes to the next card through an effect, once the window
        // has been drawn at its new size.
        {"a visual effect",
         "wait 10\nclick 300 300\nwait 10\n",
         {wider, "set the script of card 1 to \"on mouseUp\" & return & \"visual effect dissolve\" & return & "
                 "\"go next card\" & return & \"end mouseUp\""},
         0xA0A0A0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(dir / "Edge.orig", dir / "Edge.vl45", fs::copy_options::overwrite_existing);
        fs::remove(dir / "shot.png");
        std::ofstream(dir / "steps.txt") << c.steps;
        std::vector<std::string> arguments{"--screenshot", "shot.png", "--script", "steps.txt", "Edge.vl45"};
        arguments.insert(arguments.end(), c.statements.begin(), c.statements.end());
        EXPECT_EQ(testsupport::runheadless(dir.path(), arguments), "exit 0\n");
        images::PixelBuffer shot;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), shot), noErr);
        auto at = [&](int h, int v) { return shot.at(100 + h, 100 + v) & 0xFFFFFF; };
        // The card is 400 by 300: its right and bottom edges, then the strips.
        EXPECT_EQ(at(400, 100), c.edge);
        EXPECT_EQ(at(200, 300), c.edge);
        EXPECT_EQ(at(401, 100), 0xA0A0A0u);
        EXPECT_EQ(at(200, 301), 0xA0A0A0u);
    }
}

// The player program run headless: a filled graphic with focusHilite
// exported (a capture) keeps its frame under the focus ring copied in, for
// frames one pixel wide and wider, as it does without the ring.
TEST(ComposeInThePlayer, AnExportedFocusedGraphicKeepsItsFrame) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::part box;
    box.cls = 0;
    box.id = 1;
    ASSERT_EQ(projectbuilder::write(dir / "Frame.orig", projectbuilder::onecard({box})), noErr);
    releaseglobals();
    const struct {
        int pen;
        bool focus;
    } cases[] = {{1, true}, {3, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pen " << c.pen << (c.focus ? " with" : " without") << " focus");
        fs::copy_file(dir / "Frame.orig", dir / "Frame.vl45", fs::copy_options::overwrite_existing);
        fs::remove(dir / "card.png");
        const std::string shot = (dir / "card.png").string();
        EXPECT_EQ(testsupport::runheadless(
                      dir.path(), {"Frame.vl45", "set the rect of card graphic 1 to 20,80,120,140",
                                   "set the filled of card graphic 1 to true",
                                   "set the showPen of card graphic 1 to true",
                                   "set the penFore of card graphic 1 to 256",
                                   "set the penPat of card graphic 1 to 12",
                                   "set the lineSize of card graphic 1 to " + std::to_string(c.pen),
                                   "set the focusHilite of card graphic 1 to " + std::string(c.focus ? "true" : "false"),
                                   "export card to png file \"" + shot + "\""}),
                  "exit 0\n");
        images::PixelBuffer image;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "card.png"), image), noErr);
        for (int h = 20; h < 20 + c.pen; ++h) EXPECT_EQ(image.at(h, 110) & 0xFFFFFF, black) << "frame at " << h;
        EXPECT_NE(image.at(20 + c.pen, 110) & 0xFFFFFF, black);  // the fill inside it
    }
}

} // namespace
