/*
 * Runs script statements that write to containers through the harness, then compares the returned
 * status and the variable left behind. Tables of statements cover chunk writes, arithmetic and
 * errors; x is set again for every row, so no row depends on the one before. The number format,
 * item delimiter and plugin flag sit in mainglobals, outside the fixture, so tests that change
 * them set them again before ending. Two tests go below the statements, calling putvariable on a
 * locked block and unstyledfieldroom on plain sizes.
 */
#include "commands/container.h"

#include "foundation/errors.h"
#include "commands/putting.h"
#include "files/paths.h"
#include "platform/memory.h"
#include "storage/fieldtext.h"
#include "tests/support/scriptharness.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

// gtest builds a new fixture object for every test, so each one starts with its own harness.
class Container : public ::testing::Test {
protected:
    ScriptHarness h;

    // The picture has to be in mainglobals.numberformat before decodeformat runs, because that
    // call is given no argument. A failed ASSERT leaves only this helper; the calling test goes
    // on.
    void setformat(const std::string& picture) {
        ASSERT_EQ(PtrToXHand(picture.data(), mainglobals.numberformat, static_cast<Size>(picture.size())), noErr);
        decodeformat();
    }
};

// Lines in these strings are separated by a return (\r), items by commas.
struct WriteCase {
    const char* before;     // x before the statement
    const char* statement;
    const char* after;      // x after it
};

TEST_F(Container, PutAndDeleteWriteTheChunk) {
    const WriteCase cases[] = {
        {"", "put \"X\" into line 3 of x", "\r\rX"},
        {"a\rb", "put \"X\" into line 5 of x", "a\rb\r\r\rX"},
        {"a\rb\r", "put \"X\" into line 5 of x", "a\rb\r\r\rX"},
        {"a\rb\rc", "put \"X\" into line 2 of x", "a\rX\rc"},
        {"a\rb\rc", "put \"X\" before line 2 of x", "a\rXb\rc"},
        {"a\rb\rc", "put \"X\" after line 2 of x", "a\rbX\rc"},
        {"a", "put \"X\" into item 3 of x", "a,,X"},
        {"a", "put \"X\" into item 2 of line 2 of x", "a\r,X"},
        {"a,b,c", "put \"X\" into the last item of x", "a,b,X"},
        {"a,b,c", "put \"X\" into the second item of x", "a,X,c"},
        {"one two three", "put \"X\" into word 2 of x", "one X three"},
        {"one two three", "put \"X\" after word 2 to 3 of x", "one two threeX"},
        {"abcdef", "put \"X\" into char 2 to 4 of x", "aXef"},
        {"abcdef", "put \"X\" before char 1 of x", "Xabcdef"},
        {"abc", "put \"X\" into char 9 of x", "abcX"},
        {"a\rb\rc", "delete line 2 of x", "a\rc"},
        {"a\rb\rc", "delete line 3 of x", "a\rb"},
        {"a\rb\rc", "delete line 1 of x", "b\rc"},
        {"a\rb\rc", "delete the last line of x", "a\rb"},
        {"a\rb", "delete line 5 of x", "a\rb"},
        {"a,b,c", "delete item 2 of x", "a,c"},
        {"one  two", "delete word 1 of x", "two"},
        {"abc", "delete char 2 of x", "ac"},
        {"abc", "clear char 1 of x", "bc"},
        {"abc", "put empty into x", ""},
        {"abc", "put \"X\" before x", "Xabc"},
        {"abc", "put \"X\" after x", "abcX"},
    };
    for (const WriteCase& c : cases) {
        h.set("x", c.before);
        EXPECT_EQ(h.run(c.statement), 0) << c.statement;
        EXPECT_EQ(h.var("x"), c.after) << c.statement << " with x = \"" << c.before << "\"";
    }
}

// A whole put keeps the number's own format; a put after it or into a chunk works on its text. So
// 3 after 5 gives "53", not 8, and 1/4 becomes "0.25", whose first character is replaced to give
// "7.25".
TEST_F(Container, NumbersStayNumbersUntilTheirTextIsNeeded) {
    ASSERT_EQ(h.run("put 5 into n"), 0);
    EXPECT_EQ(h.value("n").format, freddouble);
    ASSERT_EQ(h.run("put 3 after n"), 0);
    EXPECT_EQ(h.var("n"), "53");
    ASSERT_EQ(h.run("put 1/4 into m"), 0);
    ASSERT_EQ(h.run("put 7 into char 1 of m"), 0);
    EXPECT_EQ(h.var("m"), "7.25");
}

TEST_F(Container, NumberFormatAppliesWhereNumbersBecomeText) {
    h.set("x", "a\rb");
    setformat("0.00");
    ASSERT_EQ(h.run("put 1/3 into line 2 of x"), 0);
    EXPECT_EQ(h.var("x"), "a\r0.33");
    ASSERT_EQ(h.run("put 1/3 into y"), 0);
    EXPECT_EQ(h.eval("y & \"\""), "0.33");
    EXPECT_EQ(h.eval("1/3 = 0.33"), "false"); // numbers compare as numbers, not as their text
    // The picture is shared state, so the two-decimal one must not stay behind for later tests.
    setformat("0.######");
}

