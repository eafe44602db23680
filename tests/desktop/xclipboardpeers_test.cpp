// The player program in a window under a virtual X server, reading the
// clipboard by script as a paste does, while other X programs own it or ask
// for it: one whose target list names an atom that does not exist, and one
// that asks from a window it destroys at once. The player outlives them
// both. Skipped only when Xvfb cannot start.
#include "appshell/startup.h"
#include "tests/desktop/clipboardpeer.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The card's handlers: each says what it read on a line of its own.
constexpr const char* cardscript =
    "on copyfield\r"
    "  select text of card field 1\r"
    "  copy\r"
    "  put \"copied\"\r"
    "end copyfield\r"
    "on readtext\r"
    "  put \"read\" && clipboard(text)\r"
    "end readtext\r";

class XClipboardPeers : public ::testing::Test {
protected:
    void SetUp() override {
        if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
        prepareglobals(0, nullptr);
        projectbuilder::project p;
        projectbuilder::window w;
        w.id = 100;
        w.backs = {{200, "", "", {}}};
        projectbuilder::part field;
        field.cls = 2;
        field.id = 1;
        field.text = "from the player";
        w.cards = {{300, "", cardscript, 0, {field}, {}}};
        p.windows = {w};
        ASSERT_EQ(projectbuilder::write(dir / "Peers.vl45", p), noErr);
        releaseglobals();
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
    // Starts the player in a window on the server, running the statement.
    void start(const std::string& statement) {
        pid = testsupport::startplayer(dir.path(), {"--messages", "Peers.vl45", statement}, &out,
                                       {{"DISPLAY", server.display()},
                                        {"VELMORA_HOST", "sdl"},
                                        {"WAYLAND_DISPLAY", ""},
                                        {"SDL_AUDIODRIVER", "dummy"}});
        ASSERT_GT(pid, 0);
    }
    // Ends it by a terminating signal, as a session ends it: how it ended.
    std::string terminate(int seconds = 60) {
        kill(pid, SIGTERM);
        const std::string how = testsupport::ending(pid, seconds);
        pid = 0;
        return how;
    }
    testsupport::XvfbServer server;
    testsupport::TempDir dir;
    pid_t pid = 0;
    int out = -1;
};

// An owner whose target list names an atom that does not exist: its text
// still pastes, and the player lives on.
TEST_F(XClipboardPeers, AnOwnerListingAMissingAtomIsRead) {
    testsupport::ClipboardOwner owner(server.display(), testsupport::ClipboardOwner::Kind::missingatom, "hostile");
    ASSERT_TRUE(owner.owns());
    start("readtext");
    EXPECT_EQ(testsupport::waitforline(out, "read"), "read hostile");
    EXPECT_EQ(terminate(), "exit 0");
}

// A program that asks for the player's clipboard and is gone before the
// answer: the player lives on and answers the next program.
TEST_F(XClipboardPeers, ARequestorGoneBeforeTheAnswerIsDropped) {
    start("copyfield");
    ASSERT_EQ(testsupport::waitforline(out, "copied"), "copied");
    testsupport::askfromvanishingwindow(server.display());
    EXPECT_EQ(testsupport::runcommand("DISPLAY=" + server.display() +
                                      " timeout 20 xclip -o -selection clipboard 2>/dev/null"),
              "from the player");
    EXPECT_EQ(terminate(), "exit 0");
}

} // namespace
