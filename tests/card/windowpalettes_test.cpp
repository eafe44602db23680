// The shared palette loaded from the top card window's colour tables, and
// palette windows fading while the mouse is away from them.
#include "tests/card/cardworld.h"

#include "card/cardwindow.h"
#include "platform/events.h"
#include "platform/palettes.h"
#include "platform/windows.h"
#include "shell/windowmotion.h"
#include "storage/recfields.h"

#include <cmath>

namespace {

using namespace cardtest;

// Takes the horizontal value first, though Point stores the vertical one first, so the coordinates
// below read as across, then down.
Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

// A mouse whose button is always up and whose position is whatever a test last assigned to at. The
// members are static so that plain function pointers can reach them.
struct Mouse {
    static inline Point at{};
    static bool down() { return false; }
    static Point where() { return at; }
};
const velevents::MouseSource still{Mouse::down, Mouse::where};

// Fixture that forces colour on and makes sure a shared palette exists, then puts both back. Tests
// open a patched window with openwith, give it known tables with colours, spoil the palette with
// scramble, and check the result of buildpalette with holds.
class Palettes : public CardWorld {
protected:
    // The old settings are saved before they are overwritten. A palette is created only if the
    // globals have none, and made records that this fixture must dispose of it. The colour table
    // can go at once because NewPalette copies its colours.
    void SetUp() override {
        CardWorld::SetUp();
        colour = mainglobals.colorworld;
        allow = mainglobals.allowpalettes;
        mainglobals.colorworld = 1;
        if (!mainglobals.palette) {
            const CTabHandle standard = GetCTable(8);
            mainglobals.palette = NewPalette(256, standard, pmTolerant, 0);
            DisposeCTable(standard);
            made = true;
        }
    }
    // The message box's palette, which the global record keeps as a plain handle.
    static PaletteHandle palette() { return PaletteHandle(mainglobals.palette); }
    // The mouse source goes first, so nothing run later reads Mouse. A palette that was there
    // before SetUp is left alone, and the base class tears down last.
    void TearDown() override {
        velevents::setmousesource(nullptr);
        mainglobals.paletteopacity = 0;
        mainglobals.colorworld = colour;
        mainglobals.allowpalettes = allow;
        if (made) {
            DisposePalette(palette());
            mainglobals.palette = PaletteHandle();
        }
        CardWorld::TearDown();
    }

    // The record has to be patched between writing the file and opening it, since the window is
    // opened from what the file then holds. Returns the result of open, which the tests expect to
    // be 0.
    SInt16 openwith(const std::function<void(windrec&)>& wind) {
        write();
        patch(tourpath(), 1, wind);
        return open(tourpath());
    }

    // Gives the current card and background colour tables of their own
    // (the 8-bit table and the 256-level grey ramp) and colour-matching values.
    static void colours(SInt16 cardmatch, SInt16 backmatch) {
        // A reference, so the new handles land in the global record itself. The old tables are
        // disposed of before their handles are overwritten, or they would leak.
        windloc& w = mainglobals.curwind;
        if (w.cardclut) DisposeHandle(w.cardclut);
        if (w.backclut) DisposeHandle(w.backclut);
        w.cardclut = GetCTable(8);
        w.backclut = GetCTable(40);
        cardrec c = loadrec<cardrec>(deref(w.card));
        c.short14 = UInt16(cardmatch);
        storerec(deref(w.card), c);
        backrec b = loadrec<backrec>(deref(w.back));
        b.words10[2] = UInt16(backmatch);
        storerec(deref(w.back), b);
        putwind(w.window, &w);
    }

    // Loads the palette with what no case chooses (the 1-bit table, animated).
    static void scramble() {
        const CTabHandle two = GetCTable(1);
        CTab2Palette(two, palette(), pmAnimated, 1);
        DisposeCTable(two);
    }

    // Compares all 256 colours exactly and stops at the first difference. The table's size is not
    // checked, so it must have at least 256 entries, as both tables from colours do.
    static bool holds(CTabHandle table) {
        for (SInt16 i = 0; i < 256; ++i) {
            RGBColor c;
            GetEntryColor(palette(), i, &c);
            const RGBColor want = derefas<ColorTable>(table)->ctTable[i].rgb;
            if (c.red != want.red || c.green != want.green || c.blue != want.blue) return false;
        }
        return true;
    }

    SInt16 colour = 0, allow = 0;
    bool made = false;
};

// In these rows a card value of 3 or less keeps the card's table, whatever the background's value.
// Cards 4, 6 and 9 give way to the background, except 4 against 7. For example, 9 with 5 expects
// the grey ramp, tolerant at 0x2000.
TEST_F(Palettes, TheColourMatchingValueChoosesTheTableUsageAndTolerance) {
    const struct {
        SInt16 card, back;
        bool fromback;
        SInt16 usage, tolerance;
    } cases[] = {
        {0, 0, false, pmTolerant, 0},        {1, 1, false, pmTolerant, 0x1000},
        {3, 5, false, pmTolerant, 0x4000},   {4, 7, false, pmCourteous, 0},
        {2, 3, false, pmTolerant, 0x2000},   {9, 5, true, pmTolerant, 0x2000},
        {-1, 0, false, pmTolerant, 0x2000},  {4, 1, true, pmTolerant, 0x1000},
        {1, 4, false, pmTolerant, 0x1000},   {6, 4, true, pmCourteous, 0},
    };
    ASSERT_EQ(openwith([](windrec& w) { w.rect = Rect{100, 100, 300, 400}; }), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.card << " " << c.back);
        colours(c.card, c.back);
        // Reads both values back first, so a setup that stored them in the wrong place is not
        // mistaken for a wrong choice of table.
        EXPECT_EQ(clutmatchof(mainglobals.curwind.card), c.card);
        EXPECT_EQ(clutmatchof(mainglobals.curwind.back), c.back);
        // Start from a palette that holds neither table.
        scramble();
        buildpalette();
        for (SInt16 i : {0, 128, 255}) {
            SInt16 usage, tolerance;
            GetEntryUsage(palette(), i, &usage, &tolerance);
            EXPECT_EQ(usage, c.usage);
            EXPECT_EQ(tolerance, c.tolerance);
        }
        const windloc& w = mainglobals.curwind;
        EXPECT_TRUE(holds(CTabHandle(c.fromback ? w.backclut : w.cardclut)));
    }
}

