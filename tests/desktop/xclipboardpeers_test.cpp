// The player program in a window under a virtual X server, reading the
// clipboard by script as a paste does, while other X programs own it or ask
// for it: one whose target list names an atom that does not exist, one that
// asks from a window it destroys at once, one that never answers, one that
// counts how often it is asked, xclip with a text too large for one property,
// and programs that take a large text of the player's in pieces, one of them
// stopping or vanishing in the middle. The player outlives them all, gives up
// on the silent one within its time, ends at once on a terminating signal
// meanwhile, reads another program's text once while that program holds it,
// and gives and takes large texts whole, and pictures of objects of any
// width. Skipped only when Xvfb cannot start.
#include "appshell/startup.h"
#include "platform/images.h"
#include "tests/desktop/clipboardpeer.h"
#include "tests/desktop/xclipprocess.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The card's handlers: each says what it read on a line of its own.
constexpr const char* cardscript =
    "on copyfield\r"
    "  select text of card field 1\r"
    "  copy\r"
    "  put \"copied\"\r"
    "end copyfield\r"
    // A field 4100 pixels wide, copied as an object: its picture is made
    // at 16 bits a pixel.
    "on copywide\r"
    "  set the rect of card field 1 to 0,0,4100,40\r"
    "  set the textAlign of card field 1 to right\r"
    "  copy card field 1\r"
    "  put \"copied\" && the clipboard && the scrapFlavors\r"
    "end copywide\r"
    // A command the shell function runs reads the clipboard the player holds.
    "on shellread\r"
    "  copyfield\r"
    "  put \"shell\" && shell(\"xclip -o -selection clipboard\")\r"
    "end shellread\r"
    "on readtext\r"
    "  put \"read\" && clipboard(text)\r"
    "end readtext\r"
    // The player's own text is on the clipboard until another program takes
    // it: the statement that finds the clipboard another's is timed, then
    // one that reads it several times.
    "on untiltaken\r"
    "  copyfield\r"
    "  repeat\r"
    "    put the milliseconds into t\r"
    "    put the clipboard into found\r"
    "    if found is not \"text\" then exit repeat\r"
    "    wait 1\r"
    "  end repeat\r"
    "  put the milliseconds - t into took\r"
    "  put the milliseconds into t\r"
    "  put clipboard(text) & the clipboard & scrapFlavors() into more\r"
    "  put \"taken\" && found && took && (the milliseconds - t)\r"
    "end untiltaken\r"
    "on readlarge\r"
    "  put \"waiting\"\r"
    "  repeat\r"
    "    put the milliseconds into t\r"
    "    put clipboard(text) into x\r"
    "    if x is not empty then exit repeat\r"
    "    wait 1\r"
    "  end repeat\r"
    "  put \"large\" && length(x) && digest(x) && (the milliseconds - t)\r"
    "end readlarge\r"
    // Lets the event loop run a while without a look at the clipboard.
    "on idlewhile\r"
    "  wait 30\r"
    "  put \"idled\"\r"
    "end idlewhile\r"
    // Reads the clipboard three ways in one statement, then every tick
    // until its text changes.
    "on readthrice\r"
    "  put clipboard(text) & \",\" & the clipboard & \",\" & scrapFlavors() into was\r"
    "  put \"read\" && was\r"
    "  repeat\r"
    "    put clipboard(text) into now\r"
    "    if now is not item 1 of was then exit repeat\r"
    "    wait 1\r"
    "  end repeat\r"
    "  put \"changed\" && now\r"
    "end readthrice\r"
    // Copies 20 MB of text (numbered blocks of a kilobyte) from the field;
    // then, whenever it finds another program's text on the clipboard, says
    // so and copies the field again.
    "on copylarge\r"
    "  repeat 40\r"
    "    put \"abcdefghijklmnopqrstuvwxyz\" after letters\r"
    "  end repeat\r"
    "  repeat with n = 0 to 20479\r"
    "    put (1000000 + n) & char 1 to 1017 of letters after x\r"
    "  end repeat\r"
    "  put x into card field 1\r"
    "  copyfield\r"
    "  put \"large\" && length(x) && digest(x)\r"
    "  repeat\r"
    "    wait 6\r"
    "    get clipboard(text)\r"
    "    if length(it) < 100 then\r"
    "      put \"seen\" && it\r"
    "      copyfield\r"
    "    end if\r"
    "  end repeat\r"
    "end copylarge\r";

