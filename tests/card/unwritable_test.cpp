// A project file that cannot be written under a running script: its disk
// fills up or fails while statements create objects and go from card to
// card. Each statement whose change cannot be written fails with an error
// number the script is told (107 for a full disk, 105 for a disk that
// failed), never with a system code that the engine would take for one of
// its own statuses and stop on in silence; the window stays on its card, and
// what the statement changed stays in memory: once the disk takes writes
// again the same statements go on, and the file holds it all, whole.
#include "tests/card/cardworld.h"

#include "files/projectfile.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <cerrno>
#include <unistd.h>

namespace {

using namespace cardtest;

// The system's error that every write, or every sync, of a project file
// meets (0: it succeeds).
struct disk {
    int writes = 0;
    int syncs = 0;
};
disk failing;

ssize_t diskwrite(int fd, const void* buffer, std::size_t count, off_t at) {
    if (failing.writes) {
        errno = failing.writes;
        return -1;
    }
    return ::pwrite(fd, buffer, count, at);
}

int disksync(int fd) {
    if (failing.syncs) {
        errno = failing.syncs;
        return -1;
    }
    return ::fdatasync(fd);
}

class UnwritableProject : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        // The value of an expression, kept where the test reads it.
        addhandler("project", "on remember what\r  global seen\r  put what into seen\rend remember\r");
        starforkwrite = diskwrite;
        starforksync = disksync;
    }
    void TearDown() override {
        failing = {};
        starforkwrite = nullptr;
        starforksync = nullptr;
        CardWorld::TearDown();
    }

    std::string where() { return windowname() + " " + std::to_string(mainglobals.curwind.cardpos); }
    std::string value(const std::string& expression) {
        EXPECT_EQ(run("remember " + expression), noErr) << expression;
        return global("seen");
    }
};

TEST_F(UnwritableProject, AChangeThatCannotBeWrittenFailsWithAnErrorAndIsWrittenLater) {
    const struct {
        const char* what;
        disk how;
        SInt16 error;
        bool made;  // the objects are made in memory, only their commit failed
    } disks[] = {
        {"a full disk", {ENOSPC, 0}, errnodiskroom, false},
        {"a disk that fails", {EIO, 0}, errrecord, false},
        {"a file at its size limit", {EFBIG, 0}, errrecord, false},
        {"a sync that fails", {0, EIO}, errrecord, true},
    };
    // Card One's new field holds a text the card has not written yet. Each
    // statement commits what it changed, "save" too.
    const char* const statements[] = {"new card", "new background", "new window", "new menu \"Extra\"",
                                       "go next", "save", "save all"};
    for (const auto& d : disks) {
        SCOPED_TRACE(d.what);
        for (const auto& path : {tourpath(), otherpath()}) std::filesystem::remove(path);
        ASSERT_EQ(opentour(), 0);
        ASSERT_EQ(run("new field"), noErr);
        ASSERT_EQ(run("put \"typed\" into card field 1"), noErr);
        failing = d.how;
        for (const char* statement : statements) {
            EXPECT_EQ(run(statement), d.error) << statement;
            EXPECT_EQ(where(), "Tour 1") << statement;
        }
        EXPECT_EQ(value("card field 1"), "typed");
        // The disk is back: the same statements go on, and the file is whole.
        failing = {};
        for (const char* statement : statements) EXPECT_EQ(run(statement), noErr) << statement;
        EXPECT_EQ(run("compact"), noErr);
        EXPECT_EQ(starcheck(mainglobals.curwind.proj), noErr);
        releaseall();
        // Opened again, it holds everything that was in memory.
        ASSERT_EQ(open(tourpath()), 0);
        EXPECT_EQ(where(), "Tour 1");
        EXPECT_EQ(value("card field 1"), "typed");
        const int made = d.made ? 2 : 1;
        EXPECT_EQ(value("the number of cards"), std::to_string(5 + 2 * made));
        EXPECT_EQ(value("there is a window " + std::to_string(2 + made)), "true");
        EXPECT_EQ(value("there is a menu \"Extra\""), "true");
        EXPECT_EQ(starcheck(mainglobals.curwind.proj), noErr);
        releaseall();
    }
}

} // namespace
