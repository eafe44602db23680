// define of a name a control style keeps for its content, rotate poly by
// angles past a whole turn, and choose lifting restricted mode.
#include "platform/clock.h"
#include "platform/palettes.h"
#include "platform/quickdraw.h"
#include "render/controlsettings.h"
#include "render/spot.h"
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

class ObjectCommands : public cardtest::CardWorld {
protected:
    void SetUp() override {
        cardtest::CardWorld::SetUp();
        tour.windows[0].cards[0].parts = {{1, 1, "Choice", "", "", 203}, {1, 2, "Plain", "", "", 203},
                                          {0, 3, "Poly", "", "", 104}};
        ASSERT_EQ(opentour(), 0);
        for (Size i : {0, 1}) {
            spot s = getspot(list(), i);
            setspotctlvalue(s, 5);
            setspotctlminimum(s, 2);
            setspotctlmaximum(s, 9);
            putspot(list(), i, s);
        }
        setpolygon();
    }
    static void setpolygon() {
        const Point points[] = {{0, 0}, {0, 40}, {20, 40}};  // {v, h}
        const Rect box{0, 0, 20, 40};
        Handle poly = NewHandle(10 + Size(sizeof points));
        const SInt16 size = SInt16(GetHandleSize(poly));
        std::memcpy(deref(poly), &size, 2);
        std::memcpy(deref(poly) + 2, &box, sizeof box);
        std::memcpy(deref(poly) + 10, points, sizeof points);
        spot p = getspot(list(), 2);
        if (p.contents) DisposeHandle(p.contents);
        p.rect = box;
        p.contents = poly;
        putspot(list(), 2, p);
    }
    static Handle list() { return mainglobals.curwind.cardspots; }
    // The value and minimum (a radio button's maximum follows its group).
    static std::vector<SInt16> control(Size i) {
        const spot s = getspot(list(), i);
        return {spotctlvalue(s), spotctlminimum(s)};
    }
    static std::vector<SInt16> polygon() {
        const spot s = getspot(list(), 2);
        const Size n = (GetHandleSize(s.contents) - 10) / 2;
        std::vector<SInt16> out(std::size_t(n), 0);
        std::memcpy(out.data(), deref(s.contents) + 10, std::size_t(n) * 2);
        return out;
    }
};

TEST_F(ObjectCommands, AContentNameStartsTheControlOver) {
    ASSERT_EQ(run("define \"radiodata\" of card button Choice"), 0);
    EXPECT_EQ(control(0), (std::vector<SInt16>{1, 0}));
    // Any other name leaves the control as it was.
    ASSERT_EQ(run("define \"colour\" of card button Plain"), 0);
    EXPECT_EQ(control(1), (std::vector<SInt16>{5, 2}));
    // Defined already: nothing changes, the result says so.
    spot s = getspot(list(), 0);
    setspotctlvalue(s, 7);
    putspot(list(), 0, s);
    ASSERT_EQ(run("define \"radioData\" of card button Choice"), 0);
    EXPECT_EQ(control(0), (std::vector<SInt16>{7, 0}));
}

TEST_F(ObjectCommands, RotationsPastAWholeTurn) {
    const std::vector<SInt16> start = polygon();
    const std::pair<int, int> same[] = {{90, 450}, {-90, -450}, {0, 360}, {30, -330}};
    for (const auto& [a, b] : same) {
        setpolygon();
        ASSERT_EQ(run("rotate poly card graphic Poly, " + std::to_string(a)), 0);
        const std::vector<SInt16> first = polygon();
        setpolygon();
        ASSERT_EQ(run("rotate poly card graphic Poly, " + std::to_string(b)), 0);
        EXPECT_EQ(polygon(), first) << a << " and " << b;
        if (a) {
            EXPECT_NE(first, start) << a;
        }
    }
    EXPECT_EQ(run("rotate poly card button Choice, 10"), 218);
}

TEST_F(ObjectCommands, ChoosingTheBrowseToolLiftsRestrictedMode) {
    ASSERT_EQ(run("choose pointer tool"), 0);
    mainglobals.curwind.plugin = 1;
    ASSERT_EQ(run("choose browse tool"), 0);
    EXPECT_EQ(mainglobals.curwind.plugin, 0);
    EXPECT_EQ(mainglobals.curwind.tool, 100);
}

// Colour cycling on an 8-bit device made for the test, its palette the
// standard 8-bit table as the device's own table is at first.
TEST_F(ObjectCommands, CyclingStepsOnAnEightBitDevice) {
    const GDHandle saved = GetGDevice();
    const GDHandle device = NewGDevice(0, 0);
    PixMap* map = derefas<PixMap>(derefas<GDevice>(device)->gdPMap);
    map->pixelType = 0;
    map->pixelSize = 8;
    const CTabHandle table = map->pmTable;
    const Handle palette = mainglobals.palette;
    const CTabHandle standard = GetCTable(8);
    mainglobals.palette = NewPalette(256, standard, pmTolerant, 0);
    const SInt16 colour = mainglobals.colorworld;
    mainglobals.colorworld = 1;
    SetGDevice(device);
    velclock::setmode(velclock::Mode::manual);
    auto entry = [&](int i) { return derefas<ColorTable>(table)->ctTable[i].rgb.red; };
    auto original = [&](int i) { return derefas<ColorTable>(standard)->ctTable[i].rgb.red; };

    // One step: entries 9 to 19 (palette 10 to 20 less one) move down one.
    ASSERT_EQ(run("cycle 10 to 20 step"), 0);
    for (int i = 9; i < 19; ++i) EXPECT_EQ(entry(i), original(i + 1)) << i;
    EXPECT_EQ(entry(19), original(9));
    EXPECT_EQ(entry(20), original(20));
    // Two passes of eleven steps at 4 ticks each, from the table left by
    // the step: the colours come round to where the step put them.
    const UInt32 before = TickCount();
    ASSERT_EQ(run("cycle 10 to 20 slow 2 times"), 0);
    EXPECT_EQ(TickCount() - before, 88u);
    for (int i = 9; i < 19; ++i) EXPECT_EQ(entry(i), original(i + 1)) << i;
    // Indexes 0 and 255 never change.
    ASSERT_EQ(run("cycle all very fast"), 0);
    EXPECT_EQ(entry(0), original(0));
    EXPECT_EQ(entry(255), original(255));

    velclock::setmode(velclock::Mode::real);
    SetGDevice(saved);
    DisposeGDevice(device);
    DisposePalette(PaletteHandle(mainglobals.palette));
    mainglobals.palette = palette;
    mainglobals.colorworld = colour;
    DisposeCTable(standard);
}

} // namespace
