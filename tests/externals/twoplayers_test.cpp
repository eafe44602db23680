// Two player programs on a private bus, as two users' projects talk: one
// left open answers, the other runs statements that send to it and quits.
#include "appshell/startup.h"
#include "platform/aebus.h"
#include "platform/aliases.h"
#include "platform/appleevents.h"
#include "tests/support/playerprocess.h"
#include "tests/support/playerwindow.h"
#include "tests/support/privatebus.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A project of one card whose script holds the handlers given, or of two
// cards whose window script holds them.
void writeproject(const fs::path& file, const std::string& cardscript, bool twocards = false) {
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    projectbuilder::window w;
    w.id = 100;
    w.backs = {{200, "", "", {}}};
    w.cards = {{300, "", twocards ? "" : cardscript, 0, {}, {}}};
    if (twocards) {
        w.script = cardscript;
        w.cards.push_back({301, "", "", 0, {}, {}});
    }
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

// A player whose file chooser is up, in its window under a virtual X
// server, is still found by its name: another's send reaches it at once,
// and the event is run once the chooser is done. The sender stays until then
// (the user of an event's sender is checked when it is run).
TEST(TwoPlayers, APlayerWhoseFileChooserIsUpIsFoundByItsName) {
    privatebus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
    if (testsupport::runcommand("command -v xdotool 2>/dev/null").empty())
        GTEST_FAIL() << "xdotool is needed (tools/setup.sh installs it)";
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    testsupport::TempDir dir, temporary;
    writeproject(dir.path() / "Alpha.vl45",
                 "on hello\r  put \"hello\"\rend hello\r"
                 "on choose\r  put \"choosing\"\r  answer file \"Pick\"\r  put \"chosen\"\rend choose\r");
    writeproject(dir.path() / "Beta.vl45", "");
    std::vector<std::pair<std::string, std::string>> environment = {
        {"XDG_RUNTIME_DIR", ""}, {"TMPDIR", temporary.path().string()}, {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
        {"DISPLAY", server.display()}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"}, {"VELMORA_HOST", "sdl"}};
    int alphaout = -1;
    const pid_t alpha = testsupport::startplayer(
        dir.path(),
        {"--messages", "--program-name", "Alpha", "Alpha.vl45", "choose"},
        &alphaout, environment);
    ASSERT_GT(alpha, 0);
    std::string sent, chosen, heard;
    if (testsupport::waitforline(alphaout, "choosing") == "choosing" && testsupport::waitforidle(alpha)) {
        environment.back().second = "";
        int betaout = -1;
        const pid_t beta = testsupport::startplayer(
            dir.path(),
            {"--headless", "--messages", "--program-name", "Beta", "Beta.vl45",
             "send \"hello\" to program \"Alpha\" without reply", "put \"result [\" & the result & \"]\""},
            &betaout, environment);
        EXPECT_GT(beta, 0);
        if (beta > 0) sent = testsupport::waitforline(betaout, "result", 30);
        const testsupport::PlayerWindow window(server.display(), alpha, dir / "shot.png");
        if (window.found()) window.keys("Escape");
        // The two lines that follow: the handler that asked goes on, and the
        // event runs at the next look at the bus (a poll of the handler's
        // sends, or the main loop's).
        std::vector<std::string> after{testsupport::waitforline(alphaout, "", 30)};
        if (!after[0].empty()) after.push_back(testsupport::waitforline(alphaout, "", 30));
        std::sort(after.begin(), after.end());
        chosen = after.front();
        if (after.size() > 1) heard = after.back();
        if (beta > 0) {
            ::kill(beta, SIGTERM);
            EXPECT_EQ(testsupport::ending(beta, 60), "exit 0");
            ::close(betaout);
        }
    }
    ::kill(alpha, SIGTERM);
    EXPECT_EQ(testsupport::ending(alpha, 60), "exit 0");
    ::close(alphaout);
    EXPECT_EQ(sent, "result []") << "the sender did not find the player";
    EXPECT_EQ(chosen, "chosen");
    EXPECT_EQ(heard, "hello") << "the event was not run once the chooser was done";
}

// What another program on the bus gets back from a player: the direct
// parameter and the error number of the reply.
struct replied {
    OSErr sent = 0;
    std::string value;
    SInt16 errn = 0;
};
replied sendevent(velaebus::connection& from, const std::string& to, const char* klass, const char* id,
                  const AEDesc* direct, bool wait = true) {
    auto code = [](const char* c) {
        return UInt32(UInt8(c[0])) << 24 | UInt32(UInt8(c[1])) << 16 | UInt32(UInt8(c[2])) << 8 | UInt8(c[3]);
    };
    AppleEvent e{};
    EXPECT_EQ(AECreateAppleEvent(code(klass), code(id), nullptr, 0, 0, &e), noErr);
    if (direct) {
        EXPECT_EQ(AEPutParamDesc(&e, keyDirectObject, direct), noErr);
    }
    const std::vector<UInt8> flat = AEFlatten(e);
    AEDisposeDesc(&e);
    replied r;
    if (!wait) {
        r.sent = from.post(to, flat);
        return r;
    }
    std::vector<UInt8> reply;
    r.sent = from.send(to, flat, 20000, &reply);
    AppleEvent answer{};
    if (AEUnflatten(reply.data(), reply.size(), &answer) != noErr) return r;
    AEDesc v{};
    if (AEGetParamDesc(&answer, keyDirectObject, typeChar, &v) == noErr) {
        r.value.assign(reinterpret_cast<const char*>(derefread(v.dataHandle)), std::size_t(GetHandleSize(v.dataHandle)));
        AEDisposeDesc(&v);
    }
    (void)AEGetParamPtr(&answer, keyErrorNumber, typeSInt16, nullptr, &r.errn, 2, nullptr);  // none: stays 0
    AEDisposeDesc(&answer);
    return r;
}
replied sendtext(velaebus::connection& from, const std::string& to, const char* id, const std::string& text,
                 bool wait = true) {
    AEDesc d{};
    EXPECT_EQ(AECreateDesc(typeChar, text.data(), Size(text.size()), &d), noErr);
    const replied r = sendevent(from, to, "misc", id, &d, wait);
    AEDisposeDesc(&d);
    return r;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A player left open, driven by another program on the bus. It was started
// by the editor's hand-over (its preferences name a project by an alias
// record, a window and a card, a moment ago): the open-application event
// opens that project, and the player then hands back to the editor, naming
// it by an alias record, when it quits. Events that arrive while a handler waits are served inside
// the wait. A list of documents whose only item is missing is answered with
// the error of a project that cannot be found, and that error is also on the
// terminal, as is the script error that stops a quit.
TEST(TwoPlayers, AnOpenPlayerServesTheEventsOfAnotherProgram) {
    privatebus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
    testsupport::TempDir dir, temporary, config;
    const std::string handlers =
        "on waitforgo\r  global gGo\r  put \"waiting\"\r  wait until gGo is true\r  put \"went\"\rend waitforgo\r"
        "on go\r  global gGo\r  put true into gGo\rend go\r"
        "on closeCard\r  global gNoClose\r  if gNoClose is true then put xyzzy + 1 into q\r  pass closeCard\r"
        "end closeCard\r"
        "on noclose v\r  global gNoClose\r  put v into gNoClose\rend noclose\r";
    writeproject(dir.path() / "Alpha.vl45", handlers, true);
    writeproject(dir.path() / "Handed.vl45", handlers, true);
    const std::string handed = (dir.path() / "Handed.vl45").string();
    {
        fs::create_directories(config.path() / "velmora");
        std::ofstream prefs(config.path() / "velmora" / "org.velmora.player.prefs");
        // Now in seconds since 1904 (this test program's own clock may be pinned).
        const std::int64_t now = std::int64_t(std::time(nullptr)) + 2082844800;
        std::string hfs = "Linux" + handed;
        std::replace(hfs.begin(), hfs.end(), '/', ':');
        const std::vector<UInt8> alias = FSWriteMinimalAlias(hfs, handed);
        prefs << "\"trantime\" = integer " << now << "\n\"tranwind\" = integer 1\n\"trancard\" = integer 2\n"
              << "\"tranfile\" = data " << hex(std::string(alias.begin(), alias.end())) << "\n";
    }
    const auto handedat = std::chrono::steady_clock::now();
    const std::vector<std::pair<std::string, std::string>> environment = {
        {"VELMORA_HOST", ""}, {"XDG_RUNTIME_DIR", ""}, {"TMPDIR", temporary.path().string()},
        {"XDG_CONFIG_HOME", config.path().string()}, {"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
    const fs::path errors = dir.path() / "alpha.err";
    int alphaout = -1;
    const pid_t alpha = testsupport::startplayer(
        dir.path(), {"--headless", "--messages", "--program-name", "Alpha", "Alpha.vl45", "put \"ready\""}, &alphaout,
        environment, errors);
    ASSERT_GT(alpha, 0);
    ASSERT_EQ(testsupport::waitforline(alphaout, "ready"), "ready");
    ASSERT_TRUE(testsupport::waitforidle(alpha));
    velaebus::connection other(bus.address(), ::getpid());
    ASSERT_TRUE(other.connected());
    const std::string to = velaebus::nameprefix + std::to_string(alpha);
    auto terminal = [&] {
        std::ifstream in(errors);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };

    // The hand-over, read by the open-application event.
    EXPECT_EQ(sendevent(other, to, "aevt", "oapp", nullptr).errn, 0);
    // (The player takes a hand-over at most 5 seconds old: on a machine so
    // loaded that more went by, the hand-over is rightly left alone.)
    const bool intime = std::chrono::steady_clock::now() - handedat < std::chrono::seconds(4);
    // The handed-over project's window is in front (which card it shows is
    // the hand-over test's).
    const std::string front = sendtext(other, to, "eval", "line 1 of the windows").value;
    const bool restored = front.find("Handed.vl45") != std::string::npos;
    if (intime) {
        EXPECT_TRUE(restored) << front;
    }

    // An event served while a handler waits: the wait ends because of it.
    EXPECT_EQ(sendtext(other, to, "dosc", "waitforgo", false).sent, 0);
    EXPECT_EQ(testsupport::waitforline(alphaout, "waiting"), "waiting");
    const replied go = sendtext(other, to, "dosc", "go");
    EXPECT_EQ(go.sent, 0);
    EXPECT_EQ(go.errn, 0);
    EXPECT_EQ(testsupport::waitforline(alphaout, "went"), "went");

    // Documents: only a missing one.
    {
        const std::string missing = (dir.path() / "Missing.vl45").string();
        AEDescList list{};
        ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
        ASSERT_EQ(AEPutPtr(&list, 1, FOUR_CHAR_CODE("alis"), missing.data(), Size(missing.size())), noErr);
        EXPECT_EQ(sendevent(other, to, "aevt", "odoc", &list).errn, 70);
        AEDisposeDesc(&list);
        EXPECT_NE(terminal().find("Error Number 70:"), std::string::npos) << terminal();
    }

    // A quit stopped by a script error, then one that goes through.
    EXPECT_EQ(sendtext(other, to, "dosc", "noclose true").errn, 0);
    const SInt16 stopped = sendevent(other, to, "aevt", "quit", nullptr).errn;
    EXPECT_GT(stopped, 0);
    EXPECT_NE(terminal().find("Error Number " + std::to_string(stopped) + ":"), std::string::npos) << terminal();
    EXPECT_EQ(sendtext(other, to, "dosc", "noclose false").errn, 0);
    EXPECT_EQ(sendevent(other, to, "aevt", "quit", nullptr).errn, 0);
    EXPECT_EQ(testsupport::ending(alpha, 60), "exit 0");
    ::close(alphaout);

    // The hand-back: the front project's file as an alias record.
    if (!restored) return;
    std::ifstream back(config.path() / "velmora" / "org.velmora.editor.prefs");
    const std::string editor((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
    const std::string key = "\"tranfile\" = data ";
    const std::size_t at = editor.find(key);
    ASSERT_NE(at, std::string::npos) << editor;
    const std::string digits = editor.substr(at + key.size(), editor.find('\n', at) - at - key.size());
    std::vector<UInt8> record;
    for (std::size_t k = 0; k + 1 < digits.size(); k += 2)
        record.push_back(UInt8(std::stoi(digits.substr(k, 2), nullptr, 16)));
    FSAliasTarget target;
    ASSERT_EQ(FSReadAliasRecord(record.data(), record.size(), &target), noErr) << "a bare path is no alias record";
    EXPECT_TRUE(target.posixpath == handed || target.posixpath == (dir.path() / "Alpha.vl45").string())
        << target.posixpath;
}

} // namespace
