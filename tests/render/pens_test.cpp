// Inks, shadows, grey forms of colours and dimmed objects.
#include "platform/quickdraw/modes.h"
#include "platform/controls.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "render/pens.h"
#include "tests/render/renderfixture.h"
#include "appshell/startup.h"
#include "platform/images.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace {

using namespace rendertest;

// Sets a port's pen mode, op colour, pattern and foreground colour through the pen routines, then
// reads the port back and compares. The tests that draw in this process make a CardWindow first,
// because its port is what the routines change. They steer the routines through mainglobals:
// colorworld switches colour drawing, while suspended, drawnspot and drawnidx decide whether text
// is greyed. Those globals are shared by the whole process, so the loops set or restore them
// before the next case. The last test starts the player as a separate process and checks pixels of
// its screenshot.
TEST(Pens, InkSetsThePenMode) {
    CardWindow window;
    struct {
        SInt16 ink, colorworld, mode;
    } cases[] = {
        {0, 1, patCopy}, {3, 1, patBic}, {7, 1, notPatBic}, {32, 1, blend}, {33, 1, addPin},
        {35, 1, subPin}, {300, 1, transparent}, {33, 0, patCopy}, {3, 0, patBic}, {36, 1, transparent},
        {34, 1, addOver}, {38, 1, subOver}, {39, 1, adMin}, {37, 1, addMax}, {64, 1, ditherCopy},
    };
    for (auto c : cases) {
        // Back to patCopy first, so that a case cannot pass on the mode the previous one left. Ink
        // 33 gives addPin with colour and patCopy without it; ink 3 gives patBic either way.
        PenNormal();
        mainglobals.colorworld = c.colorworld;
        penmode(c.ink);
        EXPECT_EQ(GetPortPenMode(window.world()), c.mode) << c.ink;
    }
    mainglobals.colorworld = 1;
    penmode(35);
    // For subPin the op colour is the floor the result is pinned to, here 0. For blend it is the
    // weight of the source, and 32767 of 65535 is about half.
    RGBColor op = GetPortRecord(window.world())->rgbOpColor;
    EXPECT_EQ(op.red, 0);
    penmode(32);
    op = GetPortRecord(window.world())->rgbOpColor;
    EXPECT_EQ(op.green, 32767);
}

TEST(Pens, ShadowLevels) {
    CardWindow window;
    // With colour, level 12 blends a grey of 43690 (two thirds of 65535) at a weight of 49151
    // (about three quarters).
    shadowpat(12);
    EXPECT_EQ(GetPortPenMode(window.world()), blend);
    RGBColor fore, op = GetPortRecord(window.world())->rgbOpColor;
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 43690);
    EXPECT_EQ(op.blue, 49151);

    mainglobals.colorworld = 0;
    // Drops the blend mode left by the colour half, so that patOr has to come from the next call.
    PenNormal();
    shadowpat(12);
    EXPECT_EQ(GetPortPenMode(window.world()), patOr);
    // Without colour the level picks a pattern instead: 12 ends up with shadowpattern(0), 2 with
    // shadowpattern(2).
    Pattern solid = shadowpattern(0);
    EXPECT_EQ(std::memcmp(&GetPortRecord(window.world())->pnPat, &solid, 8), 0);
    shadowpat(2);
    Pattern half = shadowpattern(2);
    EXPECT_EQ(std::memcmp(&GetPortRecord(window.world())->pnPat, &half, 8), 0);
}

TEST(Pens, GreyForms) {
    // The pen's red result lies halfway between m = 35178 and white: (35178 + 65535) / 2 = 50356.
    // The text's fits the same sum with 6000 for 20000: m = 25845, result 45690. White has to stay
    // white in all three forms.
    struct {
        void (*form)(RGBColor*);
        UInt16 black, white, red;
    } cases[] = {
        {grayPenRGB, 42767, 65535, 50356},  // red: m = (65535 + 20000 + 20000) / 3
        {grayTextRGB, 35767, 65535, 45690},
        {grayFillRGB, 53690, 65535, 57637},
    };
    for (auto c : cases) {
        RGBColor black{0, 0, 0}, white{65535, 65535, 65535}, red{65535, 0, 0};
        c.form(&black), c.form(&white), c.form(&red);
        EXPECT_EQ(black.red, c.black);
        EXPECT_EQ(black.blue, c.black);
        EXPECT_EQ(white.green, c.white);
        // Pure red starts with a green of 0, so a match here shows that the components were
        // averaged into a grey, not lightened one by one.
        EXPECT_EQ(red.green, c.red);
    }
}

TEST(Pens, AutoDimFollowsTheWindow) {
    CardWindow window;
    RGBColor fore;
    setpenforeback(255, 0);
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0);  // the plain table colour in the front window
    HiliteWindow(testwindow(), false);
    setpenforeback(255, 0);
    GetForeColor(&fore);
    // The same value grayPenRGB gives for black in GreyForms; the text colour below matches
    // grayTextRGB's 35767.
    EXPECT_EQ(fore.red, 42767);
    setextforeback(255, 0);
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 35767);
    HiliteWindow(testwindow(), true);
}

