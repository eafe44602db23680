/*
 * Follows the shared offscreen world through its life: made at start-up at the first depth that
 * works, locked by count, resized, and made again at other depths. A test hook makes chosen depths
 * fail, which stands for a lack of memory. The last test covers temporary buffers, which belong to
 * their caller and not to the shared world.
 */
#include "shell/offscreen.h"

#include "files/dialogs.h"
#include "files/filelayer.h"
#include "state/mainglobals.h"
#include "appshell/startup.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Offscreen : public shelltest::Shell {
protected:
    // A 32-bit world over a small rectangle.
    void make(SInt16 depth = 32) {
        prepare();
        Rect bounds{0, 0, 40, 60};
        // CreateOffScreen is given a depth alone, so the bounds have to be set before it.
        SetOffScreenBounds(&bounds);
        ASSERT_EQ(CreateOffScreen(depth), 1);
    }
};

TEST_F(Offscreen, StartUpFallsBackThroughTheDepths) {
    struct Case {
        std::vector<SInt16> failing;
        int started;
        SInt16 depth;  // of the world made
    };
    const Case cases[] = {
        {{}, 1, 32},
        {{32}, 1, 16},
        {{32, 16, 8}, 1, 1},
        {{32, 16, 8, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<SInt16> tried;
        // The hook notes each depth tried and answers true to make it fail. It holds references to
        // tried and c, so it is taken out again before the round ends.
        setoffscreenfaultfortesting([&](SInt16 depth) {
            tried.push_back(depth);
            return std::find(c.failing.begin(), c.failing.end(), depth) != c.failing.end();
        });
        int messages = fsmessagecount();
        EXPECT_EQ(start(), c.started);
        // The failing depths in order, then the one that worked: this also shows that nothing is
        // tried after a success.
        std::vector<SInt16> expected = c.failing;
        if (c.started) expected.push_back(c.depth);
        EXPECT_EQ(tried, expected);
        EXPECT_EQ(GetOffScreenDepth(), c.depth);
        EXPECT_EQ(bool(GetOffScreenWorld()), c.started == 1);
        EXPECT_EQ(fsmessagecount() - messages, c.started ? 0 : 1);  // the memory message
        setoffscreenfaultfortesting({});
        // Undoes the start, so that the next round makes its world from nothing.
        releaseglobals();
    }
}

TEST_F(Offscreen, LocksNest) {
    make();
    EXPECT_EQ(LockOffScreenGWorld(), 1);
    EXPECT_EQ(LockOffScreenGWorld(), 1);
    EXPECT_TRUE(GetOffScreen_Pointer() != nullptr);
    EXPECT_TRUE(GetOffScreenBits() != nullptr);
    // The answer is 1 while a lock remains and 0 once none does; the pointer and the bits can be
    // had only until then.
    EXPECT_EQ(UnLockOffScreenGWorld(), 1);
    EXPECT_TRUE(GetOffScreen_Pointer() != nullptr);
    EXPECT_EQ(UnLockOffScreenGWorld(), 0);
    EXPECT_TRUE(GetOffScreen_Pointer() == nullptr);
    EXPECT_TRUE(GetOffScreenBits() == nullptr);
    EXPECT_EQ(UnLockOffScreenGWorld(), 0);  // one unlock too many changes nothing
    EXPECT_EQ(mainglobals.offlocks, 0);
}

TEST_F(Offscreen, ResizingWaitsForTheLastUnlock) {
    make();
    Rect larger{0, 0, 80, 120};
    LockOffScreenGWorld();
    // Here 1 means refused because of the lock and 0 means done. The test asks again after the
    // unlock.
    EXPECT_EQ(SetOffScreenSize(&larger), 1);
    EXPECT_EQ(GetOffScreenBounds().right, 60);
    UnLockOffScreenGWorld();
    EXPECT_EQ(SetOffScreenSize(&larger), 0);
    EXPECT_TRUE(GetOffScreenBounds() == larger);
    EXPECT_EQ(GetOffRowBytes(), 120 * 4);
}

TEST_F(Offscreen, ChangingTheDepth) {
    make();
    mainglobals.buffermode = 32;
    GWorldPtr before = GetOffScreenWorld();
    EXPECT_EQ(ChangeOffScreenDepth(24), 0);
    EXPECT_TRUE(GetOffScreenWorld() == before);
    EXPECT_EQ(ChangeOffScreenDepth(16), 1);
    EXPECT_EQ(GetOffScreenDepth(), 16);
    setoffscreenfaultfortesting([](SInt16 depth) { return depth == 8; });
    // A 0 does not promise an untouched world: 24 was turned down with the world kept, but this
    // failure replaces the 16-bit world by one of 32, so a world pointer taken earlier no longer
    // holds.
    EXPECT_EQ(ChangeOffScreenDepth(8), 0);
    EXPECT_EQ(GetOffScreenDepth(), 32);  // made again at the bufferMode depth
    EXPECT_TRUE(bool(GetOffScreenWorld()));
}

TEST_F(Offscreen, FollowsTheScreenDepth) {
    make();
    resyncoffscreendepth(32);
    resyncoffscreendepth(32);
    EXPECT_EQ(GetOffScreenDepth(), 32);
    // Following the screen also moves buffermode, the depth a failed change falls back to.
    resyncoffscreendepth(16);
    EXPECT_EQ(GetOffScreenDepth(), 16);
    EXPECT_EQ(mainglobals.buffermode, 16);
    GWorldPtr before = GetOffScreenWorld();
    resyncoffscreendepth(24);  // not a buffer depth: the world stays
    EXPECT_TRUE(GetOffScreenWorld() == before);
    EXPECT_EQ(mainglobals.buffermode, 16);
    resyncoffscreendepth(32);
    EXPECT_EQ(GetOffScreenDepth(), 32);
}

TEST_F(Offscreen, OddDepthsAreMadeAtEight) {
    // Making a world turns 12 into 8, whereas ChangeOffScreenDepth refuses a depth such as 24.
    make(12);
    EXPECT_EQ(GetOffScreenDepth(), 8);
}

TEST_F(Offscreen, TemporaryBuffers) {
    prepare();
    tempbuffer buffer{};
    Rect r{0, 0, 10, 13};
    ASSERT_EQ(CreateTempBuffer(3, &r, &buffer), 1);  // an odd depth becomes 1
    EXPECT_EQ(buffer.depth, 1);
    EXPECT_EQ(buffer.rowlength, GetPixRowBytes(buffer.pixmap));
    EXPECT_EQ(GetPixDepth(buffer.pixmap), 1);
    DeleteTempBuffer(&buffer);
    EXPECT_FALSE(bool(buffer.world));
    // The first call cleared the world, so a second one finds nothing to free; a null buffer is
    // accepted too.
    DeleteTempBuffer(&buffer);
    DeleteTempBuffer(nullptr);
}

} // namespace
