// collectoreturnlong: one line of a text at a time.
#include "commands/mediacommands.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(Handle h) {
    return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
}

TEST(CollectReturn, LinesOneByOne) {
    const std::string s = "ab\rcd";
    const UInt8* cursor = reinterpret_cast<const UInt8*>(s.c_str());
    Handle line{};
    SInt16 cut = 0;
    // 1 means the line ended at a return, 0 that the text ran out. The cursor stays on the return,
    // so the caller steps over it before asking for the next line, and disposes of the handle it
    // was given.
    EXPECT_EQ(collectoreturnlong(&cursor, &line, &cut), 1);
    EXPECT_EQ(text(line), "ab");
    EXPECT_EQ(*cursor, 13);
    DisposeHandle(line);
    ++cursor;
    EXPECT_EQ(collectoreturnlong(&cursor, &line, &cut), 0);
    EXPECT_EQ(text(line), "cd");
    EXPECT_EQ(cut, 0);
    DisposeHandle(line);
}

TEST(CollectReturn, LongLineIsCut) {
    const std::string s = std::string(9000, 'x') + "\ry";
    const UInt8* cursor = reinterpret_cast<const UInt8*>(s.c_str());
    Handle line{};
    SInt16 cut = 0;
    // Of the 9000 characters 8192 are kept and the other 808 dropped: the cursor still moves on to
    // the return, and cut reports the loss.
    EXPECT_EQ(collectoreturnlong(&cursor, &line, &cut), 1);
    EXPECT_EQ(GetHandleSize(line), 8192);
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(*cursor, 13);
    DisposeHandle(line);
}

} // namespace
