// define of a name a control style keeps for its content, rotate poly by
// angles past a whole turn, and choose lifting restricted mode.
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

} // namespace
