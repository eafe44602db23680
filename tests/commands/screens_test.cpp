// Golden screenshots of the card after object commands: a part shown at a
// point, a moved button, a rotated polygon and a grouped graphic.
#include "platform/memory.h"
#include "platform/windows.h"
#include "render/spot.h"
#include "tests/card/cardworld.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds a card with three graphics and a button, changes it by script commands and compares the
// window's picture with a stored one. The fixture puts the parts in the tour before it is opened,
// then edits their records in the open card's list, where indexes 0 to 3 follow the order of the
// parts. Each test asserts that its commands return 0 before it compares, so a failed command is
// not reported as a wrong picture.
class Screens : public cardtest::CardWorld {
protected:
    void SetUp() override {
        cardtest::CardWorld::SetUp();
        tour.windows[0].cards[0].parts = {{0, 1, "Box", "", "", 100}, {0, 2, "Ring", "", "", 102},
                                          {0, 3, "Poly", "", "", 104}, {1, 4, "Go", "", "", 201}};
        ASSERT_EQ(opentour(), 0);
        const Pattern gray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
        for (Size i = 0; i < 3; ++i) {
            // getspot hands back a record to edit, and the list changes only when putspot stores
            // it again.
            spot s = getspot(list(), i);
            // Rect runs top, left, bottom, right: i = 1 gives 30,90,90,150, and i = 2 gives
            // 40,160,100,220, the polygon's box below.
            s.rect = Rect{SInt16(20 + 10 * i), SInt16(20 + 70 * i), SInt16(80 + 10 * i), SInt16(80 + 70 * i)};
            setspotbyte(s, spotfield::showpen, 1);
            setspotbyte(s, spotfield::showfill, 1);
            setspotbyte(s, spotfield::penfore, 255);   // black pen
            setspotbyte(s, spotfield::fillfore, 255);  // gray of black on white
            std::memset(s.penpat, 0xFF, sizeof s.penpat);
            storerec(s.fillpat, gray);
            s.pen[0] = s.pen[1] = 1;
            putspot(list(), i, s);
        }
        // The polygon: a triangle in its rectangle 40,160 to 100,220.
        const Point points[] = {{40, 160}, {100, 220}, {100, 160}, {40, 160}};
        const Rect box{40, 160, 100, 220};
        // Ten bytes precede the points, a two-byte total size and the eight-byte box; with four
        // points of four bytes the handle holds 26.
        Handle poly = NewHandle(10 + Size(sizeof points));
        const SInt16 size = SInt16(GetHandleSize(poly));
        std::memcpy(deref(poly), &size, 2);
        std::memcpy(deref(poly) + 2, &box, sizeof box);
        std::memcpy(deref(poly) + 10, points, sizeof points);
        spot p = getspot(list(), 2);
        p.rect = box;
        p.contents = poly;
        putspot(list(), 2, p);
        spot b = getspot(list(), 3);
        b.rect = Rect{120, 20, 140, 100};
        b.flags |= 0x2;  // show name
        putspot(list(), 3, b);
        ASSERT_EQ(run("go card 1"), 0);
    }
    static Handle list() { return mainglobals.curwind.cardspots; }
    // Passes when the pixels differ from the golden only within these tolerances, the fraction
    // 0.002 being 0.2 percent.
    static ::testing::AssertionResult looks(const std::string& name) {
        return testsupport::matchesgolden("commands/" + name,
                                          testsupport::capture(GetWindowPort(mainglobals.curwind.window)),
                                          {.channel = 8, .differingfraction = 0.002});
    }
};

TEST_F(Screens, APartShownAtAPoint) {
    ASSERT_EQ(run("hide card graphic Ring"), 0);
    ASSERT_EQ(run("show card graphic Ring at 200,160"), 0);
    EXPECT_TRUE(looks("showat"));
}

TEST_F(Screens, AMovedButton) {
    ASSERT_EQ(run("move card button Go to 100,100"), 0);
    EXPECT_TRUE(looks("moved"));
}

TEST_F(Screens, ARotatedPolygon) {
    ASSERT_EQ(run("rotate poly card graphic Poly, 45"), 0);
    EXPECT_TRUE(looks("rotated"));
}

TEST_F(Screens, AGroupedGraphic) {
    for (Size i = 0; i < 4; ++i) {
        spot s = getspot(list(), i);
        // Written for all four records, so that Box and Ring are selected and Poly and the button
        // are not.
        s.select = i < 2;
        putspot(list(), i, s);
    }
    ASSERT_EQ(run("group"), 0);
    ASSERT_EQ(run("move card graphic 2 relative 40,60"), 0);
    EXPECT_TRUE(looks("grouped"));
}

} // namespace
