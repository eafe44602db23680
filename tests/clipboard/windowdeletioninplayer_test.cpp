// Deleting the current window (clear window) in the player program, run
// headless as a user runs it: the window goes from the project file with its
// cards and backgrounds, also when it is the player's last window, whose
// closing ends the player, and the windows after it move up one place.
#include "appshell/startup.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(WindowDeletionInThePlayer, TheWindowLeavesTheFileWhicheverWindowsStayOpen) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    // Each window's name, its number of cards and the name of its last card's background.
    p.script = "on look\r  put empty into r\r  repeat with n = 1 to the number of windows\r"
               "    go to last card of window n\r"
               "    put the short name of this window & \"/\" & the number of cards & \"/\" & "
               "the short name of this background & \" \" after r\r  end repeat\r  put r\rend look\r";
    for (const char* name : {"One", "Two", "Three"}) {
        projectbuilder::window w;
        w.id = UInt32(100 + p.windows.size());
        w.name = name;
        w.backs = {{200, std::string(name) + "A", "", {}}, {201, std::string(name) + "B", "", {}}};
        w.cards = {{300, "", "", 0, {}, {}}, {301, "", "", 1, {}, {}}, {302, "", "", 1, {}, {}}};
        p.windows.push_back(w);
    }
    ASSERT_EQ(projectbuilder::write(dir / "Windows.orig", p), noErr);
    releaseglobals();
    const struct {
        const char* what;
        std::vector<std::string> statements;
        const char* output;  // of the run that deletes
        const char* after;   // what a second run finds
    } cases[] = {
        // The player's last window, the only open one of its project: the
        // player ends once the window has left the file.
        {"the player's last window, the first", {"put the short name of this window", "clear window", "put \"went on\""},
         "One\nexit 0\n", "Two/3/TwoB Three/3/ThreeB \nexit 0\n"},
        {"the player's last window, the second",
         {"go to window 2", "put the short name of this window", "clear window", "put \"went on\""}, "Two\nexit 0\n",
         "One/3/OneB Three/3/ThreeB \nexit 0\n"},
        // Another window of the project stays open: the project stays open,
        // and the open window after the deleted one moves up one place.
        {"the first of two open windows",
         {"open window 3", "go to window 1", "clear window", "put the number of this window && the short name of "
                                                             "this window"},
         "2 Three\nexit 0\n", "Two/3/TwoB Three/3/ThreeB \nexit 0\n"},
        {"the last window of several",
         {"go to window 3", "open window 1", "clear window", "put the short name of this window"},
         "One\nexit 0\n", "One/3/OneB Two/3/TwoB \nexit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(dir / "Windows.orig", dir / "Windows.vl45", fs::copy_options::overwrite_existing);
        std::vector<std::string> arguments = {"--messages", "Windows.vl45"};
        arguments.insert(arguments.end(), c.statements.begin(), c.statements.end());
        EXPECT_EQ(testsupport::runheadless(dir.path(), arguments), c.output);
        EXPECT_EQ(testsupport::runheadless(dir.path(), {"--messages", "Windows.vl45", "look"}), c.after);
    }
}

} // namespace