// The words of a line the player wrote.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

class XClipboardPeers : public ::testing::Test {
protected:
    void SetUp() override {
        if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
        prepareglobals(0, nullptr);
        projectbuilder::part field;
        field.cls = 2;
        field.id = 1;
        field.text = "from the player";
        ASSERT_EQ(projectbuilder::write(dir / "Peers.vl45", projectbuilder::onecard({field}, cardscript)), noErr);
        releaseglobals();
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
    // Starts the player in a window on the server (or the display given),
    // running the statement; the consent the shell function asks is given
    // when said.
    void start(const std::string& statement, const std::string& display = "", bool allowshell = false) {
        std::vector<std::pair<std::string, std::string>> changes{
            {"DISPLAY", display.empty() ? server.display() : display},
            {"VELMORA_HOST", "sdl"},
            {"WAYLAND_DISPLAY", ""},
            {"SDL_AUDIODRIVER", "dummy"}};
        if (allowshell) changes.emplace_back("VELMORA_EXTERNALS", "allow");
        pid = testsupport::startplayer(dir.path(), {"--messages", "Peers.vl45", statement}, &out, changes);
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

// An object copied in the player goes out as a PNG of its full size, also
// one 4096 pixels wide or more, whose picture holds 16-bit pixels.
TEST_F(XClipboardPeers, AWideObjectCopiedGoesOutAsAPicture) {
    if (testsupport::runcommand("command -v xclip 2>/dev/null").empty())
        GTEST_FAIL() << "xclip is needed (tools/setup.sh installs it)";
    start("copywide");
    ASSERT_EQ(testsupport::waitforline(out, "copied"), "copied objects PICT");
    const fs::path pasted = dir / "wide.png";
    testsupport::Xclip xclip({"-o", "-selection", "clipboard", "-t", "image/png"}, "", pasted.string(),
                             server.display());
    ASSERT_TRUE(xclip.started());
    for (int i = 0; i < 1200 && !xclip.ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(xclip.ended());
    EXPECT_EQ(xclip.status(), 0);
    images::PixelBuffer image;
    ASSERT_EQ(images::readpng(testsupport::readfile(pasted), image), noErr);
    // The objects' picture has a margin of 4 pixels around them.
    EXPECT_EQ(image.width, 4108);
    EXPECT_EQ(image.height, 48);
    // The field's text, set against its right edge, is drawn on both sides
    // of the 4095th pixel: "player" ends there.
    const auto dark = [&](int from, int to) {
        int n = 0;
        for (int v = 0; v < image.height; ++v)
            for (int h = from; h < to; ++h) n += (image.at(h, v) & 0xFF) < 0x80;
        return n;
    };
    EXPECT_GT(dark(4050, 4095), 40);
    EXPECT_GT(dark(4095, image.width), 5);
    EXPECT_EQ(dark(0, 3900), 0);
    EXPECT_EQ(terminate(), "exit 0");
}

// A command the shell function runs asks for the clipboard the player holds:
// the player answers it while it waits for the command's output.
TEST_F(XClipboardPeers, AShellCommandReadsThePlayersClipboard) {
    if (testsupport::runcommand("command -v xclip 2>/dev/null").empty())
        GTEST_FAIL() << "xclip is needed (tools/setup.sh installs it)";
    start("shellread", "", true);
    EXPECT_EQ(testsupport::waitforline(out, "shell"), "shell from the player");
    EXPECT_EQ(terminate(), "exit 0");
}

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

// The other programs here outlive a window that went away: an owner asked
// from a window destroyed before it answers writes its answer in pieces to
// nothing, and then serves the player; after the player has ended, the
// piece it was due goes to a window that is gone too.
TEST_F(XClipboardPeers, AnOwnerAskedFromAWindowAlreadyGoneServesThePlayerNext) {
    testsupport::ClipboardOwner owner(server.display(), testsupport::ClipboardOwner::Kind::endless);
    ASSERT_TRUE(owner.owns());
    testsupport::askfromvanishingwindow(server.display());
    start("readtext");
    ASSERT_TRUE(owner.waitedon(60));
    EXPECT_EQ(terminate(10), "exit 0");
}

// An owner that never answers: the statement that finds it waits once, for
// the read's time (two seconds) and not for every form of every read, and
// the next statement does not wait for it again (less than one read's
// wait). The first bound leaves room for a loaded machine.
TEST_F(XClipboardPeers, AnOwnerThatNeverAnswersIsGivenUpOnce) {
    start("untiltaken");
    ASSERT_EQ(testsupport::waitforline(out, "copied"), "copied");
    testsupport::ClipboardOwner owner(server.display(), testsupport::ClipboardOwner::Kind::silent);
    ASSERT_TRUE(owner.owns());
    const std::vector<std::string> taken = words(testsupport::waitforline(out, "taken", 120));
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[1], "empty");
    EXPECT_LT(std::stoi(taken[2]), 8000) << "the statement that found the owner silent";
    EXPECT_LT(std::stoi(taken[3]), 2000) << "the statement after it";
    EXPECT_EQ(terminate(), "exit 0");
}

// A terminating signal while the player waits on another program's
// clipboard ends it at once: while an owner stays silent, and while one
// keeps sending its answer in pieces (which has the player wait as long as
// pieces come). The bound leaves room for a loaded machine.
TEST_F(XClipboardPeers, ATerminatingSignalEndsAWaitForAnOwner) {
    for (const auto kind : {testsupport::ClipboardOwner::Kind::silent, testsupport::ClipboardOwner::Kind::endless}) {
        SCOPED_TRACE(kind == testsupport::ClipboardOwner::Kind::silent ? "silent" : "endless");
        start("untiltaken");
        ASSERT_EQ(testsupport::waitforline(out, "copied"), "copied");
        testsupport::ClipboardOwner owner(server.display(), kind);
        ASSERT_TRUE(owner.owns());
        ASSERT_TRUE(owner.waitedon(60));
        EXPECT_EQ(terminate(10), "exit 0");
        close(out);
        out = -1;
    }
}

// 20 MB of text that xclip offers comes in pieces (an incremental transfer)
// and arrives whole, in order.
TEST_F(XClipboardPeers, ALargeTextFromXclipArrivesWhole) {
    if (testsupport::runcommand("command -v xclip 2>/dev/null").empty())
        GTEST_FAIL() << "xclip is needed (tools/setup.sh installs it)";
    const fs::path file = dir / "large.txt";
    {
        // Numbered blocks of a kilobyte, so that a piece lost, doubled or
        // out of place shows.
        std::vector<unsigned char> text;
        text.reserve(20u << 20);
        for (unsigned n = 0; text.size() < (20u << 20); ++n) {
            const std::string number = std::to_string(1000000 + n);
            text.insert(text.end(), number.begin(), number.end());
            text.insert(text.end(), 1024 - number.size(), static_cast<unsigned char>('a' + n % 26));
        }
        testsupport::writefile(file, text);
    }
    const std::string digest = testsupport::runcommand("md5sum < '" + file.string() + "' | cut -c1-32");
    start("readlarge");
    ASSERT_EQ(testsupport::waitforline(out, "waiting"), "waiting");
    testsupport::Xclip xclip({"-quiet", "-selection", "clipboard", "-i"}, file.string(), "", server.display());
    ASSERT_TRUE(xclip.started());
    const std::vector<std::string> large = words(testsupport::waitforline(out, "large", 120));
    ASSERT_EQ(large.size(), 4u);
    EXPECT_EQ(large[1], std::to_string(20u << 20));
    EXPECT_EQ(large[2] + "\n", digest) << "read in " << large[3] << " ms";
    EXPECT_EQ(terminate(), "exit 0");
}

// Another program's text is read once while that program holds it: the
// player's start and its event loop do not ask the owner for it, a
// statement that reads it three ways asks once; after the owner copies a
// new text, from the same window, the next read gives that text.
TEST_F(XClipboardPeers, AnotherProgramsTextIsReadOnceWhileItHoldsIt) {
    testsupport::ClipboardOwner owner(server.display(), testsupport::ClipboardOwner::Kind::counting, "first");
    ASSERT_TRUE(owner.owns());
    start("idlewhile");
    EXPECT_EQ(testsupport::waitforline(out, "idled"), "idled");
    EXPECT_EQ(owner.asked(), 0);
    EXPECT_EQ(terminate(), "exit 0");
    close(out);
    out = -1;

    start("readthrice");
    EXPECT_EQ(testsupport::waitforline(out, "read"), "read first,text,TEXT,utxt");
    EXPECT_EQ(owner.asked(), 1);
    owner.copy("second");
    EXPECT_EQ(testsupport::waitforline(out, "changed"), "changed second");
    EXPECT_EQ(owner.asked(), 2);
    EXPECT_EQ(terminate(), "exit 0");
}

// 20 MB of the player's text, more than one X request carries, goes out in
// pieces from the event loop: a program that takes a piece now and then,
// slowly, sees the player run statements meanwhile (it finds another
// program's text on the clipboard and copies its own again) and then takes
// the rest whole, in order; a program gone in the middle or stopped is
// dropped, and xclip takes the text whole after them.
TEST_F(XClipboardPeers, ALargeTextGoesOutInPiecesWhileThePlayerRuns) {
    if (testsupport::runcommand("command -v xclip 2>/dev/null").empty())
        GTEST_FAIL() << "xclip is needed (tools/setup.sh installs it)";
    start("copylarge");
    const std::vector<std::string> large = words(testsupport::waitforline(out, "large", 300));
    ASSERT_EQ(large.size(), 3u);
    ASSERT_EQ(large[1], std::to_string(20u << 20));
    const std::string& digest = large[2];
    auto md5 = [&](const std::string& text) {
        const fs::path file = dir / "taken.txt";
        testsupport::writefile(file, std::vector<unsigned char>(text.begin(), text.end()));
        return testsupport::runcommand("md5sum < '" + file.string() + "' | cut -c1-32 | tr -d '\\n'");
    };

    testsupport::ClipboardReader reader(server.display());
    ASSERT_TRUE(reader.ask(30));
    ASSERT_TRUE(reader.inpieces());
    ASSERT_TRUE(reader.take(1, 30));
    {
        // Meanwhile the reader holds each piece two seconds before it takes
        // it: slow, but within the five the player gives a program to take
        // one (on a loaded machine the statements below take longer than
        // that, and a reader holding one piece throughout would be dropped
        // as a stalled one is).
        std::atomic<bool> meanwhile{true};
        bool taking = true;
        std::thread slowly([&] {
            while (taking && !reader.ended()) {
                for (int i = 0; i < 20 && meanwhile; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!meanwhile) break;
                taking = reader.take(1, 30);
            }
        });
        testsupport::ClipboardOwner other(server.display(), testsupport::ClipboardOwner::Kind::counting, "meanwhile");
        EXPECT_TRUE(other.owns());
        EXPECT_EQ(testsupport::waitforline(out, "seen"), "seen meanwhile");
        EXPECT_EQ(testsupport::waitforline(out, "copied"), "copied");
        meanwhile = false;
        slowly.join();
        ASSERT_TRUE(taking);
        EXPECT_FALSE(reader.ended()) << "the statements ran while the text was still going out";
    }
    ASSERT_TRUE(reader.take(1 << 20, 30));
    EXPECT_TRUE(reader.ended());
    EXPECT_EQ(reader.text().size(), std::size_t(20u) << 20);
    EXPECT_EQ(md5(reader.text()), digest);

    // A program gone after its first piece and one that stops taking them:
    // the player drops both, gives up on the second in time (it stops
    // hearing its window), and gives the text whole to the next.
    testsupport::ClipboardReader gone(server.display());
    ASSERT_TRUE(gone.ask(30));
    ASSERT_TRUE(gone.take(1, 30));
    gone.vanish();
    testsupport::ClipboardReader stalled(server.display());
    ASSERT_TRUE(stalled.ask(30));
    ASSERT_TRUE(stalled.take(1, 30));
    bool heard = true;
    for (int i = 0; i < 600 && heard; ++i) {
        heard = stalled.heardbyothers();
        if (heard) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(heard);

    const fs::path pasted = dir / "pasted.txt";
    {
        testsupport::Xclip xclip({"-o", "-selection", "clipboard"}, "", pasted.string(), server.display());
        ASSERT_TRUE(xclip.started());
        for (int i = 0; i < 1200 && !xclip.ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(xclip.ended());
        EXPECT_EQ(xclip.status(), 0);
    }
    EXPECT_EQ(testsupport::runcommand("md5sum < '" + pasted.string() + "' | cut -c1-32 | tr -d '\\n'"), digest);
    EXPECT_EQ(terminate(), "exit 0");
}

} // namespace
