// A project file that cannot be read under a running script: the disk fails
// (every read of the file meets an I/O error) while statements go to cards
// and read their properties. Each statement that needs a record it cannot
// read fails with an error a script is told, never with a system code that
// the engine would take for one of its own statuses and stop on in silence.
#include "tests/objects/world.h"

#include "files/projectfile.h"
#include "foundation/errors.h"

#include <cerrno>

namespace {

ssize_t failingdisk(int, void*, std::size_t, off_t) {
    errno = EIO;
    return -1;
}

class UnreadableProject : public ObjectWorld {
protected:
    void TearDown() override {
        starforkread = nullptr;
        ObjectWorld::TearDown();
    }
};

TEST_F(UnreadableProject, AStatementThatCannotReadItsRecordFailsWithAnError) {
    starforkread = failingdisk;
    const struct {
        const char* statement;
        SInt16 error;
    } cases[] = {
        {"go to card 3", errrecord},
        {"go to card \"Third\"", errrecord},
        {"put the name of card 4 into x", errrecord},
        {"set the name of card 2 to \"Two\"", errrecord},
        {"put the id of background 2 into x", errrecord},
        {"go to card 1 of window 2", errrecord},
        {"put the name of card id 311 of window 2 into x", errrecord},
        {"put the name of window \"Third\" into x", errrecord},
        {"put the name of menu \"Edit\" into x", errrecord},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.statement), c.error) << c.statement;
    // The disk back, the same statements go on.
    starforkread = nullptr;
    for (const auto& c : cases) EXPECT_EQ(run(c.statement), 0) << c.statement;
}

} // namespace
