/*
 * Checks the list of open windows kept in mainglobals, a handle holding windloc records back to
 * back with their number in windcount. Records are found by window reference or by card stamp,
 * copied out, changed and written back. Every test calls prepare() before it adds records.
 */
#include "shell/windowlist.h"

#include "platform/memory.h"
#include "state/mainglobals.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

namespace {

class WindowList : public shelltest::Shell {
protected:
    // Three records for windows 11, 12, 13 with card stamps 101, 102, 103.
    void addthree() {
        for (UInt32 i = 1; i <= 3; ++i) {
            windloc w{};
            w.window = WindowRef(10 + i);
            w.cardstamp = 100 + i;
            w.windid = SInt32(i);
            addwind(&w);
        }
    }
};

TEST_F(WindowList, AddingToAnEmptyListMakesOneEntry) {
    prepare();
    ASSERT_EQ(mainglobals.windcount, 0);
    windloc w{};
    w.window = WindowRef(7);
    addwind(&w);
    EXPECT_EQ(mainglobals.windcount, 1);
    // The handle holds exactly windcount records, with no spare room.
    EXPECT_EQ(GetHandleSize(mainglobals.windlist), Size(sizeof(windloc)));
}

TEST_F(WindowList, LookupsMissWithoutTouchingTheOutput) {
    prepare();
    addthree();
    windloc out{};
    // A marker value: if a failed lookup wrote to the record, 99 would be gone.
    out.windid = 99;
    EXPECT_EQ(getwind(WindowRef(), &out), 0);
    EXPECT_EQ(getwind(WindowRef(42), &out), 0);
    EXPECT_EQ(getflip(999, &out), 0);
    EXPECT_EQ(SInt32(out.windid), 99);
    windloc in{};
    // Writing to an unknown window fails and does not append a record, so the count below stays 3.
    EXPECT_EQ(putwind(WindowRef(42), &in), 0);
    EXPECT_EQ(putwindowref(WindowRef(42), WindowRef(43)), 0);
    EXPECT_EQ(dumpwind(WindowRef(42)), 0);
    EXPECT_EQ(mainglobals.windcount, 3);
}

TEST_F(WindowList, ClosingTheMiddleWindowKeepsTheOthersInOrder) {
    prepare();
    addthree();
    ASSERT_EQ(dumpwind(WindowRef(12)), 1);
    EXPECT_EQ(mainglobals.windcount, 2);
    EXPECT_EQ(GetHandleSize(mainglobals.windlist), Size(2 * sizeof(windloc)));
    // The record of window 13 has moved down from index 2 to index 1, closing the gap.
    EXPECT_EQ(derefas<windloc>(mainglobals.windlist)[1].window, WindowRef(13));
    windloc out{};
    ASSERT_EQ(getwind(WindowRef(13), &out), 1);
    EXPECT_EQ(SInt32(out.windid), 3);
    EXPECT_EQ(getflip(102, &out), 0);  // the closed window's stamp is gone
    EXPECT_EQ(getflip(103, &out), 1);
}

TEST_F(WindowList, WritesGoToTheRecordOfTheWindow) {
    prepare();
    addthree();
    windloc w{};
    ASSERT_EQ(getwind(WindowRef(12), &w), 1);
    w.cardpos = 5;
    ASSERT_EQ(putwind(WindowRef(12), &w), 1);
    // Only the reference changes from 12 to 22; the cardpos of 5 written before must still be
    // there under the new one.
    ASSERT_EQ(putwindowref(WindowRef(12), WindowRef(22)), 1);
    windloc out{};
    EXPECT_EQ(getwind(WindowRef(12), &out), 0);
    ASSERT_EQ(getwind(WindowRef(22), &out), 1);
    EXPECT_EQ(SInt32(out.cardpos), 5);
    EXPECT_EQ(getflip(102, &out), 1);  // a window that only changed is still found by its stamp
}

} // namespace
