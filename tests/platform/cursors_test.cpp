/*
 * Checks the built-in cursors by looking them up by kind and step: the hot spot must lie on ink,
 * and animations must change and repeat. The arrow must survive a round trip through its 68-byte
 * resource form. Drawing into 32-bit pixel buffers then shows where the inks land. Cursors are
 * compared as raw bytes, and the tests share no state.
 */
#include "platform/cursors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

bool same(const Cursor& a, const Cursor& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Cursors, EveryThemeFrameHasItsHotSpotOnTheCursor) {
    for (ThemeCursor kind = 0; kind < kThemeCursorCount; ++kind)
        for (UInt32 step = 0; step < cursors::framecount(kind); ++step) {
            const Cursor& c = cursors::theme(kind, step);
            EXPECT_NE(cursors::pixel(c, c.hotSpot.h, c.hotSpot.v), cursors::Ink::none) << kind << "/" << step;
        }
    EXPECT_TRUE(same(cursors::theme(99), cursors::theme(kThemeArrowCursor)));
}

TEST(Cursors, AnimationsTurnAndWrapAround) {
    for (ThemeCursor kind : {kThemeWatchCursor, kThemeSpinningCursor, kThemeCountingUpAndDownHandCursor}) {
        UInt32 n = cursors::framecount(kind);
        ASSERT_GT(n, 1u);
        // Starts at 1 because steps are unsigned and step - 1 would wrap at 0.
        for (UInt32 step = 1; step < n; ++step)
            EXPECT_FALSE(same(cursors::theme(kind, step), cursors::theme(kind, step - 1))) << kind;
        EXPECT_TRUE(same(cursors::theme(kind, n), cursors::theme(kind, 0)));
    }
    EXPECT_EQ(cursors::framecount(kThemeIBeamCursor), 1u);
}

TEST(Cursors, ResourceFormIsBigEndianAndChecked) {
    const Cursor& arrow = cursors::theme(kThemeArrowCursor);
    auto bytes = cursors::toresource(arrow);
    // Sixteen rows of two bytes put row 1 at byte 2, the mask at 32 and the hot spot at 64.
    EXPECT_EQ(bytes[2], 0x40);   // second row: one black pixel in column 1
    EXPECT_EQ(bytes[3], 0x00);
    EXPECT_EQ(bytes[34], 0xE0);  // its mask: columns 0 to 2
    EXPECT_EQ(bytes[65], 1);     // hot spot v
    EXPECT_EQ(bytes[67], 1);     // hot spot h
    Cursor back{};
    ASSERT_EQ(cursors::fromresource(bytes, back), noErr);
    EXPECT_TRUE(same(back, arrow));
    EXPECT_EQ(cursors::fromresource(std::span<const UInt8>(bytes.data(), 67), back), paramErr);
    // Columns run from 0 to 15, so 16 is the first value refused.
    bytes[67] = 16;
    EXPECT_EQ(cursors::fromresource(bytes, back), paramErr);
}

TEST(Cursors, CompositeInksAndClips) {
    const SInt32 w = 20, h = 20;
    std::vector<UInt32> screen(size_t(w * h), 0xFFFFFFFF);
    // With its hot spot at (1,1), the arrow drawn at 5,5 has its top left corner on 4,4.
    cursors::composite(cursors::theme(kThemeArrowCursor), screen.data(), w, h, 0, 5, 5);
    EXPECT_EQ(screen[5 * w + 5], 0xFF000000u);   // the tip is black at the hot spot
    EXPECT_EQ(screen[4 * w + 4], 0xFFFFFFFFu);   // its white border
    EXPECT_EQ(screen[0], 0xFFFFFFFFu);           // outside: untouched
    // The cross inverts at its centre; a cursor half off the buffer is clipped.
    std::vector<UInt32> grey(size_t(w * h), 0xFF808080);
    cursors::composite(cursors::theme(kThemeCrossCursor), grey.data(), w, h, 0, 0, 0);
    EXPECT_EQ(grey[0], 0xFF7F7F7Fu);
    // Wholly outside the 20 by 20 buffer: nothing is compared, the call only has to return.
    cursors::composite(cursors::theme(kThemeCrossCursor), grey.data(), w, h, 0, -30, 40);
}

} // namespace
