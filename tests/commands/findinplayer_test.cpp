// The find command in the player program, run headless as a user or a
// harness runs it: the alert sound of a search that found nothing (what the
// sound output wrote to VELMORA_AUDIO_FILE), and the scroll of a scrolling
// field that shows a match: kept while the match's start shows, centred on
// it otherwise, never past the end of the text.
#include "appshell/startup.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// True when the raw 16-bit samples the player wrote hold anything but silence.
bool heard(const fs::path& raw) {
    const std::vector<unsigned char> bytes = fs::exists(raw) ? testsupport::readfile(raw) : std::vector<unsigned char>{};
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::int16_t sample;
        std::memcpy(&sample, &bytes[i], 2);
        if (sample != 0) return true;
    }
    return false;
}

TEST(FindInThePlayer, TheSoundOfNoMatchAndTheScrollToTheLastLine) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    field.name = "Lines";
    projectbuilder::project p = projectbuilder::onecard(
        {field}, "on mouseUp\r  find \"zzz\"\r  put the result\rend mouseUp\r"
                 "on lookfor\r  find \"zzz\"\r  put the result\rend lookfor\r"
                 "on column\r  repeat with i = 1 to 30\r    put \"b\" & i & return after card field 1\r"
                 "  end repeat\rend column\r");
    ASSERT_EQ(projectbuilder::write(dir / "Find.orig", p), noErr);
    releaseglobals();
    const std::string place = "set the rect of window 1 to 100,100,500,400";
    const std::string lines = "put \"a1\" & return & \"a2\" & return & \"a3\" & return & \"a4\" & return & \"a5\" & "
                              "return & \"a6\" & return & \"a7\" & return & \"a8\" & return & \"a9\" & return & "
                              "\"zlast\" into card field 1";
    // A scrolling field of 30 lines of 15 pixels with a 48-pixel view, line
    // n's top 15 * (n - 1) + 1 pixels below the view's top at scroll 0: the
    // scroll before a find, the line searched for and the scroll after it.
    // The field scrolls only when the line's top lies above the view or on
    // or below its bottom edge, and then puts the line's top in the middle.
    const struct {
        int from;
        int line;
        int to;
    } scrolls[] = {
        {14, 5, 14},   // the line's top one pixel above the bottom edge: the line cut, the scroll kept
        {13, 5, 37},   // on the bottom edge
        {0, 20, 262},  // below the view
        {31, 3, 31},   // on the view's top edge
        {32, 3, 7},    // one pixel above it
    };
    std::vector<std::string> showing = {place, "set the style of card field 1 to scrolling",
                                        "set the rect of card field 1 to 200,60,360,110", "column"};
    std::string shown;
    for (const auto& r : scrolls) {
        showing.push_back("set the scroll of card field 1 to " + std::to_string(r.from));
        showing.push_back("find whole \"b" + std::to_string(r.line) + "\"");
        showing.push_back("put the scroll of card field 1");
        shown += std::to_string(r.to) + "\n";
    }
    const struct {
        const char* what;
        const char* steps;  // none when empty
        std::vector<std::string> statements;
        std::string output;
        bool sound;
    } cases[] = {
        // A find sent by itself sounds the alert; one a handler runs leaves
        // the handler to read the result, whatever sent the handler.
        {"a launch argument", "", {"find \"zzz\"", "put the result", "wait 30 ticks"}, "Not found.\nexit 0\n", true},
        {"a line typed into the message box", "wait 5\ntype find \"zzz\"\nkey return\nwait 30\n",
         {"show message box"}, "exit 0\n", true},
        {"a handler a launch argument calls", "", {"lookfor"}, "Not found.\nexit 0\n", false},
        {"a handler a line of the message box calls", "wait 5\ntype lookfor\nkey return\nwait 30\n",
         {"show message box"}, "Not found.\nexit 0\n", false},
        {"a handler a click runs", "wait 5\nclick 300 250\nwait 30\n", {place}, "Not found.\nexit 0\n", false},
        // The scroll that shows the last line leaves the text's height less
        // the view's (a 90-pixel field inside its one-pixel frame: 88) above the view.
        {"a match on the last line",
         "",
         {place, "set the style of card field 1 to scrolling", "set the rect of card field 1 to 200,60,360,150", lines,
          "find \"zlast\"", "put the textHeightSum of card field 1 - the scroll of card field 1"},
         "88\nexit 0\n",
         false},
        {"matches whose start shows, or not", "", showing, shown + "exit 0\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(dir / "Find.orig", dir / "Find.vl45", fs::copy_options::overwrite_existing);
        fs::remove(dir / "sound.raw");
        std::string command = "cd '" + dir.path().string() + "' && HOME=. XDG_CONFIG_HOME=. VELMORA_AUDIO_FILE=sound.raw "
                              "ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" +
                              testsupport::playerprogram().string() + "' --headless --quit --messages";
        if (*c.steps) {
            std::ofstream(dir / "steps.txt") << c.steps;
            command += " --script steps.txt";
        }
        command += " Find.vl45";
        for (const std::string& s : c.statements) {
            std::string quoted = "'";
            for (char ch : s) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
            command += " " + quoted + "'";
        }
        EXPECT_EQ(testsupport::runcommand(command + " 2>/dev/null; echo \"exit $?\""), c.output);
        EXPECT_EQ(heard(dir / "sound.raw"), c.sound);
    }
}

} // namespace
