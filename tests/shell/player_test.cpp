// The player program run headless, as a user or a test harness runs it.
#include "shell/startup.h"
#include "tests/shell/shellfixture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Player : public ::testing::Test {
protected:
    // Runs the player with the arguments; its standard output and exit status.
    std::string run(const std::string& arguments) {
        fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
        // The player ends by exiting with what it holds: no leak report for that.
        return testsupport::runcommand("cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 '" +
                                       player.string() + "' " + arguments +
                                       " 2>/dev/null; echo \"exit $?\"");
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    void project(const std::string& name) {
        prepareglobals(0, nullptr);
        shelltest::writeproject(dir / name);
        releaseglobals();
    }
    testsupport::TempDir dir;
};

TEST_F(Player, RunsTheStatementsAfterTheWindowOpensUntilOneFails) {
    project("Demo.vl45");
    EXPECT_EQ(run("--headless --quit --messages Demo.vl45 'put 1 + 2' 'put \"two\" && 2' 'put 1 +' 'put 4'"),
              "3\n"
              "two 2\n"
              "exit 0\n");
}

TEST_F(Player, RunsWhatIsTypedIntoTheMessageBox) {
    project("Demo.vl45");
    write("input.txt", "wait 5\ntype 2 * 21\nkey return\ntype put \"done\"\nkey return\n");
    EXPECT_EQ(run("--headless --quit --messages --script input.txt Demo.vl45 'put \"ready\"'"),
              "ready\n"
              "42\n"
              "done\n"
              "exit 0\n");
}

TEST_F(Player, QuitsOnAScriptedQuit) {
    write("input.txt", "wait 10\nkey a\nwait 5\nquit\n");
    EXPECT_EQ(run("--headless --script input.txt --screenshot shot.png"), "exit 0\n");
    EXPECT_TRUE(fs::file_size(dir / "shot.png") > 0);
}

TEST_F(Player, WithoutAProjectItWaitsForOne) {
    // Not a file: a statement, which never runs without a window.
    EXPECT_EQ(run("--headless --quit --messages missing.vl45 'put 1'"), "exit 0\n");
}

TEST_F(Player, RefusesWhatItDoesNotKnow) {
    EXPECT_EQ(run("--frobnicate"), "exit 2\n");
    EXPECT_EQ(run("--screen 12"), "exit 2\n");
    EXPECT_EQ(run("--script"), "exit 2\n");
    EXPECT_EQ(run("--version").rfind("velmoraplayer ", 0), 0u);
}

} // namespace
