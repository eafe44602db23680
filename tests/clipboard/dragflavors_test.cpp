// The flavours of a drag listed for scripts: each item's types joined by
// commas, items by returns.
#include "clipboard/dragflavors.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string listed(DragRef drag) {
    Handle h = ListDragFlavors(drag);
    EXPECT_TRUE(h);
    std::string s(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return s;
}

TEST(DragFlavors, ItemsByLinesTypesByCommas) {
    EXPECT_EQ(listed(DragRef()), "");
    DragRef drag;
    ASSERT_EQ(NewDrag(&drag), noErr);
    EXPECT_EQ(listed(drag), "");
    EXPECT_EQ(AddDragItemFlavor(drag, DragItemRef(10), FOUR_CHAR_CODE("TEXT"), "a", 1, 0), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, DragItemRef(10), FOUR_CHAR_CODE("utxt"), nullptr, 0, 0), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, DragItemRef(20), FOUR_CHAR_CODE("hfs "), "b", 1, 0), noErr);
    EXPECT_EQ(listed(drag), "TEXT,utxt\rhfs ");
    DisposeDrag(drag);
    EXPECT_EQ(listed(drag), "");  // a stale drag lists nothing
}

} // namespace
