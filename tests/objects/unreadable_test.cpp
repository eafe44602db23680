// A project file that cannot be read under a running script: the disk fails
// (every read of the file meets an I/O error) while statements go to cards
// and read their properties. Each statement that needs a record it cannot
// read fails with an error a script is told, never with a system code that
// the engine would take for one of its own statuses and stop on in silence,
// and never with the answer that the object is not there.
#include "tests/objects/world.h"

#include "files/projectfile.h"
#include "foundation/errors.h"
#include "script/eval.h"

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

// "there is a" and "exists()" answer whether an object is there; one whose
// record cannot be read may be, so they fail with the read's error rather
// than answer false (or, after "not", true). What needs no read still answers.
TEST_F(UnreadableProject, AskingWhetherAnObjectIsThereFailsWhenItsRecordCannotBeRead) {
    const struct {
        const char* expression;
        const char* unreadable;  // its value while the disk fails
        const char* readable;    // and once the disk is back
    } cases[] = {
        {"there is a card \"Third\"", "error 105", "true"},
        {"there is not a card \"Third\"", "error 105", "false"},
        {"there is a card id 311 of window 2", "error 105", "true"},
        {"there is a window \"Third\"", "error 105", "true"},
        {"there is a menu \"Edit\"", "error 105", "true"},
        {"exists(card \"Third\")", "error 105", "true"},
        {"exists(card id 311 of window 2)", "error 105", "true"},
        {"exists(window \"Third\")", "error 105", "true"},
        {"exists(menu \"Edit\")", "error 105", "true"},
        // What the current window's directory answers needs no read: its
        // cards by number, and a name no card's key matches.
        {"there is a card 1", "true", "true"},
        {"there is a card \"Nowhere\"", "false", "false"},
        {"exists(card \"Nowhere\")", "false", "false"},
        {"there is a card 9", "false", "false"},
        {"exists(card 9)", "false", "false"},
    };
    starforkread = failingdisk;
    for (const auto& c : cases) EXPECT_EQ(evaluate(expression, c.expression), c.unreadable) << c.expression;
    starforkread = nullptr;
    for (const auto& c : cases) EXPECT_EQ(evaluate(expression, c.expression), c.readable) << c.expression;
}

} // namespace