TEST_F(Container, ItemDelimiterIsTheCurrentOne) {
    // With this delimiter the comma is plain text: "a,b;c" has the items "a,b" and "c". Writing
    // item 4 therefore adds two semicolons before the X.
    mainglobals.itemdel = ';';
    h.set("x", "a,b;c");
    EXPECT_EQ(h.eval("item 2 of x"), "c");
    ASSERT_EQ(h.run("put \"X\" into item 4 of x"), 0);
    EXPECT_EQ(h.var("x"), "a,b;c;;X");
    mainglobals.itemdel = ',';
}

// No card window is open here: the "putMessage" that follows fails, after
// the text is in place.
TEST_F(Container, PutWithoutContainerFillsTheMessageBox) {
    // The status is not checked because of that later failure; only the text is compared.
    h.run("put 1 + 2");
    EXPECT_EQ(ScriptHarness::handletext(mainglobals.msgtext), "3");
    h.run("put \"x\" after msg"); // the message box is always replaced whole
    EXPECT_EQ(ScriptHarness::handletext(mainglobals.msgtext), "x");
}

// An empty x counts as 0, spaces around a number are accepted and vanish with the old chunk (" 4 "
// becomes "8"), and division by zero is no error but yields the text INF.
TEST_F(Container, Arithmetic) {
    const WriteCase cases[] = {
        {"", "add 1 to x", "1"},
        {"2", "subtract 5 from x", "-3"},
        {"4", "multiply x by 2.5", "10"},
        {"9", "divide x by 2", "4.5"},
        {"1", "divide x by 0", "INF"},
        {"a,7,c", "add 3 to item 2 of x", "a,10,c"},
        {"x\r 4 ", "multiply line 2 of x by 2", "x\r8"},
    };
    for (const WriteCase& c : cases) {
        h.set("x", c.before);
        EXPECT_EQ(h.run(c.statement), 0) << c.statement;
        EXPECT_EQ(h.var("x"), c.after) << c.statement << " with x = \"" << c.before << "\"";
    }
}

// The starting "2" is text; the sum is stored as a number and not converted back, unlike a sum
// written into an item or line.
TEST_F(Container, ArithmeticOnAWholeVariableLeavesANumber) {
    h.set("x", "2");
    ASSERT_EQ(h.run("add 1 to x"), 0);
    EXPECT_EQ(h.value("x").format, freddouble);
}

// Leftover words are noticed before anything is written or converted: "put 1 into x y" leaves x
// alone, and "add 1 to x y" answers 19 although x holds abc and could not be added to.
TEST_F(Container, Errors) {
    const struct {
        const char* statement;
        SInt32 status;
    } cases[] = {
        {"add 1 to x", errnotnumber},   // x holds abc
        {"add 1 x", 7},
        {"subtract 1 to x", 7},
        {"multiply x 2", 47},
        {"add 1 to nosuchvariable", 45},
        {"put 1 onto x", 2},
        {"put 1 into x y", 19},
        {"get 1 2", 19},
        {"delete line 1 of x y", 19},
        {"put 1 into empty", 45},
        {"add 1 to x y", 19},
    };
    for (const auto& c : cases) {
        h.set("x", "abc");
        EXPECT_EQ(h.run(c.statement), c.status) << c.statement;
        EXPECT_EQ(h.var("x"), "abc") << c.statement;
    }
}

// The variable it can afterwards be written like any other container.
TEST_F(Container, GetPutsTheValueIntoIt) {
    ASSERT_EQ(h.run("get 1 + 2"), 0);
    EXPECT_EQ(h.var("it"), "3");
    h.set("x", "a b c");
    ASSERT_EQ(h.run("get word 2 of x"), 0);
    EXPECT_EQ(h.var("it"), "b");
    ASSERT_EQ(h.run("put \"q\" into it"), 0);
    EXPECT_EQ(h.var("it"), "q");
}

TEST_F(Container, DeleteOfFilesIsRefusedInRestrictedModeAndReportsMissingOnes) {
    mainglobals.curwind.plugin = 1;
    EXPECT_EQ(h.run("delete file \"a:b\""), 175);
    EXPECT_EQ(h.run("delete folder \"a:b\""), 175);
    mainglobals.curwind.plugin = 0;
    // With the flag off, deleting something that does not exist still returns status 0.
    EXPECT_EQ(h.run("delete folder \"a::b\""), 0);
    EXPECT_EQ(h.run("delete file \"no:such:file\""), 0);
}

