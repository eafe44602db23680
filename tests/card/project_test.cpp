// Project open, close and quit beyond the message sequences: the fatal error
// check, the memory reserve, opening by file and restyling a window.
#include "tests/card/cardworld.h"

#include "card/cardstyle.h"
#include "foundation/nomemory.h"
#include "platform/controls.h"
#include "storage/vir.h"

#include <gtest/gtest.h>

namespace {

using namespace cardtest;

TEST(FatalErrors, EachStatusShowsItsItem) {
    const struct {
        OSErr status;
        SInt16 item;
    } cases[] = {
        {100, 1}, {105, 6}, {116, 116}, {1006, 24}, {1007, 30}, {-41, 7},  {-108, 7},
        {-192, 8}, {-33, 9}, {-36, 10},  {-39, 11},  {-43, 12},  {117, 13}, {-1, 13},
    };
    for (const auto& c : cases) EXPECT_EQ(fatalitem(c.status), c.item) << c.status;
}

class Projects : public CardWorld {};

// A noted failure says what the error means and nothing of the player's own
// code, and the player goes on; one that a running command answers is left
// to the command's error.
TEST_F(Projects, ANotedFailureSaysWhatItMeansOnce) {
    EXPECT_EQ(noteerr(0), 0);
    const struct {
        OSErr status;
        const char* said;
    } cases[] = {
        {errrecord, "velmoraplayer: A record of a project can't be read or written.\n"},
        {108, "velmoraplayer: The disk or file is locked.\n"},
        {-36, "velmoraplayer: "},  // a system error: its fatal text
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(noteerr(c.status), c.status);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        EXPECT_EQ(said.find(".cpp"), std::string::npos) << said;
    }

    WriteBackWatch running;
    WriteBackWatch::givenup(108, changeclock() + 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(noteerr(108), 108);
    EXPECT_EQ(noteerr(107), 107);  // another failure is still told
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "velmoraplayer: There isn't enough room on the disk.\n");
    EXPECT_EQ(running.failed(), 108);
}

TEST_F(Projects, AFatalErrorIsReportedAndEndsThePlayer) {
    ::testing::internal::CaptureStderr();
    int status = -1;
    try {
        const UInt8 number[] = "\003117";
        dofatal(fatalitem(117), number);
    } catch (const ended& e) {
        status = e.status;
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("(117)"), std::string::npos) << said;
}

TEST_F(Projects, TheReserveFollowsColourDrawing) {
    SetMemoryLimitForTesting(MemoryInUse() + 1000000);
    mainglobals.colorworld = 1;
    const SInt32 colour = availmem();
    mainglobals.colorworld = 0;
    const SInt32 plain = availmem();
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(plain - colour, 60000);
}

TEST_F(Projects, OpeningAFileThatIsNoProject) {
    write();
    testsupport::writefile(dir / "Not.vl45", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'j', 'e', 'c', 't'});
    EXPECT_NE(open(dir / "Not.vl45"), 0);
    EXPECT_EQ(mainglobals.windcount, 0);
    EXPECT_EQ(takelog(), "");
}

TEST_F(Projects, RestylingAWindowKeepsItAndItsCard) {
    ASSERT_EQ(opentour(), 0);
    ASSERT_EQ(go("card 3"), 0);
    takelog();
    const WindowRef window = mainglobals.curwind.window;
    windrec w = windowrecord(mainglobals.curwind);
    w.short2 = windstylescrolling;
    storewindowrecord(mainglobals.curwind, w);
    resetproc(&mainglobals.curwind);
    EXPECT_EQ(mainglobals.curwind.window, window);
    EXPECT_EQ(mainglobals.curwind.cardpos, 3);
    EXPECT_TRUE(IsControlVisible(mainglobals.curwind.hscroll));
    EXPECT_TRUE(IsControlVisible(mainglobals.curwind.vscroll));
    w.short2 = windstylepalette;
    storewindowrecord(mainglobals.curwind, w);
    resetproc(&mainglobals.curwind);
    EXPECT_EQ(GetWindowKind(window), kindpalettewindow);
    EXPECT_FALSE(IsControlVisible(mainglobals.curwind.hscroll));
    EXPECT_EQ(takelog(), "");
}

} // namespace

namespace {

// A window whose platform window is gone still leaves the window list when it
// is released, and its project closes: nothing is left naming the records it
// gave back.
TEST_F(Projects, ReleasingAWindowWhosePlatformWindowIsGone) {
    ASSERT_EQ(opentour(), 0);
    windloc& entry = derefas<windloc>(mainglobals.windlist)[0];
    DisposeWindow(entry.window);
    entry.window = 0;
    mainglobals.curwind.window = 0;
    dumpcurrent();
    EXPECT_EQ(mainglobals.windcount, 0);
    EXPECT_TRUE(mainglobals.projlist == nullptr);
}

} // namespace