// A part's own colours dim in an inactive window only with autoDim, and are
// left alone without colour drawing.
TEST(Pens, PartColoursDimOnlyWithAutoDim) {
    CardWindow window;
    spot s = part(100, rect(0, 0, 10, 10));
    s.draw[spotfield::penfore] = s.draw[spotfield::fillfore] = 255;
    struct {
        void (*colours)(const spot&);
        UInt16 dimmed;
    } cases[] = {{partframepen, 42767}, {partfillcolors, 53690}, {parttextcolors, 35767}};
    HiliteWindow(testwindow(), false);
    const RGBColor red{65535, 0, 0};
    for (auto c : cases) {
        RGBColor fore;
        s.flags |= spotautodim;
        c.colours(s);
        GetForeColor(&fore);
        // Index 255 is black, so green tells the two outcomes apart: 0 when plain, the grey's
        // level when dimmed.
        EXPECT_EQ(fore.green, c.dimmed);
        s.flags &= ~spotautodim;
        c.colours(s);
        GetForeColor(&fore);
        EXPECT_EQ(fore.green, 0);
        mainglobals.colorworld = 0;
        // A marker colour: neither black nor any of the greys has a red of 65535, so finding it
        // afterwards proves that the call set nothing.
        RGBForeColor(&red);
        c.colours(s);
        GetForeColor(&fore);
        EXPECT_EQ(fore.red, 65535);
        // Needed before the next case, whose first check expects dimming and would otherwise run
        // without colour.
        mainglobals.colorworld = 1;
    }
    HiliteWindow(testwindow(), true);
}

TEST(Pens, TextGreyedOnlyForDimmedObjects) {
    CardWindow window;
    spot plain = part(106, rect(0, 0, 10, 10));
    plain.flags &= ~spotautodim;
    SInt16 index = window.add(window.card(), plain);
    mainglobals.suspended = 1;
    // textShouldBeGrayed takes no argument; it finds the object through drawnspot and drawnidx, so
    // these must be set before it is asked.
    mainglobals.drawnspot = window.card();
    mainglobals.drawnidx = index;
    EXPECT_FALSE(textShouldBeGrayed());  // no autoDim, even in the background
    spot dimmed = part(106, rect(0, 0, 10, 10));
    mainglobals.drawnidx = window.add(window.card(), dimmed);
    EXPECT_TRUE(textShouldBeGrayed());
    // Printing overrides the dimming although the player is still suspended. The flag is cleared
    // before suspended is, so the last check depends on suspended alone.
    setPrintingAFieldFlag(1);
    EXPECT_FALSE(textShouldBeGrayed());
    setPrintingAFieldFlag(0);
    mainglobals.suspended = 0;
    EXPECT_FALSE(textShouldBeGrayed());
}

TEST(Pens, GrayOutBoxLightensDarkPixels) {
    CardWindow window(20, 20);
    Rect all = rect(0, 0, 20, 20);
    PaintRect(&all);
    Rect half = rect(0, 0, 10, 20);
    GrayOutBox(&half);
    // Black moves halfway to white, 0x7F of 0xFF, inside the left half; x = 15 lies outside the
    // box and stays black. The pen mode must be patCopy again afterwards.
    EXPECT_EQ(window.pixel(5, 5), 0x7F7F7Fu);
    EXPECT_EQ(window.pixel(15, 5), 0x000000u);
    EXPECT_EQ(GetPortPenMode(window.world()), patCopy);
}

// The player program run headless: a white rectangle over a red one, in
// each ink, shows the red through it as the ink's transfer mode says.
TEST(PensInThePlayer, AShapeIsDrawnInItsInk) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::part under, over;
    under.cls = over.cls = 0;
    under.id = 1, over.id = 2;
    ASSERT_EQ(projectbuilder::write(dir / "Inks.orig", projectbuilder::onecard({under, over})), noErr);
    releaseglobals();
    // Worked per component: addOver wraps, FF + FF = 1FE, kept as FE; subOver takes the source
    // from the destination, so 00 - FF wraps to 01. White counts as the background for
    // transparent, so the red stays.
    const struct {
        const char* ink;
        UInt32 shown;  // red FF0000 under white FFFFFF
    } cases[] = {
        {"srcCopy", 0xFFFFFF}, {"transparent", 0xFF0000}, {"addMin", 0xFF0000}, {"addMax", 0xFFFFFF},
        {"addOver", 0xFEFFFF}, {"subOver", 0x000101},  {"srcXor", 0x00FFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ink);
        // Each ink starts from the unchanged project. The old screenshot is removed so that a run
        // that writes none fails at readpng instead of passing on the previous picture.
        std::filesystem::copy_file(dir / "Inks.orig", dir / "Inks.vl45", std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(dir / "shot.png");
        std::string statements = "'set the rect of window 1 to 100,100,500,400'";
        for (const char* g : {"1", "2"})
            statements += std::string(" 'set the filled of card graphic ") + g + " to true' 'set the fillPat of card graphic " +
                          g + " to 12' 'set the fillBack of card graphic " + g + " to 1' 'set the fillFore of card graphic " +
                          g + " to " + (g[0] == '1' ? "36" : "1") + "'";
        statements += " 'set the rect of card graphic 1 to 20,20,120,80' 'set the rect of card graphic 2 to 40,30,100,70'";
        statements += std::string(" 'set the ink of card graphic 2 to ") + c.ink + "'";
        const std::string command = "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" +
                                    testsupport::playerprogram().string() +
                                    "' --headless --quit --screenshot shot.png Inks.vl45 " + statements + " 2>&1; echo \"exit $?\"";
        // The whole output must be this one line, so any message the player prints, not just a bad
        // exit code, fails the case.
        ASSERT_EQ(testsupport::runcommand(command), "exit 0\n");
        images::PixelBuffer shot;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), shot), noErr);
        // The window sits at 100,100 on the screen. Its point 30,50 is inside graphic 1 but left
        // of graphic 2, which starts at 40; point 70,50 is inside both.
        EXPECT_EQ(shot.at(100 + 30, 100 + 50) & 0xFFFFFF, 0xFF0000u);  // the red graphic beside
        EXPECT_EQ(shot.at(100 + 70, 100 + 50) & 0xFFFFFF, c.shown);
    }
}

} // namespace
