// The global record as external code finds it in the player: through the
// exported symbol and through 'glbl' 128, with the start values of what it
// reads there, and the entry points it finds there by name.
#include "appshell/startup.h"
#include "state/mainglobals.h"
#include "tests/externals/bundlefolder.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct row {
    std::string what;
    std::string call;   // the arguments of the external after its name
    std::string reads;  // what it answers; with differs, what it does not answer
    bool differs = false;
};

std::string at(std::size_t offset) { return std::to_string(offset); }

} // namespace

// An external loaded from a bundle reads the record from a launch statement,
// before any event: the handles the interpreter keeps are there, the stack
// tops are empty, and so on; 'glbl' 128 begins with the record's address;
// initparameters sets the per-run properties again.
TEST(GlobalRecordInThePlayer, ExternalCodeReadsTheStartValues) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Record.vl45", projectbuilder::onecard({})), noErr);
    releaseglobals();
    bundlefolder::make(dir / "xt.bundle", "XFcn", "xt", VELMORA_TESTEXTERNAL);
    auto peek = [](std::size_t offset, int bytes) { return "\"peek\"," + at(offset) + "," + std::to_string(bytes); };
    auto handle = [](std::size_t offset) { return "\"handle\"," + at(offset); };
    const std::vector<row> rows = {
        {"glbl 128", "\"glbl\"," + at(offsetof(mainglobalsrec, glblres)), "the record"},
        {"leveltop", peek(offsetof(mainglobalsrec, leveltop), 2), "-1"},
        {"levelcap", peek(offsetof(mainglobalsrec, levelcap), 2), "30"},
        {"repeattop", peek(offsetof(mainglobalsrec, repeattop), 2), "-1"},
        {"switchtop", peek(offsetof(mainglobalsrec, switchtop), 2), "-1"},
        {"exprdepth", peek(offsetof(mainglobalsrec, exprdepth), 2), "-1"},
        {"erroroffset", peek(offsetof(mainglobalsrec, erroroffset), 4), "-1"},
        {"foundrect top", peek(offsetof(mainglobalsrec, foundrect) + offsetof(Rect, top), 2), "32767"},
        {"foundrect left", peek(offsetof(mainglobalsrec, foundrect) + offsetof(Rect, left), 2), "32767"},
        {"foundrect bottom", peek(offsetof(mainglobalsrec, foundrect) + offsetof(Rect, bottom), 2), "-32768"},
        {"foundrect right", peek(offsetof(mainglobalsrec, foundrect) + offsetof(Rect, right), 2), "-32768"},
        {"exprstack", peek(offsetof(mainglobalsrec, exprstack), 8), "0", true},
        {"errscript", handle(offsetof(mainglobalsrec, errscript)), "size 0"},
        {"globals", handle(offsetof(mainglobalsrec, globals)), "none", true},
        {"foundline", handle(offsetof(mainglobalsrec, foundline)), "size 0"},
        {"foundtext", handle(offsetof(mainglobalsrec, foundtext)), "size 0"},
        {"foundchunk", handle(offsetof(mainglobalsrec, foundchunk)), "size 0"},
        {"foundfield", handle(offsetof(mainglobalsrec, foundfield)), "size 0"},
        {"foundwindow", handle(offsetof(mainglobalsrec, foundwindow)), "size 0"},
        {"levels", handle(offsetof(mainglobalsrec, levels)), "none", true},
        {"switchstack", handle(offsetof(mainglobalsrec, switchstack)), "none", true},
        {"repeatstack", handle(offsetof(mainglobalsrec, repeatstack)), "none", true},
    };
    // The say command's queue is there when speech is.
    const std::string speech = peek(offsetof(mainglobalsrec, hasspeech), 2);
    const std::string queue = handle(offsetof(mainglobalsrec, speechchan));
    std::vector<std::string> statements = {"load external \"" + (dir / "xt.bundle").string() + "\"", "put the result"};
    for (const row& r : rows) statements.push_back("put xt(" + r.call + ")");
    statements.insert(statements.end(), {"put xt(" + speech + ") && xt(" + queue + ")", "set the userLevel to 2",
                                         "put xt(\"initparameters\") && the userLevel"});
    std::string command = "cd '" + dir.path().string() + "' && VELMORA_EXTERNALS=allow ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
                          testsupport::playerprogram().string() + "' --headless --quit --messages Record.vl45";
    for (const std::string& s : statements) command += " '" + s + "'";
    std::istringstream printed(testsupport::runcommand(command + " 2>/dev/null; echo \"exit $?\""));
    std::string line;
    EXPECT_TRUE(std::getline(printed, line));
    EXPECT_EQ(line, "xt");
    for (const row& r : rows) {
        EXPECT_TRUE(std::getline(printed, line));
        if (r.differs) EXPECT_NE(line, r.reads) << r.what;
        else EXPECT_EQ(line, r.reads) << r.what;
    }
    EXPECT_TRUE(std::getline(printed, line));
    EXPECT_TRUE(line == "1 size 0" || line == "0 none") << line;
    EXPECT_TRUE(std::getline(printed, line));
    EXPECT_EQ(line, "called 5");
    EXPECT_TRUE(std::getline(printed, line));
    EXPECT_EQ(line, "exit 0");
}

// External code finds doscript by name in the player, as it finds
// initparameters; with no scripting component to run the text, it answers 1.
TEST(GlobalRecordInThePlayer, ExternalCodeFindsDoscriptByName) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Doscript.vl45", projectbuilder::onecard({})), noErr);
    releaseglobals();
    bundlefolder::make(dir / "xt.bundle", "XFcn", "xt", VELMORA_TESTEXTERNAL);
    const std::string command = "cd '" + dir.path().string() +
                                "' && VELMORA_EXTERNALS=allow ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
                                testsupport::playerprogram().string() + "' --headless --quit --messages Doscript.vl45 " +
                                "'load external \"" + (dir / "xt.bundle").string() + "\"' " +
                                "'put xt(\"doscript\", \"beep\")'";
    EXPECT_EQ(testsupport::runcommand(command + " 2>/dev/null; echo \"exit $?\""), "1\nexit 0\n");
}