TEST_F(Palettes, BuildingTwiceForTheSameWindowChangesThePaletteOnce) {
    ASSERT_EQ(openwith([](windrec& w) { w.rect = Rect{100, 100, 300, 400}; }), 0);
    for (const SInt16 allowed : {0, 1}) {
        SCOPED_TRACE(allowed);
        mainglobals.allowpalettes = allowed;
        colours(3, 5);
        scramble();
        // Counted after scramble, which changes the palette itself. The first build must raise the
        // count by some amount, the second by nothing.
        const UInt32 before = handlechanges(mainglobals.palette);
        buildpalette();
        const UInt32 once = handlechanges(mainglobals.palette);
        EXPECT_GT(once, before);
        buildpalette();
        EXPECT_EQ(handlechanges(mainglobals.palette), once);
        // With palettes allowed the front window's palette is the active one.
        if (allowed) {
            EXPECT_EQ(GetActivePalette(), GetPalette(FrontWindow()));
        }
    }
    // Without colour nothing is touched.
    mainglobals.colorworld = 0;
    // Spoiled again so that the palette is out of date. Otherwise an unchanged count could just
    // mean there was nothing to load.
    scramble();
    const UInt32 before = handlechanges(mainglobals.palette);
    buildpalette();
    EXPECT_EQ(handlechanges(mainglobals.palette), before);
}

// Starts at -1, outside the range of real opacities, so a failed call cannot pass for one.
float alphaof(WindowRef window) {
    float a = -1;
    GetWindowAlpha(window, &a);
    return a;
}

TEST_F(Palettes, PaletteWindowsFadeWhileTheMouseIsAway) {
    // The second row's transparency of 10 would give 0.9, so expecting 0.6 shows that
    // windnotownopacity makes the global setting win. In away and over, -1 stands for the opacity
    // read just after opening.
    const struct {
        SInt16 style;
        UInt32 flags;
        UInt16 transparency;
        float away, over;
    } cases[] = {
        // The global opacity (paletteOpacity 60): faded away, opaque over any part.
        {windstylepalette, windnotownopacity, 0, 0.6f, 1.0f},
        {windstylecustompalette, windnotownopacity, 10, 0.6f, 1.0f},
        // Its own opacity (100 less its transparency), mouse or not.
        {windstylepalette, 0, 25, 0.75f, 0.75f},
        // Other styles keep the opacity they were opened with (-1).
        {windstylestandard, windnotownopacity, 25, -1, -1},
    };
    velevents::setmousesource(&still);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        ASSERT_EQ(openwith([&](windrec& w) {
                      w.short2 = UInt16(c.style);
                      w.flags = c.flags;
                      w.transparency = c.transparency;
                      w.rect = Rect{100, 100, 300, 400};
                  }),
                  0);
        WindowRef window = mainglobals.curwind.window;
        mainglobals.paletteopacity = 40;  // paletteOpacity 60
        // Must be read before the first checkpalettealpha call, which may change it.
        const float opened = alphaof(window);
        Rect content, frame;
        GetWindowBounds(window, kWindowContentRgn, &content);
        GetWindowBounds(window, kWindowStructureRgn, &frame);
        // The steps: away, over the content, over the frame's top edge, away again.
        const struct {
            // The window spans 100 to 400 across and 100 to 300 down, so 700 lies to its right and
            // 5 to its left.
            Point at;
            bool over;
        } steps[] = {{pt(700, 500), false},
                     {pt(content.left + 20, content.top + 20), true},
                     {pt(frame.left + 20, frame.top + 1), true},
                     {pt(5, 300), false}};
        for (const auto& s : steps) {
            Mouse::at = s.at;
            checkpalettealpha();
            const float want = s.over ? c.over : c.away;
            EXPECT_NEAR(alphaof(window), want < 0 ? opened : want, 0.001) << s.at.h << "," << s.at.v;
        }
        // In the background nothing changes.
        Mouse::at = steps[1].at;
        // The mouse is now over the window after a step away, so in the first two rows a check
        // that still ran would raise 0.6 to 1.0.
        mainglobals.suspended = 1;
        const float kept = alphaof(window);
        checkpalettealpha();
        EXPECT_EQ(alphaof(window), kept);
        mainglobals.suspended = 0;
        // Each round writes and opens its own files, so the window is released and the files
        // removed before the next style.
        releaseall();
        std::filesystem::remove(tourpath());
        std::filesystem::remove(otherpath());
    }
}

} // namespace
