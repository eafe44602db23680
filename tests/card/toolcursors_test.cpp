// The tools' cursors among the application's resources: each loads, shows,
// and its hot spot is where its tool acts.
#include "tests/card/cardworld.h"

#include "platform/cursors.h"
#include "platform/resources.h"

namespace {

using namespace cardtest;

class ToolCursors : public CardWorld {};

TEST_F(ToolCursors, EachLoadsWithItsHotSpotWhereItsToolActs) {
    const struct {
        SInt16 id;
        bool inkedhotspot;  // the hot spot is a black pixel, not an open or white middle
    } cases[] = {
        {1000, false}, {1001, true}, {1002, true}, {1003, true},
        {1004, false}, {1005, true}, {1006, true}, {1504, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Handle resource = GetResource(FOUR_CHAR_CODE("CURS"), c.id);
        ASSERT_TRUE(resource);
        Cursor cursor{};
        ASSERT_EQ(cursors::fromresource({derefread(resource), std::size_t(GetHandleSize(resource))}, cursor), noErr);
        int black = 0;
        for (int v = 0; v < 16; ++v)
            for (int h = 0; h < 16; ++h) black += cursors::pixel(cursor, h, v) == cursors::Ink::black;
        EXPECT_GT(black, 8);
        const bool inked = cursors::pixel(cursor, cursor.hotSpot.h, cursor.hotSpot.v) == cursors::Ink::black;
        EXPECT_EQ(inked, c.inkedhotspot);
    }
}

} // namespace