TEST_F(Container, DeletesFilesPackagesAndFolders) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "tree" / "inner");
    std::filesystem::create_directory(dir / "Notes.rtfd");
    // The file inside makes the package a folder that is not empty, so deleting it has to remove
    // its contents too.
    testsupport::writefile(dir / "Notes.rtfd" / "TXT.rtf", {'{'});
    testsupport::writefile(dir / "file.txt", {'x'});
    Handle path = nullptr;
    const std::string text = dir.path().string();
    EXPECT_EQ(PtrToHand(text.data(), &path, Size(text.size())), noErr);
    // The conversion changes the handle's contents, so the length below is read from the handle
    // again and not taken from text. The copy in base is made before the handle is disposed of.
    posixutf2hfs(path);
    const std::string base(reinterpret_cast<const char*>(derefread(path)), std::size_t(GetHandleSize(path)));
    DisposeHandle(path);
    EXPECT_EQ(h.run("delete file \"" + base + ":file.txt\""), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "file.txt"));
    EXPECT_EQ(h.run("delete file \"" + base + ":Notes.rtfd\""), 0);  // a package: as a folder
    EXPECT_FALSE(std::filesystem::exists(dir / "Notes.rtfd"));
    EXPECT_EQ(h.run("delete folder \"" + base + ":tree\""), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "tree"));
}

TEST_F(Container, AFailedGrowthWritesNothing) {
    h.set("x", "a");
    SetMemoryLimitForTesting(MemoryInUse() + 4096);
    SInt32 status = h.run("put \"X\" into line 100000 of x");
    // The limit ends before the checks, so that they do not run short of memory themselves.
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(status, errnomemory);
    EXPECT_EQ(h.var("x"), "a");
}

// putvariable appends into the room the variable's block has, and only a
// full block grows. A locked block cannot move, so it grows only in its
// room: every append adds the whole text until the room is full, and the
// one that would grow the block answers "not enough memory" with the
// variable as it was. Short and long texts alike.
TEST_F(Container, AppendsFillTheRoomAndAFailedGrowthWritesNothing) {
    const std::string start(1000, 'a');
    for (const std::string& piece : {std::string("abcdef"), "abc" + std::string(700, 'p')}) {
        h.set("x", start);
        // putvariable needs the variable's own fred, so it is looked up in the harness's variables
        // instead of being reached through a statement.
        ScriptHarness::Tokens name("x");
        varentry entry;
        ASSERT_EQ(findvars(name.atoms(), name.text(), h.vars(), &entry), 0);
        fred* own = heldfred(entry.value);
        ASSERT_TRUE(own && own->format == fredhand);
        const Handle text = own->text;
        HLock(text);
        std::string expected = start;
        SInt16 status = 0;
        int puts = 0;
        // The cap of 1000 appends ends the loop even if no append is ever refused; the status
        // check below then fails.
        for (; puts < 1000 && status == 0; ++puts) {
            fred value{};
            ASSERT_EQ(charstonewfred(reinterpret_cast<const UInt8*>(piece.data()), UInt32(piece.size()), &value), 0);
            // expected grows only on success, so the final comparison also shows that the refused
            // append added no part of its piece.
            if ((status = putvariable(own, &value, putafter)) == 0) expected += piece;
        }
        EXPECT_EQ(status, errnomemory) << piece.size() << " bytes, " << puts << " appends";
        EXPECT_EQ(h.var("x"), expected) << piece.size();
        // The variable must still hold the same handle: replacing it with a larger one would
        // sidestep the lock.
        EXPECT_EQ(own->text, text) << piece.size();
        HUnlock(text);
        // Once unlocked the block may move, so the next append succeeds and shows that the refusal
        // left the variable usable.
        EXPECT_EQ(h.run("put \"!\" after x"), 0);
        EXPECT_EQ(h.var("x"), expected + "!") << piece.size();
    }
}

} // namespace

// An unstyled field's text grows to exactly the limit through a put: the
// limit counts the text, not the run count and tail stored around it.
TEST(UnstyledFieldRoom, TheLimitIsOnTheText) {
    // The table gives text lengths, while unstyledfieldroom takes the stored size, so this is
    // added to every length before the call.
    const SInt64 around = emptyfieldtext;  // run count and tail
    const struct {
        SInt64 text, replaced, room;
    } cases[] = {
        {0, 0, fieldtextlimit},                                // an empty field takes a whole limit's text
        {599999990, 0, 10},                                    // ...and then the last ten bytes
        {fieldtextlimit, 0, 0},                                // a full field takes nothing more
        {fieldtextlimit, 5, 5},                                // ...but what replaces a chunk of it
        {fieldtextlimit + 100, 0, 0},                          // never a negative room
    };
    // The room is the limit less the text, plus what is replaced, and not below zero: a text 100
    // bytes over the limit gives 0, not -100.
    for (const auto& c : cases) EXPECT_EQ(unstyledfieldroom(c.text + around, c.replaced), c.room) << c.text;
}
