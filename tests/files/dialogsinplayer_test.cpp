// Script dialogs in the player, headless with input steps: a dialog whose
// user item erases itself still takes keys, steps and a terminating signal;
// answer volume answers the chosen volume's path; the "Where is" questions
// open in the default folder; a typed step types the characters it names.
#include "appshell/startup.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void writeproject(const fs::path& file, const std::string& cardscript) {
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(file, projectbuilder::onecard({}, cardscript)), noErr);
    releaseglobals();
}

// The player headless on the folder's Dialogs.vl45 with the input steps and
// the statements (shell words): what it printed, and "exit N".
std::string runplayer(const fs::path& dir, const std::string& steps, const std::string& statements) {
    std::ofstream(dir / "steps.txt") << steps;
    return testsupport::runcommand("cd '" + dir.string() + "' && HOME='" + dir.string() +
                                   "' ASAN_OPTIONS=detect_leaks=0 timeout -k 5 40 '" +
                                   testsupport::playerprogram().string() +
                                   "' --headless --quit --messages --script steps.txt Dialogs.vl45 " + statements +
                                   " 2>&1; echo \"exit $?\"");
}

const char* const eraseditem =
    "on t1\r  put dialog(preload, 660) into d\r  setDialogItem 3 erase\r"
    "  put dialog(display, d) into r\r  put \"r=\" & r\rend t1\r";

} // namespace

// An erased user item marks itself for redrawing each time it is drawn; the
// dialog still takes Return.
TEST(DialogsInThePlayer, AnErasedUserItemLeavesTheKeysTheirWay) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", eraseditem);
    EXPECT_EQ(runplayer(dir.path(), "key return\n", "t1"), "r=1\nexit 0\n");
}

// While it is up the dialog takes the steps (the screenshot is written), and
// a terminating signal ends the player cleanly.
TEST(DialogsInThePlayer, AnErasedUserItemLeavesATerminatingSignalItsWay) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", eraseditem);
    std::ofstream(dir / "steps.txt") << "screenshot up.png\nwait 100000000\nkey return\n";
    int out = -1;
    const pid_t pid = testsupport::startplayer(dir.path(),
                                               {"--headless", "--messages", "--script", "steps.txt", "Dialogs.vl45",
                                                "t1"},
                                               &out, {{"HOME", dir.path().string()}});
    ASSERT_GT(pid, 0);
    bool up = false;
    for (int i = 0; i < 300 && !up; ++i) {
        up = fs::exists(dir / "up.png");
        if (!up) ::usleep(100000);
    }
    EXPECT_TRUE(up) << "the dialog takes no step";
    ::kill(pid, SIGTERM);
    EXPECT_EQ(testsupport::ending(pid, 20), "exit 0");
    ::close(out);
}

// Choosing the first volume (the system's, at the top of the list) answers
// its path.
TEST(DialogsInThePlayer, AnswerVolumeAnswersTheChosenVolumesPath) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45",
                 "on t1\r  answer volume \"Which volume?\"\r"
                 "  put \"it=\" & it & \" result=\" & the result & \" root=\" & posixToHFS(\"/\")\rend t1\r");
    const std::string out = runplayer(dir.path(), "click 310 237\nkey return\n", "t1");
    EXPECT_EQ(out, "it=Linux: result= root=Linux:\nexit 0\n");
}

// The question for a project that is not there opens in the default folder,
// for a bare name and for a relative path alike: the first item there is the
// project the user points to.
TEST(DialogsInThePlayer, WhereIsOpensInTheDefaultFolder) {
    for (const char* missing : {"Missing.vl45", ":nope:Missing.vl45"}) {
        SCOPED_TRACE(missing);
        testsupport::TempDir dir;
        fs::create_directories(dir / "folder");
        writeproject(dir / "folder" / "Target.vl45", "");
        writeproject(dir / "Dialogs.vl45",
                     "on t1 p\r  set the defaultFolder to posixToHFS(\"" + (dir / "folder").string() +
                         "\") & \":\"\r  go to project p\r"
                         "  put \"result=\" & the result & \" project=\" & the short name of this project\rend t1\r");
        EXPECT_EQ(runplayer(dir.path(), "click 310 237\nkey return\n", std::string("'t1 \"") + missing + "\"'"),
                  "result= project=Target.vl45\nexit 0\n");
    }
}

// The text of a type step is UTF-8, as the steps are written.
TEST(DialogsInThePlayer, ATypedStepTypesTheCharactersItNames) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", "on t1\r  ask \"Name?\"\r  put \"it=\" & it\rend t1\r");
    EXPECT_EQ(runplayer(dir.path(), "type \xC3\xA0" "bc \xC3\x87\nkey return\n", "t1"), "it=\xC3\xA0" "bc \xC3\x87\nexit 0\n");
}
