// group and ungroup on the first card of Tour: three graphics and a button.
#include "render/spot.h"
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Group : public cardtest::CardWorld {
protected:
    void SetUp() override {
        cardtest::CardWorld::SetUp();
        tour.windows[0].cards[0].parts = {{0, 1, "A", "", "", 100}, {0, 2, "B", "", "", 102},
                                          {0, 3, "C", "", "", 100}, {1, 4, "OK", "", "", 200}};
        ASSERT_EQ(opentour(), 0);
        for (Size i = 0; i < 4; ++i) {
            spot s = getspot(list(), i);
            s.rect = Rect{SInt16(10 * i), SInt16(20 * i), SInt16(10 * i + 30), SInt16(20 * i + 40)};
            putspot(list(), i, s);
        }
    }
    static Handle list() { return mainglobals.curwind.cardspots; }
    static void select(std::initializer_list<Size> which) {
        for (Size i = 0; i < spotcount(list()); ++i) {
            spot s = getspot(list(), i);
            s.select = 0;
            for (Size w : which) s.select |= w == i;
            putspot(list(), i, s);
        }
    }
    // The list as "style:id" words, bottom first; a group's members in brackets.
    static std::string layers(Handle parts) {
        std::string s;
        for (Size i = 0; i < spotcount(parts); ++i) {
            const spot p = getspot(parts, i);
            if (!s.empty()) s += " ";
            s += std::to_string(p.style) + ":" + std::to_string(p.id);
            if (p.style == stylegroup) s += "[" + layers(p.contents) + "]";
        }
        return s;
    }
};

TEST_F(Group, GroupingTakesTwoGraphicsAndDeselectsTheRest) {
    select({0});
    EXPECT_EQ(run("group"), 0);
    EXPECT_EQ(layers(list()), "100:1 102:2 100:3 200:4");

    select({0, 2, 3});
    EXPECT_EQ(run("group"), 0);
    EXPECT_EQ(layers(list()), "102:2 200:4 108:100[100:1 100:3]");
    const spot button = getspot(list(), 1), group = getspot(list(), 2);
    EXPECT_EQ(button.select, 0);
    EXPECT_NE(group.select, 0);
    EXPECT_EQ(group.cls, classgraphic);
    // The group covers its members' drawn bounds: A at 0,0 and C at 40,20.
    EXPECT_EQ(group.rect.left, 0);
    EXPECT_EQ(group.rect.top, 0);
    EXPECT_GE(group.rect.right, 80);
    EXPECT_GE(group.rect.bottom, 50);

    EXPECT_EQ(run("group now"), 19);
    EXPECT_EQ(run("ungroup them"), 19);
}

TEST_F(Group, UngroupingGivesMembersBackOnTopKeepingFreeIds) {
    select({0, 1, 2});
    ASSERT_EQ(run("group"), 0);
    ASSERT_EQ(layers(list()), "200:4 108:100[100:1 102:2 100:3]");
    // Another part takes the ID of one member meanwhile: that member gets
    // one more than the highest ID left, at least 100.
    spot button = getspot(list(), 0);
    button.id = 2;
    putspot(list(), 0, button);
    EXPECT_EQ(run("ungroup"), 0);
    EXPECT_EQ(layers(list()), "200:2 100:1 102:100 100:3");
    for (Size i = 1; i < 4; ++i) EXPECT_NE(getspot(list(), i).select, 0) << i;
}

TEST_F(Group, UngroupingGoesOneLevel) {
    select({0, 1});
    ASSERT_EQ(run("group"), 0);
    ASSERT_EQ(layers(list()), "100:3 200:4 108:100[100:1 102:2]");
    select({0, 2});  // C and the new group
    ASSERT_EQ(run("group"), 0);
    ASSERT_EQ(layers(list()), "200:4 108:101[100:3 108:100[100:1 102:2]]");
    select({1});
    EXPECT_EQ(run("ungroup"), 0);
    EXPECT_EQ(layers(list()), "200:4 100:3 108:100[100:1 102:2]");
    // Nothing selected is a group: nothing changes.
    select({0});
    EXPECT_EQ(run("ungroup"), 0);
    EXPECT_EQ(layers(list()), "200:4 100:3 108:100[100:1 102:2]");
}

} // namespace
