// The text of fields and text graphics and the ruler settings of fields set
// in the player run headless: a field left open for editing while another
// one's text is set, files named as text that hold RTF, line feeds in rich
// text, the styles a graphic takes from a field, spacings too large for the
// paragraph format, and text drawn smoothed or in whole pixels.
#include "appshell/startup.h"
#include "platform/images.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One card with the fields "A" ("first") and "B" ("second") and the text
// graphic "T".
void writeproject(const fs::path& file) {
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(file, projectbuilder::onecard({{2, 1, "A", "", "first"},
                                                                   {2, 2, "B", "", "second"},
                                                                   {0, 3, "T", "", "", 106}})),
              noErr);
    releaseglobals();
}

struct row {
    const char* what;
    std::vector<std::string> statements;  // the last one puts one line
    std::string printed;
};

// Runs every row's statements in one player, in order, and compares the line
// each row printed.
void runrows(const fs::path& dir, const std::vector<std::string>& first, const std::vector<row>& rows) {
    std::vector<std::string> arguments = {"--messages", "Text.vl45"};
    arguments.insert(arguments.end(), first.begin(), first.end());
    for (const row& r : rows) arguments.insert(arguments.end(), r.statements.begin(), r.statements.end());
    std::istringstream printed(testsupport::runheadless(dir, arguments));
    std::string line;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(std::getline(printed, line));
        EXPECT_EQ(line, r.printed);
    }
    EXPECT_TRUE(std::getline(printed, line));
    EXPECT_EQ(line, "exit 0");
}

} // namespace

TEST(SettingTextInThePlayer, FieldTextRTFTextAndTextData) {
    testsupport::TempDir dir;
    writeproject(dir / "Text.vl45");
    const std::string rtf = "{\\rtf1\\ansi {\\b Bold} plain\\par}";
    for (const char* name : {"rtf.txt", "rtfnoextension", "rtf.rtf"}) std::ofstream(dir / name) << rtf;
    std::ofstream(dir / "plain.txt") << "from a file";
    auto file = [&](const char* name) { return "file \"" + (dir / name).string() + "\""; };
    // Field A opened for editing, "QQ" typed into it.
    const std::string reset = "set the text of card field 1 to \"first\"", open = "select after text of card field 1",
                      type = "type \"QQ\"", state = "put (the selectedField is empty) && card field 1 && ";
    const std::vector<row> rows = {
        // Plain text and the text of another field close whatever field is
        // open, which keeps what was typed into it.
        {"a value", {reset, open, type, "set the text of card field 2 to 123", state + "card field 2"},
         "true firstQQ 123"},
        {"none", {reset, open, type, "set the text of card field 2 to none", state + "the length of card field 2"},
         "true firstQQ 0"},
        {"a text file", {reset, open, type, "set the text of card field 2 to " + file("plain.txt"), state + "card field 2"},
         "true firstQQ from a file"},
        {"the open field's text",
         {reset, open, type, "set the text of card field 2 to the text of card field 1", state + "card field 2"},
         "true firstQQ firstQQ"},
        // Rich text closes only a target that is open.
        {"rtf data", {reset, open, type, "set the text of card field 2 to rtf data \"{\\rtf1 rich}\"", state + "card field 2"},
         "false firstQQ rich"},
        // A file named as text, or not named, shows the RTF it holds as text;
        // one named as RTF is read as RTF.
        {"RTF in a .txt file", {"set the text of card field 2 to " + file("rtf.txt"), "put card field 2"}, rtf},
        {"RTF in a file without extension", {"set the text of card field 2 to " + file("rtfnoextension"), "put card field 2"},
         rtf},
        {"RTF in a .rtf file",
         {"set the text of card field 2 to " + file("rtf.rtf"), "put the textStyle of word 1 of card field 2"}, "bold"},
        // The line feeds of an rtfText are line ends; rtf data keeps them.
        {"rtfText", {"set the rtfText of card field 2 to \"{\\rtf1\\ansi A\\'0aB\\par}\"", "put charToNum(char 2 of card field 2)"},
         "13"},
        {"rtf data",
         {"set the text of card field 2 to rtf data \"{\\rtf1\\ansi A\\'0aB\\par}\"", "put charToNum(char 2 of card field 2)"},
         "10"},
        // A graphic takes a field's text with all its styles.
        {"textData from a field",
         {"set the text of card field 1 to \"one two\"", "set the textStyle of word 1 of card field 1 to bold",
          "set the textData of card graphic 1 to card field 1", "put the textStyle of card graphic 1"},
         "mixed"},
    };
    runrows(dir.path(), {}, rows);
}

// A line spacing never wraps to a negative one: past what the format holds it
// is the largest that it holds. A number that is none sets 0.
TEST(SettingTextInThePlayer, RulerNumbersPastTheirRange) {
    testsupport::TempDir dir;
    writeproject(dir / "Text.vl45");
    const std::string spacing = "put the lineSpacing of card field 1";
    const std::vector<row> rows = {
        {"32768", {"set the rulerInfo of card field 1 to lineSpacing = 32768", spacing}, "32768.0000"},
        {"40000", {"set the rulerInfo of card field 1 to lineSpacing = 40000", spacing}, "32769.0000"},
        {"one key", {"set the lineSpacing of card field 1 to 2147483647", spacing}, "32769.0000"},
        {"infinite", {"set the rulerInfo of card field 1 to lineSpacing = (10^400)", spacing}, "32769.0000"},
        {"not a number", {"set the rulerInfo of card field 1 to leftIndent = (sqrt(-1))", "put the leftIndent of card field 1"},
         "0"},
    };
    runrows(dir.path(), {"set the allowObjects of card field 1 to true"}, rows);
}

// Text is drawn smoothed, with shades at its edges, while the quartzText is
// true (as it is at start); set false, the text flags are cleared and the
// windows show their text again in whole pixels. The screen is looked at
// inside the first field, where only its text is drawn.
TEST(SettingTextInThePlayer, TextIsSmoothedWhileTheQuartzTextIsTrue) {
    testsupport::TempDir dir;
    writeproject(dir / "Text.vl45");
    const struct {
        const char* setting;
        const char* reads;
        bool smooth;
    } cases[] = {
        {"set the quartzText to true", "true", true},
        {"set the quartzText to false", "false", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const fs::path shot = dir / "shot.png";
        fs::remove(shot);
        const std::string out = testsupport::runheadless(
            dir.path(), {"--messages", "--screenshot", shot.string(), "Text.vl45", "put the quartzText", c.setting,
                         "put the quartzText", "put the left of this window & \",\" & the top of this window"});
        SInt32 left = 0, top = 0;
        char before[8]{}, after[8]{};
        ASSERT_EQ(std::sscanf(out.c_str(), "%7s\n%7s\n%d,%d\nexit 0\n", before, after, &left, &top), 4) << out;
        EXPECT_STREQ(before, "true");
        EXPECT_STREQ(after, c.reads);
        images::PixelBuffer screen;
        ASSERT_EQ(images::readpng(testsupport::readfile(shot), screen), noErr);
        // Text in whole pixels has two colours there, its own and the
        // field's; smoothed text has the shades between them too.
        std::set<UInt32> colours;
        for (SInt32 v = 2; v < 18; ++v)
            for (SInt32 h = 2; h < 78; ++h) colours.insert(screen.at(left + h, top + v));
        if (c.smooth) EXPECT_GT(colours.size(), 2u);
        else EXPECT_EQ(colours.size(), 2u);
    }
}
