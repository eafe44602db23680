// The resource compiler, run on small sources.
#include "platform/resourcefork.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// What one run of the compiler left behind. The fork is filled only when status is 0; a status of
// -1 means that no exit status was found in the output.
struct Compiled {
    int status;
    std::string messages;
    ResourceForkContents fork;
};

Compiled compile(const std::string& source) {
    testsupport::TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the compiler opens it.
    std::ofstream(dir / "in.res") << source;
    // The compiler is built beside the tests: build/resources and build/tests.
    auto builddir = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::string tool = (builddir / "resources" / "velmora_rescomp").string();
    // The shell adds the exit status as a last line, and 2>&1 puts the error messages into the
    // same text, so one string carries both results.
    std::string command = tool + " --fork " + (dir / "out.rsrc").string() + " " +
                          (dir / "in.res").string() + " 2>&1; echo \"status $?\"";
    std::string output = testsupport::runcommand(command);
    Compiled c{};
    // Searches from the end, so a message that itself contains "status " is not taken for the
    // shell's line. The number starts 7 characters on: "status 1" gives 1.
    size_t at = output.rfind("status ");
    c.status = at == std::string::npos ? -1 : std::stoi(output.substr(at + 7));
    c.messages = output.substr(0, at);
    // The fork has to be read here, as the temporary directory lasts only until the function
    // returns.
    if (c.status == 0) {
        EXPECT_EQ(ParseResourceFork(testsupport::readfile(dir / "out.rsrc"), c.fork), noErr);
    }
    return c;
}

std::vector<UInt8> bytesof(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(ResourceCompiler, CompilesStringListsAndFields) {
    // C++ resolves its own escapes first, so the compiler sees \r, \x41 and \s as text, and é as
    // the two UTF-8 bytes C3 A9. The items are numbered 1 and 3, leaving 2 as a gap.
    Compiled c = compile("# comment\n"
                         "resource 'STR#' 300 \"Caf\xC3\xA9 list\" purgeable protected\n"
                         "1: First\n"
                         "3:   caf\xC3\xA9\\r\\x41\\s\n"
                         "end\n"
                         "\n"
                         "resource 'DATA' -2\n"
                         "u8: 1 0xFF\n"
                         "s16: -1\n"
                         "u32: 0x01020304\n"
                         "type: TEXT\n"
                         "pstring: ab\n"
                         "cstring: c\n"
                         "hex: DE AD be ef\n"
                         "end\n");
    // Stops the test here on failure, since the items read below would not exist.
    ASSERT_EQ(c.status, 0) << c.messages;
    ASSERT_EQ(c.fork.items.size(), 2u);
    const ResourceItem& list = c.fork.items[0];
    EXPECT_EQ(list.type, FOUR_CHAR_CODE("STR#"));
    EXPECT_EQ(list.id, 300);
    EXPECT_EQ(list.name, "Caf\x8E list");
    EXPECT_EQ(list.attributes, 0x20 | 0x08);
    // Three items, the second empty; texts are Mac Roman.
    EXPECT_EQ(list.data, bytesof(std::string("\x00\x03\x05"
                                             "First\x00\x07"
                                             "caf\x8E\rA ",
                                             17)));
    const ResourceItem& data = c.fork.items[1];
    EXPECT_EQ(data.id, -2);
    EXPECT_FALSE(data.hasname);
    // Numbers are stored high byte first. "abc" is two fields: the pstring "ab" after its length
    // byte 2, then the cstring "c" with its closing zero.
    EXPECT_EQ(data.data, bytesof(std::string("\x01\xFF\xFF\xFF\x01\x02\x03\x04TEXT\x02"
                                             "abc\x00\xDE\xAD\xBE\xEF",
                                             21)));
}

TEST(ResourceCompiler, RefusesFaultySourcesWithTheLine) {
    struct Case {
        const char* name;
        const char* source;
        const char* message;
    } cases[] = {
        {"text outside Mac Roman", "resource 'STR#' 1\n1: \xE6\x97\xA5\nend\n", "in.res:2"},
        {"unknown escape", "resource 'STR#' 1\n1: a\\q\nend\n", "unknown escape"},
        {"item twice", "resource 'STR#' 1\n1: a\n1: b\nend\n", "in.res:3"},
        {"same type and ID twice", "resource 'STR ' 1\nend\nresource 'STR ' 1\nend\n",
         "the same type and ID"},
        {"number out of range", "resource 'DATA' 1\nu8: 256\nend\n", "out of range"},
        {"odd hex", "resource 'DATA' 1\nhex: ABC\nend\n", "odd number"},
        {"type not four characters", "resource 'ABC' 1\nend\n", "four characters"},
        {"unknown attribute", "resource 'DATA' 1 shiny\nend\n", "unknown attribute"},
        {"missing end", "resource 'DATA' 1\nu8: 1\n", "no \"end\""},
        {"pstring too long", nullptr, "at most 255"},
    };
    for (const Case& k : cases) {
        // The overlong pstring is built here, as 256 characters are one more than its length byte
        // can count.
        std::string source =
            k.source ? k.source
                     : "resource 'DATA' 1\npstring: " + std::string(256, 'x') + "\nend\n";
        Compiled c = compile(source);
        EXPECT_NE(c.status, 0) << k.name;
        // The status alone would also be nonzero if the shell could not start the compiler, so the
        // expected message must be there too.
        EXPECT_NE(c.messages.find(k.message), std::string::npos) << k.name << ": " << c.messages;
    }
}

} // namespace
