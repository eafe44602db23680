// Two player programs on a private bus, as two users' projects talk: one
// left open answers, the other runs statements that send to it and quits.
#include "appshell/startup.h"
#include "tests/support/playerprocess.h"
#include "tests/support/privatebus.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A project of one card whose script holds the handlers given.
void writeproject(const fs::path& file, const std::string& cardscript) {
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    projectbuilder::window w;
    w.id = 100;
    w.backs = {{200, "", "", {}}};
    w.cards = {{300, "", cardscript, 0, {}, {}}};
    p.windows = {w};
    ASSERT_EQ(projectbuilder::write(file, p), noErr);
    releaseglobals();
}

// Alpha is left open: it shows every event its card gets (class and id,
// the sender the message names and the one "request appleEvent sender"
// reads, the event's return id) and then lets the player act on it. Beta
// sends it a statement without waiting, asks it to evaluate right after,
// hands it a project to open and one that is not there.
TEST(TwoPlayers, EventsTheirSendersAndFilesGoBetweenThem) {
    privatebus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
    testsupport::TempDir dir, temporary;
    writeproject(dir.path() / "Alpha.vl45",
                 "on appleEvent c, i, s\r  request appleEvent sender\r  put it into who\r"
                 "  request appleEvent return id\r  put c & \"/\" & i & \"|\" & s & \"|\" & who & \"|\" & it\r"
                 "  pass appleEvent\rend appleEvent\r"
                 "on hello\r  put \"hello\"\rend hello\r");
    writeproject(dir.path() / "Gamma.vl45", "");
    writeproject(dir.path() / "Beta.vl45",
                 "on talk gamma, nowhere\r  send \"hello\" to program \"Alpha\" without reply\r"
                 "  request \"1+1\" from program \"Alpha\"\r  put it & \"|\" & the result\r"
                 "  send file gamma to program \"Alpha\" with \"aevtodoc\"\r"
                 "  request \"the windows\" from program \"Alpha\"\r  put \"windows:\" && the number of lines of it && (it contains gamma)\r"
                 "  send file nowhere to program \"Alpha\" with \"aevtodoc\"\r  put the result\rend talk\r");
    const std::vector<std::pair<std::string, std::string>> environment = {
        {"VELMORA_HOST", ""}, {"XDG_RUNTIME_DIR", ""}, {"TMPDIR", temporary.path().string()},
        {"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
    int alphaout = -1;
    const pid_t alpha = testsupport::startplayer(
        dir.path(), {"--headless", "--messages", "--program-name", "Alpha", "Alpha.vl45", "put \"ready\""}, &alphaout,
        environment);
    ASSERT_GT(alpha, 0);
    ASSERT_EQ(testsupport::waitforline(alphaout, "ready"), "ready");
    ASSERT_TRUE(testsupport::waitforidle(alpha));

    const std::string gamma = (dir.path() / "Gamma.vl45").string();
    int betaout = -1;
    const pid_t beta = testsupport::startplayer(
        dir.path(),
        {"--headless", "--quit", "--messages", "--program-name", "Beta", "Beta.vl45",
         "talk \"" + gamma + "\", \"" + (dir.path() / "Nowhere.vl45").string() + "\""},
        &betaout, environment);
    ASSERT_GT(beta, 0);
    // Neither waited for the other's name until both gave up: the statement
    // sent without a reply knows its sender, and the request after it finds
    // Alpha at once.
    EXPECT_EQ(testsupport::waitforline(betaout, "2|"), "2|");
    EXPECT_EQ(testsupport::waitforline(betaout, "windows:"), "windows: 2 true");  // Gamma is open beside Alpha
    EXPECT_EQ(testsupport::waitforline(betaout, "The file"), "The file can't be found.");
    EXPECT_EQ(testsupport::ending(beta, 60), "exit 0");

    std::vector<std::string> ids;
    for (const char* event : {"misc/dosc|", "misc/eval|", "aevt/odoc|"}) {
        const std::string line = testsupport::waitforline(alphaout, event);
        EXPECT_EQ(line.substr(0, line.rfind('|') + 1), std::string(event) + "Beta|Beta|");
        ids.push_back(line.substr(line.rfind('|') + 1));
    }
    // Each event has a return id of its own.
    ASSERT_EQ(ids.size(), 3u);
    for (const std::string& id : ids) EXPECT_TRUE(id != "-1" && id != "0" && !id.empty()) << id;
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    ::kill(alpha, SIGTERM);
    EXPECT_EQ(testsupport::ending(alpha, 60), "exit 0");
    ::close(alphaout);
    ::close(betaout);
}

// A player asked by another to quit answers before it goes: the sender's
// send ends with an empty result, not a time-out, and the other player ends
// as a quit ends it; whether it is asked to quit, to close its last window
// or to run a quit statement. The same for a send that waits for no reply.
// The sender stays until the other has ended: a player checks the user of
// an event's sender with the bus daemon, which no longer knows a sender
// that has gone.
TEST(TwoPlayers, APlayerAskedToQuitAnswersThenQuits) {
    privatebus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
    testsupport::TempDir dir, temporary;
    writeproject(dir.path() / "Alpha.vl45", "");
    writeproject(dir.path() / "Beta.vl45", "");
    const std::vector<std::pair<std::string, std::string>> environment = {
        {"VELMORA_HOST", ""}, {"XDG_RUNTIME_DIR", ""}, {"TMPDIR", temporary.path().string()},
        {"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
    const std::string sends[] = {
        "send empty to program \"Alpha\" with \"aevtquit\"",
        "send empty to program \"Alpha\" with \"aevtclos\"",
        "send \"quit\" to program \"Alpha\"",
    };
    for (const std::string& send : sends) {
        for (const char* how : {"", " without reply"}) {
            SCOPED_TRACE(send + how);
            int alphaout = -1;
            const pid_t alpha = testsupport::startplayer(
                dir.path(), {"--headless", "--messages", "--program-name", "Alpha", "Alpha.vl45", "put \"ready\""},
                &alphaout, environment);
            ASSERT_GT(alpha, 0);
            ASSERT_EQ(testsupport::waitforline(alphaout, "ready"), "ready");
            ASSERT_TRUE(testsupport::waitforidle(alpha));
            int betaout = -1;
            const pid_t beta = testsupport::startplayer(
                dir.path(),
                {"--headless", "--messages", "--program-name", "Beta", "Beta.vl45", send + how,
                 "put \"result [\" & the result & \"]\""},
                &betaout, environment);
            ASSERT_GT(beta, 0);
            EXPECT_EQ(testsupport::waitforline(betaout, "result"), "result []");
            EXPECT_EQ(testsupport::ending(alpha, 60), "exit 0");
            ::kill(beta, SIGTERM);
            EXPECT_EQ(testsupport::ending(beta, 60), "exit 0");
            ::close(alphaout);
            ::close(betaout);
        }
    }
}

} // namespace
