// Reading 'CNTL' resources: the fields in order, and damaged bytes refused.
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ControlResource, FieldsInOrderAndDamagedBytesRefused) {
    // Bounds 10,20,30,120; value 1; visible; maximum 2, minimum 0; definition 1 (check box);
    // reference 0x01020304; title "Go".
    const std::vector<UInt8> good{0, 10, 0, 20, 0, 30, 0, 120, 0, 1, 1, 0, 0, 2, 0, 0, 0, 1, 1, 2, 3, 4, 2, 'G', 'o'};
    ControlTemplate t;
    ASSERT_TRUE(velcontrols::parsecntl(good, t));
    EXPECT_EQ(t.bounds.top, 10);
    EXPECT_EQ(t.bounds.left, 20);
    EXPECT_EQ(t.bounds.bottom, 30);
    EXPECT_EQ(t.bounds.right, 120);
    EXPECT_EQ(t.value, 1);
    EXPECT_TRUE(t.visible);
    EXPECT_EQ(t.maximum, 2);
    EXPECT_EQ(t.minimum, 0);
    EXPECT_EQ(t.procID, 1);
    EXPECT_EQ(t.refcon, 0x01020304);
    EXPECT_EQ(t.title, "Go");
    // Negative numbers, an empty title, bytes beyond the title ignored.
    const std::vector<UInt8> negative{0xFF, 0xF6, 0, 0, 0, 10, 0, 10, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xF0, 0, 16,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0, 9, 9};
    ASSERT_TRUE(velcontrols::parsecntl(negative, t));
    EXPECT_EQ(t.bounds.top, -10);
    EXPECT_EQ(t.value, -1);
    EXPECT_FALSE(t.visible);
    EXPECT_EQ(t.minimum, -16);
    EXPECT_EQ(t.refcon, -1);
    EXPECT_EQ(t.title, "");
    // Too short for the fixed fields, or for the title's length.
    for (size_t keep : {size_t(0), size_t(10), size_t(22), size_t(23), size_t(24)}) {
        std::vector<UInt8> cut(good.begin(), good.begin() + std::ptrdiff_t(keep));
        EXPECT_FALSE(velcontrols::parsecntl(cut, t)) << keep;
    }
    std::vector<UInt8> longtitle = good;
    longtitle[22] = 200;
    EXPECT_FALSE(velcontrols::parsecntl(longtitle, t));
}
