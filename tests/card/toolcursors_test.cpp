// The tools' cursors among the application's resources: each loads and
// shows, with its hot spot inside its 16 by 16 image.
#include "tests/card/cardworld.h"

#include "platform/cursors.h"
#include "platform/resources.h"

namespace {

using namespace cardtest;

class ToolCursors : public CardWorld {};

TEST_F(ToolCursors, EachLoadsAndShows) {
    for (const SInt16 id : {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1504}) {
        SCOPED_TRACE(id);
        Handle resource = GetResource(FOUR_CHAR_CODE("CURS"), id);
        ASSERT_TRUE(resource);
        Cursor cursor{};
        ASSERT_EQ(cursors::fromresource({derefread(resource), std::size_t(GetHandleSize(resource))}, cursor), noErr);
        int black = 0;
        for (int v = 0; v < 16; ++v)
            for (int h = 0; h < 16; ++h) black += cursors::pixel(cursor, h, v) == cursors::Ink::black;
        EXPECT_GT(black, 8);
        EXPECT_TRUE(cursor.hotSpot.h >= 0 && cursor.hotSpot.h < 16 && cursor.hotSpot.v >= 0 && cursor.hotSpot.v < 16);
    }
}

} // namespace
