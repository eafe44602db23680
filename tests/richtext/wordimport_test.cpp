// Word 97-2003 documents read into a field by the player program, headless,
// through the text-services plug-in and the system's wvRTF, as a script
// imports one.
#include "appshell/startup.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class WordImport : public ::testing::Test {
protected:
    void SetUp() override {
        prepareglobals(0, nullptr);
        projectbuilder::project p;
        projectbuilder::window w;
        w.id = 100;
        w.backs = {{200, "", "", {}}};
        w.cards = {{300, "", "", 0, {{2, 1, "Doc", "", "", 0}}, {}}};
        p.windows = {w};
        ASSERT_EQ(projectbuilder::write(dir / "Doc.vl45", p), noErr);
        releaseglobals();
    }
    // Runs the player headless on the project with the statements (each
    // quoted already): what it put in the message box, and its exit status.
    std::string run(const std::string& statements) {
        const fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
        return testsupport::runcommand("cd '" + dir.path().string() +
                                       "' && ASAN_OPTIONS=detect_leaks=0 timeout 120 '" + player.string() +
                                       "' --headless --quit --messages Doc.vl45 " + statements +
                                       " 2>/dev/null; echo \"exit $?\"");
    }
    testsupport::TempDir dir;
};

// A document of paragraphs (one empty), a line break inside a paragraph, a
// tab, bold and italic words, a table of two cells and an accented letter.
// wvRTF ends each paragraph with a bare line feed and leaves Word's marks for
// line breaks and cells as bytes; the field shows each paragraph, each line
// of a broken one and each cell on a line of its own, the row's end as an
// empty line. The fixture was made once by the office converter, from this
// RTF:
//   {\rtf1\ansi\deff0{\fonttbl{\f0 Times New Roman;}}
//   \pard First paragraph, {\b bold} and {\i italic}\par
//   \pard\par
//   \pard Third\line broken line\par
//   \pard Tab\tab caf\'e9\par
//   \trowd\cellx2000\cellx4000\pard\intbl a1\cell b1\cell\row
//   \pard Last\par
//   }
// with: soffice --headless --convert-to "doc:MS Word 97" paragraphs.rtf
TEST_F(WordImport, ParagraphsArriveAsLines) {
    fs::copy_file(testsupport::sourcedir() / "tests" / "richtext" / "fixtures" / "paragraphs.doc",
                  dir / "paragraphs.doc");
    const char* const lines[] = {
        "First paragraph, bold and italic", "", "Third", "broken line", "Tab\tcaf\xC3\xA9", "a1", "b1", "", "Last",
    };
    const struct {
        const char* chunk;
        const char* style;
    } styles[] = {
        {"word 1 of line 1", "plain"},
        {"word 3 of line 1", "bold"},
        {"word 5 of line 1", "italic"},
        {"line 9", "plain"},
    };
    std::string statements = "'set the text of card field \"Doc\" to word_98 file \"paragraphs.doc\"' "
                             "'put the number of lines of card field \"Doc\"' ";
    std::string expected = std::to_string(std::size(lines)) + "\n";
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        statements += "'put \"[\" & line " + std::to_string(i + 1) + " of card field \"Doc\" & \"]\"' ";
        expected += "[" + std::string(lines[i]) + "]\n";
    }
    for (const auto& s : styles) {
        statements += "'put the textStyle of " + std::string(s.chunk) + " of card field \"Doc\"' ";
        expected += std::string(s.style) + "\n";
    }
    EXPECT_EQ(run(statements), expected + "exit 0\n");
}

} // namespace
