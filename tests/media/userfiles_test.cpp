// User files by name against the files themselves: a second open of a file
// already open for writing, under its full path, is refused as busy, and the
// full path does not find the slot its short name opened; the bytes written
// land in the file.
#include "commands/mediacommands.h"
#include "media/userfiles.h"
#include "tests/card/cardworld.h"

#include <fstream>
#include <string>

namespace {

using namespace cardtest;

class UserFiles : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        ASSERT_EQ(opentour(), 0);
        SInt32 dirid = 0;
        SInt16 vref = 0;
        Str255 name;
        ASSERT_EQ(pb::locate(tourpath(), &vref, &dirid, name), noErr);
        mainglobals.defvol = vref;
        mainglobals.defdir = dirid;
    }
    void TearDown() override {
        closealluserfiles();
        CardWorld::TearDown();
    }
};

TEST_F(UserFiles, AFileOpenForWritingIsBusyUnderAnotherName) {
    const std::string full = (dir / "notes").string();
    ASSERT_EQ(run("open file \"notes\""), 0);
    ASSERT_EQ(result(), "");
    ASSERT_EQ(run("write \"abc\" to file \"notes\""), 0);
    EXPECT_EQ(run("open file \"" + full + "\""), 0);
    EXPECT_EQ(result(), resulttext(12));
    EXPECT_EQ(openuserfiles(), 1);
    EXPECT_EQ(run("read from file \"" + full + "\" for 3"), 0);
    EXPECT_EQ(result(), resulttext(2));
    EXPECT_EQ(run("close file \"NOTES\""), 0);
    EXPECT_EQ(openuserfiles(), 0);
    std::ifstream in(full, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "abc");
    // Closed, the file opens again under its full path.
    EXPECT_EQ(run("open file \"" + full + "\""), 0);
    EXPECT_EQ(result(), "");
    EXPECT_EQ(openuserfiles(), 1);
}

} // namespace
