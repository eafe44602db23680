// Command-Q quits the player: headless from its input script, and in a real
// window under a virtual X server with the key sent by xdotool (skipped only
// when Xvfb cannot start). The splash it shows while it lets go of what it
// holds says that it is quitting.
#include "appshell/eventloop.h"
#include "appshell/startup.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "tests/shell/shellfixture.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class QuitKey : public ::testing::Test {
protected:
    void SetUp() override {
        prepareglobals(0, nullptr);
        shelltest::writeproject(dir / "Quit.vl45");
        releaseglobals();
    }
    fs::path player() const { return testsupport::binarydir() / "app" / "velmoraplayer"; }
    testsupport::TempDir dir;
};

TEST_F(QuitKey, CommandQEndsAHeadlessRun) {
    // No --quit: only the key can end the run before the time limit.
    std::ofstream(dir / "keys.txt") << "wait 10\nkey q cmd\nwait 600\n";
    const std::string out = testsupport::runcommand("cd '" + dir.path().string() +
                                                    "' && ASAN_OPTIONS=detect_leaks=0 timeout 60 '" + player().string() +
                                                    "' --headless --script keys.txt Quit.vl45 2>&1; echo \"exit $?\"");
    EXPECT_EQ(out, "exit 0\n");
}

TEST_F(QuitKey, CommandQEndsThePlayerInAWindow) {
    if (testsupport::runcommand("command -v xdotool 2>/dev/null").empty())
        GTEST_FAIL() << "xdotool is needed (tools/setup.sh installs it)";
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    const std::string env = "DISPLAY=" + server.display() + " VELMORA_HOST=sdl ASAN_OPTIONS=detect_leaks=0 ";
    const fs::path status = dir / "status.txt";
    // The player in the background; its exit status lands in a file.
    testsupport::runcommand("cd '" + dir.path().string() + "' && (" + env + "timeout 60 '" + player().string() +
                            "' Quit.vl45 >/dev/null 2>&1; echo $? > status.txt) >/dev/null 2>&1 &");
    std::string id = testsupport::runcommand("DISPLAY=" + server.display() +
                                             " timeout 30 xdotool search --sync --name 'Velmora Player' 2>/dev/null | head -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    ASSERT_FALSE(id.empty()) << "the player's window did not appear";
    // Command-Q (Ctrl) until the player has ended: a key that comes while
    // the player is still starting, before it reads its events, is lost, so
    // no guess of how long starting takes decides the result.
    std::string code;
    for (int press = 0; press < 40 && code.empty(); ++press) {
        testsupport::runcommand("DISPLAY=" + server.display() + " timeout 10 xdotool windowfocus --sync " + id +
                                " key ctrl+q >/dev/null 2>&1");
        for (int i = 0; i < 50 && code.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(status);
            std::getline(in, code);
        }
    }
    EXPECT_EQ(code, "0") << "the player did not quit on command-Q";
}

// A headless host that notes each dialog on the screen whenever the screen
// is presented, as a person looking at it would read it.
class DialogWatch : public velhost::HeadlessHost {
public:
    void present(std::span<const Rect> rects) override {
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (IsWindowVisible(w))
                if (DialogRef d = GetDialogFromWindow(w); d && (seen.empty() || seen.back() != veldialogs::dump(d)))
                    seen.push_back(veldialogs::dump(d));
        HeadlessHost::present(rects);
    }
    std::vector<std::string> seen;
};

struct ended {
    int status;
};

class QuitSplash : public shelltest::Shell {};

// Command-Q through the event loop: the splash shows while the player lets go
// of what it holds, and says it is quitting, not starting up.
TEST_F(QuitSplash, TheSplashShownWhileQuittingSaysSo) {
    ASSERT_EQ(start(), 1);
    testsupport::TempDir dir;
    shelltest::writeproject(dir / "Quit.vl45");
    velinput::openfiles({(dir / "Quit.vl45").string()});
    waitforfirstwindow();
    ASSERT_EQ(mainglobals.windcount, 1);
    DialogWatch watch;
    velhost::install(&watch);
    watch.key("q", cmdKey);
    setprocessend([](int status) { throw ended{status}; });
    int status = -1;
    try {
        looppass pass;
        for (int i = 0; i < 1000; ++i) eventpass(pass);
    } catch (const ended& e) {
        status = e.status;
    }
    setprocessend(nullptr);
    velhost::install(host.get());
    EXPECT_EQ(status, 0) << "the player did not quit";
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"1 text \"Velmora Player\" [30,20,60,340] disabled\n"
                                                    "2 text \"Cards, scripts and sounds, played.\" [70,20,90,340] disabled\n"
                                                    "3 text \"Quitting\xC9\" [104,20,124,340] disabled\n"}));
}

} // namespace
