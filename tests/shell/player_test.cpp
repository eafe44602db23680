// The player program run headless, as a user or a test harness runs it.
#include "foundation/version.h"
#include "appshell/startup.h"
#include "tests/shell/shellfixture.h"
#include "tests/support/playerprocess.h"
#include "tests/support/privatebus.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include "platform/images.h"
#include "platform/memory.h"
#include "platform/temporaryfolder.h"
#include "storage/directory.h"
#include "storage/dupe.h"
#include "storage/packing.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives the card at a position of the project's first window a name longer
// than its own, which moves its record to the end of the file; *cardid, when
// asked for, is its ID. The player's globals are prepared.
void movecardtoend(const fs::path& file, int position, UInt32* cardid) {
    SInt16 vref;
    SInt32 dirid;
    Str255 name;
    ASSERT_EQ(projectbuilder::locate(file, &vref, &dirid, name), noErr);
    auto* sf = new starfile{};
    ASSERT_EQ(openvir(vref, dirid, name, sf), noErr);
    Handle index, wind, card;
    book b;
    word w;
    ASSERT_EQ(getvir(sf, 1, &index), noErr);
    ASSERT_EQ(getbook(sf, index, 1, &b), 0);
    ASSERT_EQ(getvir(sf, SInt32(b.record), &wind), noErr);
    ASSERT_EQ(getword(sf, wind, position, &w), 0);
    ASSERT_EQ(getvir(sf, SInt32(w.card), &card), noErr);
    const std::string longer = "The card at " + std::to_string(position) + ", renamed longer";
    ASSERT_EQ(PtrToXHand(longer.data(), Handle(derefas<cardrec>(card)->name), Size(longer.size())), noErr);
    ASSERT_EQ(changevir(sf, SInt32(w.card)), noErr);
    for (const UInt32 id : {w.card, b.record, UInt32(1)}) ASSERT_EQ(putvir(sf, SInt32(id)), noErr);
    ASSERT_EQ(closevir(sf), noErr);
    if (cardid) *cardid = w.card;
}

class Player : public ::testing::Test {
protected:
    // Runs the player with the arguments; its standard output and exit status.
    // The environment, when given, is "NAME=value " words (or a command such
    // as prlimit that runs the rest) put before it. A run that does not end
    // within two minutes is stopped: "exit 124".
    std::string run(const std::string& arguments, const char* errors = " 2>/dev/null",
                    const std::string& environment = "") {
        // The player ends by exiting with what it holds: no leak report for that.
        return testsupport::runcommand("cd '" + dir.path().string() + "' && XDG_RUNTIME_DIR= TMPDIR='" +
                                       temporary.path().string() + "' " + environment +
                                       "env ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" + player().string() +
                                       "' " + arguments + errors + "; echo \"exit $?\"");
    }
    static fs::path player() { return testsupport::playerprogram(); }
    // The users a test of a file nobody may write runs the player as, each a
    // prefix of the run: the user running the tests and, for root (who could
    // write the file all the same), another user as well.
    std::vector<std::string> lockedusers() {
        std::vector<std::string> users = {""};
        if (::geteuid() == 0 && !testsupport::runcommand("command -v setpriv").empty())
            users.push_back("HOME='" + dir.path().string() + "' setpriv --reuid=65534 --regid=65534 --clear-groups ");
        return users;
    }
    // ReadOnly.vl45: a copy of Whole.vl45 that nobody may write, the other
    // user's when the run is to be as that user (as, from lockedusers).
    void readonlycopy(const std::string& as) {
        fs::remove(dir / "ReadOnly.vl45");
        fs::copy_file(dir / "Whole.vl45", dir / "ReadOnly.vl45");
        fs::permissions(dir / "ReadOnly.vl45", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (as.empty()) return;
        fs::permissions(dir.path(), fs::perms::all);
        fs::permissions(temporary.path(), fs::perms::all);
        ASSERT_EQ(::chown((dir / "ReadOnly.vl45").c_str(), 65534, 65534), 0);
    }
    // Its standard error alone, and its exit status.
    std::string runerrors(const std::string& arguments) { return run(arguments, " 2>&1 >/dev/null"); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    // A PNG file of the test's folder (a screenshot) as pixels; a file that
    // does not read fails the test.
    images::PixelBuffer image(const std::string& name) {
        images::PixelBuffer b;
        EXPECT_EQ(images::readpng(testsupport::readfile(dir / name), b), noErr) << name;
        return b;
    }
    void project(const std::string& name) {
        prepareglobals(0, nullptr);
        shelltest::writeproject(dir / name);
        releaseglobals();
    }
    // A project of one card whose script holds the handlers given.
    void project(const std::string& name, const std::string& cardscript) {
        project(name, projectbuilder::onecard({}, cardscript));
    }
    void project(const std::string& name, const projectbuilder::project& p) {
        prepareglobals(0, nullptr);
        ASSERT_EQ(projectbuilder::write(dir / name, p), noErr);
        releaseglobals();
    }

    // Starts the player in the test's folder with the environment changed (an
    // empty value removes a variable); its standard output comes to *out, its
    // standard error goes to the file errors names (none when empty).
    pid_t start(const std::vector<std::string>& arguments, int* out,
                std::vector<std::pair<std::string, std::string>> changes = {}, const fs::path& errors = {}) {
        for (const auto& variable : playertemporary())
            if (std::none_of(changes.begin(), changes.end(), [&](const auto& c) { return c.first == variable.first; }))
                changes.push_back(variable);
        return testsupport::startplayer(dir.path(), arguments, out, changes, errors);
    }

    // Reads the output until the line comes: false when it ends first or a
    // minute passes.
    static bool waitforline(int fd, const std::string& line) { return testsupport::waitforline(fd, line) == line; }

    // The words that run the player with its files limited to the bytes
    // (prlimit --fsize), the limit's signal at its default whatever the
    // test's own process does with it: a write past the limit fails.
    static std::string sizelimit(std::uintmax_t bytes) {
        return "env --default-signal=XFSZ prlimit --fsize=" + std::to_string(bytes) + " ";
    }

    // The words that run a command in a mount namespace of its own, where it
    // may mount a file system (a tmpfs) seen by nothing else: as root, or as
    // a user who may make a user namespace of their own; empty when neither
    // can be done here.
    static std::string ownmounts() {
        for (const char* words : {"unshare --mount --propagation private ",
                                  "unshare --user --map-root-user --mount --propagation private "}) {
            const std::string probe = std::string(words) + "sh -c 'mount -t tmpfs -o size=64k tmpfs /mnt && echo alone' 2>/dev/null";
            if (testsupport::runcommand(probe) == "alone\n") return words;
        }
        return {};
    }

    static std::string ending(pid_t pid, int seconds) { return testsupport::ending(pid, seconds); }
    // The players' temporary folders go into a folder of the test's own:
    // what a killed one leaves goes with it.
    std::vector<std::pair<std::string, std::string>> playertemporary() const {
        return {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", temporary.path().string()}};
    }
    // The names in the players' temporary folder.
    std::vector<std::string> temporaryleft() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(temporary.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    testsupport::TempDir dir;
    testsupport::TempDir temporary;
};

TEST_F(Player, RunsTheStatementsAfterTheWindowOpensUntilOneFails) {
    project("Demo.vl45");
    // The failure ends a headless run with status 1, its error on standard
    // error. A line is printed whole, a NUL character in it too.
    EXPECT_EQ(run("--headless --quit --messages Demo.vl45 'put 1 + 2' 'put \"two\" && 2' "
                  "'put \"a\" & numToChar(0) & \"b\"' 'put 1 +' 'put 4'"),
              std::string("3\n"
                          "two 2\n"
                          "a") +
                  '\0' +
                  "b\n"
                  "exit 1\n");
    const std::string errors = runerrors("--headless --quit Demo.vl45 'put 1 + 2' 'put foo(' 'put 4'");
    EXPECT_EQ(errors.rfind("velmoraplayer: Velscript Error Number ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << "reported once: " << errors;
    EXPECT_NE(errors.find("\nexit 1\n"), std::string::npos) << errors;
    EXPECT_EQ(run("--headless --quit Demo.vl45 'put 1 + 2'"), "exit 0\n");
}

// Every statement that fails says why on standard error, also one whose
// error the alert keeps quiet: a cancel (here of the chooser that asks where
// the project named "1" is, which a headless run answers by itself). Said
// once, and the statements after it do not run.
TEST_F(Player, AStatementThatFailsSaysWhy) {
    project("Demo.vl45");
    for (const char* statement : {"put the name of project 1", "flush project 1"}) {
        SCOPED_TRACE(statement);
        const std::string arguments = "--headless --quit Demo.vl45 '" + std::string(statement) + "' 'put \"next\"'";
        EXPECT_EQ(run("--messages " + arguments), "exit 1\n");
        const std::string errors = runerrors(arguments);
        EXPECT_EQ(errors, "velmoraplayer: Velscript Error Number 62: Cancelled.\nexit 1\n");
    }
}

// An error's text says what went wrong for the statement that met it: 105
// covers its two meanings (a record that can't be read or written, and the
// only card of a window, which can't be deleted), 110 is the sort's, 59
// covers the message box given for an object, words after an object and a
// filter that does not exist.
TEST_F(Player, AnErrorsTextFitsTheStatementThatFailed) {
    project("One.vl45", "");
    const struct {
        const char* statement;
        const char* said;
    } cases[] = {
        {"clear card",
         "Velscript Error Number 105: A record of this project can't be read or written, or the window's only card "
         "can't be deleted."},
        {"sort by card field 1 foo", "Velscript Error Number 110: The sort key is missing or doesn't end the statement."},
        {"sort by", "Velscript Error Number 110: The sort key is missing or doesn't end the statement."},
        {"hide window 1 now",
         "Velscript Error Number 59: Can't use that object here: the message box is not an object, no such filter "
         "exists, or words follow the object."},
        {"put the name of the message box",
         "Velscript Error Number 59: Can't use that object here: the message box is not an object, no such filter "
         "exists, or words follow the object."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        const std::string errors = runerrors("--headless --quit One.vl45 '" + std::string(c.statement) + "'");
        EXPECT_EQ(errors, "velmoraplayer: " + std::string(c.said) + "\nexit 1\n");
    }
}

// The launch arguments are the whole command line after the program's name:
// the host's options and the player's, the project file and the statements.
TEST_F(Player, TheLaunchArgumentsAreTheWholeCommandLine) {
    project("Demo.vl45");
    EXPECT_EQ(run("--headless --screen 800x600 --quit --messages Demo.vl45 "
                  "'put the number of lines of the launchArguments && line 3 of the launchArguments && "
                  "line 6 of the launchArguments && last line of the launchArguments'"),
              "7 800x600 Demo.vl45 put the number of lines of the launchArguments && line 3 of the launchArguments && "
              "line 6 of the launchArguments && last line of the launchArguments\nexit 0\n");
}

// Endless recursion ends with error 50 (the stack guard) whatever the stack
// may hold: under a stack of 64 MB it runs far deeper than 32767 handlers, as
// deep as the guard lets it go, through repeat loops and switches too; under a
// stack smaller than the guard's usual floor (soft and hard limit, or a soft
// limit the player raises) the guard still stops it before the stack ends.
TEST_F(Player, EndlessRecursionEndsWithTheStackGuardOnAnyStack) {
    if (testsupport::runcommand("command -v prlimit").empty()) GTEST_SKIP() << "prlimit is not installed";
    project("Deep.vl45", "on down\r  down\rend down\r"
                         "function deeper x\r  return deeper(x + 1)\rend deeper\r"
                         "on inloop\r  repeat 2\r    inloop\r  end repeat\rend inloop\r"
                         "on inswitch\r  switch 1\r  case 1\r    inswitch\r  end switch\rend inswitch\r");
    for (const char* limit : {"67108864", "196608:196608", "131072:524288"}) {
        for (const char* statement : {"down", "get deeper(1)", "inloop", "inswitch"}) {
            SCOPED_TRACE(std::string(limit) + " " + statement);
            const std::string errors = run("--headless --quit Deep.vl45 '" + std::string(statement) + "'",
                                           " 2>&1 >/dev/null", "prlimit --stack=" + std::string(limit) + " ");
            EXPECT_EQ(errors.rfind("velmoraplayer: Velscript Error Number 50: ", 0), 0u) << errors;
            EXPECT_NE(errors.find("\nexit 1\n"), std::string::npos) << errors;
        }
    }
}

// A statement whose handler exits to the top stops the statements after it,
// as the first one that fails does, and standard error says so; the run has
// not failed.
TEST_F(Player, AStatementThatExitsToTheTopStopsTheRestAndSaysSo) {
    project("Exits.vl45", "on leave\r"
                          "  put \"leaving\"\r"
                          "  exit to velmora\r"
                          "  put \"not here\"\r"
                          "end leave\r");
    const std::string arguments = "--headless --quit Exits.vl45 'put \"first\"' leave 'put \"next\"'";
    EXPECT_EQ(run("--messages " + arguments), "first\nleaving\nexit 0\n");
    EXPECT_EQ(runerrors(arguments), "velmoraplayer: the statement \"leave\" ended all handlers; the statements after it "
                                    "were not run.\nexit 0\n");
}

// A popup menu button opened by a click in a headless run stays open after
// the release, as in a window, and takes the next steps: a click on an item
// chooses it; a key (used up there) or a click elsewhere closes it with
// nothing chosen; with no step left it closes by itself. The next click
// reaches the card, and the run ends (it never spins on the open menu).
TEST_F(Player, AnOpenPopupMenuTakesTheNextStepsHeadless) {
    project("Popup.vl45",
            "on makepopup\r"
            "  set the rect of window 1 to 0,40,400,340\r"
            "  new button\r"
            "  set the style of last card button to popupMenu\r"
            "  set the rect of last card button to 20,20,200,45\r"
            "  set the popupData of last card button to \"Apple;Banana\"\r"
            "  set the script of last card button to \"on mouseUp x\" & return & \"put x && the short name of me\" "
            "& return & \"end mouseUp\"\r"
            "end makepopup\r"
            "on mouseUp\r"
            "  put \"card\"\r"
            "end mouseUp\r"
            "on keyDown k\r"
            "  put \"key\" && k\r"
            "end keyDown\r");
    // The button lies at 20,60 to 200,85 of the screen; its menu opens with
    // Banana at 60,88; 300,250 is the card's.
    const struct {
        const char* steps;   // after the click that opens the menu
        const char* output;  // what it printed, and how it ended
    } cases[] = {
        {"click 60 88\nclick 300 250\n", "2 Banana\ncard\nexit 0\n"},
        {"key escape\nclick 300 250\n", "card\nexit 0\n"},
        {"key a\nclick 300 250\n", "card\nexit 0\n"},
        {"click 300 250\nclick 300 250\n", "card\nexit 0\n"},
        {"", "exit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        write("steps.txt", std::string("wait 2\nclick 100 72\nwait 3\n") + c.steps + "wait 2\nquit\n");
        EXPECT_EQ(run("--headless --messages --script steps.txt Popup.vl45 makepopup", " 2>/dev/null",
                      "timeout -k 5 30 "),
                  c.output);
    }
}

// A window as large as its standard state, never given another size, zoomed
// in by its zoom box: it takes the "minimumSize" of its background at its
// top-left, and without that property stays as large.
TEST_F(Player, ZoomingInAWindowNeverGivenAnotherSizeTakesItsMinimumSize) {
    const char* script = "on zoomWindow how\r"
                         "  put \"zoomWindow\" && how\r"
                         "end zoomWindow\r"
                         "on resizeWindow\r"
                         "  put \"resizeWindow\" && the rect of this window\r"
                         "end resizeWindow\r";
    // The window fills the screen below the menu bar; its zoom box is at 1007,30.
    write("steps.txt", "wait 2\nclick 1007 30\nwait 3\n");
    const std::string large = "'set the rect of window 1 to 1,42,1021,767' ";
    const struct {
        const char* statements;
        const char* output;
    } cases[] = {
        {"'define minimumSize of this background' 'set the minimumSize of this background to \"300,200\"'",
         "zoomWindow zoomin\nresizeWindow 1,42,301,242\nexit 0\n"},
        {"'put \"none\"'", "none\nzoomWindow zoomin\nresizeWindow 1,42,1021,767\nexit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        fs::remove(dir / "Zoom.vl45");
        project("Zoom.vl45", script);
        EXPECT_EQ(run("--headless --quit --messages --script steps.txt Zoom.vl45 " + large + c.statements), c.output);
    }
}

// A click or drag whose handler goes to another card has done its work: the
// statements after it run.
TEST_F(Player, RunsTheStatementsAfterAClickThatGoesToAnotherCard) {
    projectbuilder::project p = projectbuilder::onecard({{1, 400, "Next", "on mouseUp\r  go next\rend mouseUp\r"}});
    p.windows[0].cards.push_back({301, "Second", "", 0, {}, {}});
    project("Go.vl45", p);
    for (const char* statement : {"click at 10,10", "drag from 10,10 to 40,12"})
        EXPECT_EQ(run("--headless --quit --messages Go.vl45 '" + std::string(statement) +
                      "' 'put the short name of this card'"),
                  "Second\nexit 0\n")
            << statement;
}

// A project already open, named by its file name, its path, a path from
// the home folder ("~/"), a colon path, or a colon name (relative to the
// current project's folder), is found, not opened a second time.
TEST_F(Player, AProjectAlreadyOpenIsFoundByAnyFormOfItsName) {
    projectbuilder::project p = projectbuilder::onecard({});
    p.windows[0].cards.push_back({301, "Second", "", 0, {}, {}});
    project("P.vl45", p);
    const std::string full = (dir / "P.vl45").string();
    for (const std::string& name : {std::string("\"P.vl45\""), "\"" + full + "\"", std::string("\"~/P.vl45\""),
                                    "posixToHFS(\"" + full + "\")", std::string("\":P.vl45\"")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run("--headless --quit --messages P.vl45 'go to card 2 of project " + name +
                          "' 'put the short name of this card && the number of lines of the projects'",
                      " 2>&1", "HOME='" + dir.path().string() + "' "),
                  "Second 1\nexit 0\n");
    }
}

// A window that comes to the top, from a handler or a statement, gets
// "selectWindow" at the next idle pass, and "selectProject" when it is of
// another project: a new window, a project opened or gone to.
TEST_F(Player, AWindowThatComesToTheTopIsSelected) {
    const std::string script = "on menuKey k\r  if k is \"n\" then new window\r"
                               "  if k is \"o\" then open project \"Q.vl45\"\r"
                               "  if k is \"g\" then go to project \"Q.vl45\"\rend menuKey\r"
                               "on selectWindow\r  put \"selectWindow\"\rend selectWindow\r"
                               "on selectProject\r  put \"selectProject\"\rend selectProject\r";
    projectbuilder::project p = projectbuilder::onecard({});
    p.script = script;
    const struct {
        const char* key;
        const char* printed;
    } cases[] = {
        {"n", "selectWindow\nexit 0\n"},
        {"o", "selectProject\nselectWindow\nexit 0\n"},
        {"g", "selectProject\nselectWindow\nexit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        for (const char* name : {"P.vl45", "Q.vl45"}) {
            fs::remove(dir / name);
            project(name, p);
        }
        write("steps.txt", std::string("wait 10\nkey ") + c.key + " cmd\nwait 10\n");
        EXPECT_EQ(run("--headless --quit --messages --script steps.txt P.vl45"), c.printed);
    }
}

// The quit the player asks of itself (at the end of its steps with --quit,
// or by a "quit" step) reaches "appleEvent" from the player's own process:
// its name is the sender.
TEST_F(Player, ItsOwnQuitComesFromItself) {
    project("Quit.vl45", "on appleEvent c, i, s\r  request appleEvent sender\r"
                         "  put c & \"/\" & i & \"|\" & s & \"|\" & it\r  pass appleEvent\rend appleEvent\r");
    write("steps.txt", "wait 2\nquit\n");
    EXPECT_EQ(run("--headless --quit --messages Quit.vl45"), "aevt/quit|Velmora Player|Velmora Player\nexit 0\n");
    EXPECT_EQ(run("--headless --messages --script steps.txt --program-name Alpha Quit.vl45"),
              "aevt/quit|Alpha|Alpha\nexit 0\n");
}

TEST_F(Player, ArgumentsThatNameNoProjectFileAreRefused) {
    project("Demo.vl45");
    fs::create_directory(dir / "Folder.vl45");
    const struct {
        const char* arguments;
        const char* error;
    } cases[] = {
        {"Folder.vl45", "velmoraplayer: Folder.vl45 is a folder, not a project file\nexit 2\n"},
        {".", "velmoraplayer: . is a folder, not a project file\nexit 2\n"},
        {"missing.vl45 'put 1'", "velmoraplayer: no such file: missing.vl45\nexit 2\n"},
        {"Missing.VL45", "velmoraplayer: no such file: Missing.VL45\nexit 2\n"},
        {"sub/Demo.vl45", "velmoraplayer: no such file: sub/Demo.vl45\nexit 2\n"},
        {"Demo.vl45 ./elsewhere", "velmoraplayer: no such file: ./elsewhere\nexit 2\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(runerrors("--headless --quit " + std::string(c.arguments)), c.error);
    // A statement with a slash and spaces is a statement.
    EXPECT_EQ(run("--headless --quit --messages Demo.vl45 'put 6/3'"), "2\nexit 0\n");
}

TEST_F(Player, AFileItCannotReadSaysSo) {
    project("Demo.vl45");
    fs::permissions(dir / "Demo.vl45", fs::perms::none);
    if (::geteuid() == 0) {
        // Root reads every file: the run goes on as another user, when it can.
        if (testsupport::runcommand("command -v setpriv").empty()) GTEST_SKIP() << "setpriv is needed as root";
        fs::permissions(dir.path(), fs::perms::all);
        const std::string errors = testsupport::runcommand(
            "cd '" + dir.path().string() + "' && setpriv --reuid=65534 --regid=65534 --clear-groups '" + player().string() +
            "' --headless --quit Demo.vl45 2>&1 >/dev/null; echo \"exit $?\"");
        if (errors.find("Permission denied") == std::string::npos && errors.find("velmoraplayer") == std::string::npos)
            GTEST_SKIP() << "the player cannot run as another user here: " << errors;
        EXPECT_EQ(errors, "velmoraplayer: cannot read Demo.vl45: Permission denied\nexit 2\n");
        return;
    }
    EXPECT_EQ(runerrors("--headless --quit Demo.vl45"), "velmoraplayer: cannot read Demo.vl45: Permission denied\nexit 2\n");
}

TEST_F(Player, AProjectWithNoCardsSaysSo) {
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    projectbuilder::window w;
    w.id = 100;
    w.backs = {{200, "", "", {}}};
    p.windows = {w};
    ASSERT_EQ(projectbuilder::write(dir / "Empty.vl45", p), noErr);
    ASSERT_EQ(projectbuilder::write(dir / "Bare.vl45", projectbuilder::project{}), noErr);
    releaseglobals();
    for (const char* file : {"Empty.vl45", "Bare.vl45"}) {
        const std::string errors = runerrors("--headless --quit " + std::string(file));
        EXPECT_NE(errors.find("no cards"), std::string::npos) << errors;
        EXPECT_NE(errors.find("exit 1"), std::string::npos) << errors;
    }
}

// The reasons it cannot go on are lines of their own on standard error.
TEST_F(Player, AFileThatIsNoProjectSaysSoOnALine) {
    write("Notes.vl45", "not a project");
    EXPECT_EQ(runerrors("--headless --quit Notes.vl45"),
              "velmoraplayer: Velmora Player can't go on: This file is not a project, or it is damaged.\nexit 1\n");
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

// The message box is kept on the screen (1024 by 768, below the menu bar's
// 20 pixels) wherever its rectangle or location puts it: its frame (16
// pixels at the left, 1 on the other sides) is moved in whole, and a box
// wider than the screen keeps its left edge on it. One that fits stays.
// Each case starts from the box the one before left.
TEST_F(Player, TheMessageBoxStaysOnTheScreen) {
    project("Demo.vl45");
    const struct {
        const char* set;
        const char* rect;
    } cases[] = {
        {"set the rect of msg to 900,700,1200,760", "723,700,1023,760"},
        {"set the loc of msg to 1000,10", "723,21,1023,81"},
        {"set the rect of msg to -200,300,100,340", "16,300,316,340"},
        {"set the rect of msg to 0,0,3000,40", "16,21,1040,61"},
        {"set the rect of msg to 100,100,400,140", "100,100,400,140"},
    };
    std::string arguments = "--headless --quit --messages Demo.vl45 'show msg'", printed;
    for (const auto& c : cases) {
        arguments += " '" + std::string(c.set) + "' 'put the rect of msg'";
        printed += std::string(c.rect) + "\n";
    }
    EXPECT_EQ(run(arguments), printed + "exit 0\n");
}

// Input steps wait for the statements and for the click before them: keys
// typed right after a click into a field reach it, and the click comes after
// the statements that place the field, however much they redraw. (Steps were
// let in by the redraws' flushes and lost in the click's discard of input.)
TEST_F(Player, KeysTypedRightAfterAClickReachTheField) {
    prepareglobals(0, nullptr);
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    field.name = "Typed";
    ASSERT_EQ(projectbuilder::write(dir / "Typing.vl45",
                                    projectbuilder::onecard({field}, "on enterInField\r"
                                                                     "  put \"[\" & line 1 of card field 1 & \"|\" & line 2 of card field 1 & \"]\"\r"
                                                                     "end enterInField\r")),
              noErr);
    releaseglobals();
    // The window's content at 0,40 on the screen; the field over its first
    // 400 by 300 pixels, its text on the first line.
    const char* const steps[] = {
        "click 300 250\ntype hello\nkey enter\n",
        "click 300 250\ntype hello\nkey return\ntype there\nkey enter\n",
    };
    const char* const shown[] = {"[Storedhello|]\n", "[Storedhello|there]\n"};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        write("steps.txt", steps[i]);
        EXPECT_EQ(run("--headless --quit --messages --script steps.txt Typing.vl45 "
                      "'set the rect of window 1 to 0,40,500,440' 'set the rect of card field 1 to 0,0,400,300' "
                      "'put \"Stored\" into card field 1'"),
                  std::string(shown[i]) + "exit 0\n")
            << steps[i];
    }
}

// The player killed at random moments while its script keeps changing a
// field's text and making cards: every time, the project file opens at the
// state of one commit, passes the whole check, and every record in it reads
// and unpacks.
TEST_F(Player, KilledWhileItWritesItsProjectStaysWhole) {
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    projectbuilder::window w;
    w.id = 100;
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    field.name = "Log";
    w.backs = {{200, "", "", {field}}};
    w.cards = {{300, "",
                "on churn\r  repeat with i = 1 to 1000000\r    put \"text \" & i into field 1\r"
                "    if i mod 7 = 0 then new card\r  end repeat\rend churn\r",
                0, {}, {{1, "start"}}}};
    p.windows = {w};
    ASSERT_EQ(projectbuilder::write(dir / "Churn.vl45", p), noErr);
    releaseglobals();

    const std::string file = (dir / "Churn.vl45").string();
    std::mt19937 rng(14);
    constexpr int kills = 24;
    int grew = 0;
    std::size_t records = 0, checked = 0;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(round);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            ::unsetenv("XDG_RUNTIME_DIR");
            ::setenv("TMPDIR", temporary.path().c_str(), 1);
            ::execl(player().c_str(), player().c_str(), "--headless", file.c_str(), "churn", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Once the player writes (the file changes), a random moment later.
        const auto before = fs::last_write_time(file);
        const auto start = std::chrono::steady_clock::now();
        while (fs::last_write_time(file) == before && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 400));
        ::kill(pid, SIGKILL);
        int status;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the player ended by itself: " << WEXITSTATUS(status);

        prepareglobals(0, nullptr);
        SInt16 vref;
        SInt32 dirid;
        Str255 name;
        ASSERT_EQ(projectbuilder::locate(dir / "Churn.vl45", &vref, &dirid, name), noErr);
        starfile sf;
        ASSERT_EQ(openstar(vref, dirid, name, &sf), noErr);
        EXPECT_EQ(starcheck(&sf), noErr);
        std::size_t now = 0;
        for (UInt32 id = 0; id < sf.head.nextid; ++id) {
            HandleGuard h(NewHandle(0));
            const OSErr err = getstar(&sf, SInt32(id), h.get());
            if (err == errbadid) continue;  // a recycled id
            ASSERT_EQ(err, noErr) << "record " << id;
            const OSErr unpacked = unpack(h.get());
            EXPECT_EQ(unpacked, noErr) << "record " << id;
            if (unpacked == noErr) (void)dump(h.release());
            ++now;
        }
        grew += now > records;
        records = now;
        checked += now;
        (void)closestar(&sf);
        releaseglobals();
    }
    // The kills came while it was writing: the project grew between them.
    EXPECT_GE(grew, kills / 2);
    // Each start removed the temporary folder the run killed before it left:
    // only the last one's is there.
    EXPECT_LE(temporaryleft().size(), 1u) << testing::PrintToString(temporaryleft());
    std::printf("player kills: %d, project grew between %d of them, records checked: %zu (%zu at the end)\n", kills,
                grew, checked, records);
}

// The statements run before the event loop's first pass, while the menus
// are still locked: the bar is not rebuilt for a menu they make and insert,
// and doMenu chooses from the bar as it was built (64: no such item) until
// they unlock the menus; then the item's own handler takes the message.
// Locked again, a switch to an empty menu set leaves the bar as it was, and
// its item belongs to no menu of the set (63). A submenu attached to the
// menu merged into the Help menu is left out, and the statement that
// attaches it says so in the result.
TEST_F(Player, ChoosesTheItemsOfAMenuItsStatementsInsert) {
    const char* makemenu = "on makemenu\r"
                           "  new menu \"Zed\"\r"
                           "  insert menu \"Zed\"\r"
                           "  insert item after menu \"Zed\"\r"
                           "  set the name of item 1 of menu \"Zed\" to \"Open\"\r"
                           "  set the script of item 1 of menu \"Zed\" to \"on itemSelect\" & return & \"put the short "
                           "name of the target\" & return & \"end itemSelect\"\r"
                           "end makemenu\r"
                           "on switchlocked\r"
                           "  set the lockMenus to true\r"
                           "  set the menuSet to 2\r"
                           "  doMenu \"open\"\r"
                           "end switchlocked\r"
                           "on attach parent\r"
                           "  new menu \"Sub\"\r"
                           "  insert menu \"Sub\" into item 1 of menu parent\r"
                           "  put \"[\" & the result & \"]\"\r"
                           "end attach\r";
    const struct {
        const char* statements;
        const char* output;  // what it printed, and how it ended
        const char* error;   // on standard error, none when empty
    } cases[] = {
        {"makemenu 'doMenu \"open\"' 'put \"after\"'", "exit 1\n", "Velscript Error Number 64"},
        {"'set the lockMenus to false' makemenu 'doMenu \"open\"' 'put \"after\"'", "Open\nafter\nexit 0\n", ""},
        {"makemenu 'set the lockMenus to false' 'doMenu \"open\"' 'put \"after\"'", "Open\nafter\nexit 0\n", ""},
        {"'set the lockMenus to false' makemenu switchlocked", "exit 1\n", "Velscript Error Number 63"},
        {"'set the lockMenus to false' makemenu 'doMenu \"Shut\"' 'put \"after\"'", "exit 1\n",
         "Velscript Error Number 64"},
        {"makemenu 'attach \"Zed\"'", "[]\nexit 0\n", ""},
        {"makemenu 'insert menu \"Zed\" as help' 'attach \"Zed\"'",
         "[Items of the Help menu can't have submenus.]\nexit 0\n", ""},
    };
    // Each run starts from the project as written: no menu made by the run before.
    auto fresh = [&] {
        fs::remove(dir / "Menus.vl45");
        project("Menus.vl45", makemenu);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        fresh();
        EXPECT_EQ(run("--headless --quit --messages Menus.vl45 " + std::string(c.statements)), c.output);
        if (*c.error) {
            fresh();
            const std::string errors = runerrors("--headless --quit Menus.vl45 " + std::string(c.statements));
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        }
    }
}

// A start removes the temporary folders that killed runs left (named after
// a process that is gone: its pid free, or taken by a process that started
// later) with all they hold, and nothing else: not the folder of a process
// that runs or of another pid namespace, not one of another mode, not a link
// or a file of such a name nor what a link inside points to, not other names.
TEST_F(Player, AStartRemovesOnlyTheTemporaryFoldersOfRunsThatAreGone) {
    veltemporary::Owner self;
    ASSERT_TRUE(veltemporary::self(&self));
    const pid_t child = ::fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // Started one tick after boot: whoever has its pid now started later.
    const veltemporary::Owner gone{self.space, static_cast<unsigned long long>(child), 1};
    veltemporary::Owner reused = self, elsewhere = gone;
    ++reused.started;
    ++elsewhere.space;
    const auto named = [](const veltemporary::Owner& o, const std::string& tail) {
        std::string name = veltemporary::pattern(o);
        return name.replace(name.size() - 6, 6, tail);
    };
    fs::create_directory(dir / "outside");
    write("outside/kept.txt", "kept");
    enum class kind { folder, sharedfolder, link, file };
    const struct {
        std::string name;
        kind what;
        bool removed;
    } cases[] = {
        {named(gone, "aaaaaa"), kind::folder, true},
        {named(reused, "bbbbbb"), kind::folder, true},
        {named(self, "cccccc"), kind::folder, false},
        {named(elsewhere, "dddddd"), kind::folder, false},
        {named(gone, "eeeeee"), kind::sharedfolder, false},
        {named(gone, "ffffff"), kind::link, false},
        {named(gone, "gggggg"), kind::file, false},
        {"velmora-hhhhhh", kind::folder, false},
        {"velmora-glue-iiiiii", kind::folder, false},
    };
    for (const auto& c : cases) {
        const fs::path p = temporary / c.name;
        switch (c.what) {
        case kind::folder:
        case kind::sharedfolder:
            fs::create_directories(p / "inner");
            std::ofstream(p / "inner" / "note.txt") << "left";
            fs::create_directory_symlink(dir / "outside", p / "inner" / "out");
            fs::permissions(p, c.what == kind::folder ? fs::perms::owner_all : fs::perms(0755));
            break;
        case kind::link: fs::create_directory_symlink(dir / "outside", p); break;
        case kind::file: std::ofstream(p) << "left"; break;
        }
    }
    EXPECT_EQ(run("--headless --quit"), "exit 0\n");
    std::vector<std::string> kept;
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(fs::symlink_status(temporary / c.name)), !c.removed) << c.name;
        if (!c.removed) kept.push_back(c.name);
    }
    // Its own went when it ended.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(temporaryleft(), kept);
    EXPECT_TRUE(fs::exists(dir / "outside" / "kept.txt"));
}

// Another user who can change the folder the player's temporary folder lies
// in (their own runtime folder, kept by a player run as root from their
// session) swaps the player's folder for one of theirs holding a link named
// "Card Clipboard": copying a card must not write through the link. The
// swap runs inside the player, between its statements; the other user is
// the unprivileged "nobody" (65534), so the test needs root.
TEST_F(Player, TheTemporaryFolderIsNeverAnotherUsersSwap) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const fs::path victim = dir / "victim";
    write("swap.sh", "for d in \"$1\"/velmora-*; do\n"
                     "  [ -d \"$d\" ] || continue\n"
                     "  mv \"$d\" \"$d.moved\" && mkdir \"$d\" && ln -s '" + victim.string() + "' \"$d/Card Clipboard\"\n"
                     "  chown -hR 65534 \"$d\"; chmod 700 \"$d\"\n"
                     "done\n");
    const struct {
        const char* name;
        uid_t baseowner;  // of the folder XDG_RUNTIME_DIR names
    } cases[] = {
        {"another user's runtime folder", 65534},
        {"the user's own runtime folder, the player's folder swapped all the same", 0},
    };
    for (const auto& c : cases) {
        const fs::path base = dir / "run";
        fs::remove_all(base);
        fs::create_directory(base);
        fs::permissions(base, fs::perms::owner_all);
        ASSERT_EQ(::chown(base.c_str(), c.baseowner, c.baseowner), 0);
        write("victim", "precious");
        fs::remove(dir / "P.vl45");
        project("P.vl45");
        EXPECT_EQ(run("--headless --quit --messages P.vl45 'put the number of cards' 'get shell(\"sh swap.sh " +
                          base.string() + "\")' 'copy card' 'paste card' 'put the number of cards'",
                      " 2>/dev/null", "XDG_RUNTIME_DIR='" + base.string() + "' VELMORA_EXTERNALS=allow "),
                  "1\n2\nexit 0\n")
            << c.name;
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious") << c.name;
        if (c.baseowner != 0) {
            // Not even made there: the folder goes where no other user can change it.
            for (const auto& e : fs::directory_iterator(base)) ADD_FAILURE() << c.name << ": " << e.path();
        }
    }
}

// Files dropped on a field from another program come as one drag of an item
// each, in the order given, however many: the field's "mouseDrop" handler
// finds every file's path and puts the list into the field.
TEST_F(Player, ManyFilesDroppedOnAFieldReachItWhole) {
    constexpr int files = 2000;
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    projectbuilder::window w;
    w.id = 100;
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    field.name = "Files";
    field.script = "on mouseDrop\r"
                   "  repeat with i = 1 to the number of lines of the dragFlavors\r"
                   "    put dragData(i, \"hfs \") & return after paths\r"
                   "  end repeat\r"
                   "  put paths into me\r"
                   "  put \"" + (dir / "dropped.txt").string() + "\" into f\r"
                   "  open file f\r  write me to file f\r  close file f\r"
                   "end mouseDrop\r";
    w.backs = {{200, "", "", {}}};
    w.cards = {{300, "", "", 0, {field}, {}}};
    p.windows = {w};
    ASSERT_EQ(projectbuilder::write(dir / "Drops.vl45", p), noErr);
    releaseglobals();
    // The window's content at 0,40 on the screen; the field over its first 400 by 300 pixels.
    fs::create_directory(dir / "in");
    std::string steps = "move 100 150\ndrop";
    std::vector<std::string> names;
    for (int i = 0; i < files; ++i) {
        names.push_back("file" + std::to_string(i));
        std::ofstream(dir / "in" / names.back()) << i;
        steps += " " + (dir / "in" / names.back()).string();
    }
    write("steps.txt", steps + "\n");
    EXPECT_EQ(run("--headless --quit --script steps.txt Drops.vl45 'set the rect of window 1 to 0,40,500,440' "
                  "'set the rect of card field 1 to 0,0,400,300' 'set the allowDragAndDrop to true' "
                  "'set the allowDrop of card field 1 to true' 'set the allowFavoriteFlavors to true' "
                  "'define \"favoriteHFSFlavors\" of card field 1' "
                  "'set the favoriteHFSFlavors of card field 1 to \"****\"'",
                  " 2>&1"),
              "exit 0\n");
    // One full path a line, in the order dropped.
    std::ifstream in(dir / "dropped.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line, '\r');) lines.push_back(line);
    ASSERT_EQ(lines.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_TRUE(lines[i].ends_with(":in:" + names[i])) << i << ": " << lines[i];
}

// "ab", a text link to x showing "go" and "cd", a 20 by 10 picture, "ef" and
// the picture again; "ab" and the link dragged to the end of the line, moved
// or (with the option key) copied. Every object character holds an object
// afterwards, the link with its target and text. The key step prints the
// count of object characters and the objects (kind, id, a link's target and
// text); the field's text starts at 4,44 on the screen.
TEST_F(Player, DraggedTextLinksAndPicturesStayObjects) {
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    project("Drag.vl45", projectbuilder::onecard({field}, "on menuKey\r"
                                                           "  put 0 into marks\r"
                                                           "  repeat with i = 1 to the number of chars of card field 1\r"
                                                           "    if charToNum(char i of card field 1) is 1 then add 1 to marks\r"
                                                           "  end repeat\r"
                                                           "  set the itemDelimiter to tab\r"
                                                           "  repeat with i = 1 to the number of lines of the objects of card field 1\r"
                                                           "    put line i of the objects of card field 1 into o\r"
                                                           "    put \",\" & item 1 of o && item 3 of o after marks\r"
                                                           "    if item 5 of o is not empty then put \" \" & item 5 of o & \"/\" & item 6 of o after marks\r"
                                                           "  end repeat\r"
                                                           "  put marks\r"
                                                           "end menuKey\r"));
    const std::string picture = "{\\pict\\pngblip 89504e470d0a1a0a0000000d49484452000000140000000a08020000003b37e9b10000001449444154789c636060f84f011ad53caa99000200a2b6c73989d0bfcc0000000049454e44ae426082}";
    const std::string setup =
        "'set the rect of window 1 to 0,40,500,440' 'set the rect of card field 1 to 0,0,400,300' "
        "'set the allowObjects of card field 1 to true' "
        "'set the rtfText of card field 1 to \"{\\rtf1\\mac ab{\\field{\\*\\fldinst HYPERLINK \" & quote & \"x\" & "
        "quote & \"}{\\fldrslt go}}cd" + picture + "ef" + picture + "}\"' "
        "'set the allowDragAndDrop to true' 'set the allowDrag of card field 1 to true' "
        "'set the allowDrop of card field 1 to true' 'select char 1 to 3 of card field 1'";
    const struct {
        const char* how;
        const char* keys;
        const char* printed;
    } rows[] = {
        {"moved", "", "3,PICT 101,PICT 102,HLnk 100 x/go"},
        {"copied", " option", "4,HLnk 100 x/go,PICT 101,PICT 102,HLnk 103 x/go"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.how);
        write("steps.txt", "down 6 52\nmove 20 52\nmove 300 52" + std::string(r.keys) + "\nwait 2\nup" + r.keys +
                               "\nwait 3\nkey j cmd\n");
        EXPECT_EQ(run("--headless --quit --messages --script steps.txt Drag.vl45 " + setup),
                  std::string(r.printed) + "\nexit 0\n");
    }
}

// dragData answers a script the data of the drag under way, or nothing:
// outside a drag, and for an item or a flavour the drag does not hold, the
// answer is empty. The card's "mouseDrop" handler reads a text dropped on it
// from another program (its window's content at 0,40 on the screen).
TEST_F(Player, DragDataIsEmptyWhereTheDragHoldsNone) {
    project("Drops.vl45", "on mouseDrop\r"
                          "  put dragData(1, TEXT) & \",\" & dragData(1, PICT) & \",\" & dragData(2, TEXT) & \",\" & "
                          "the dragFlavors\r"
                          "end mouseDrop\r");
    write("steps.txt", "move 100 150\nwait 2\ndroptext hello\nwait 5\n");
    EXPECT_EQ(run("--headless --quit --messages --script steps.txt Drops.vl45 'put \"[\" & dragData(1, TEXT) & \"]\"' "
                  "'set the rect of window 1 to 0,40,500,440' 'set the allowDragAndDrop to true' "
                  "'set the allowFavoriteFlavors to true' 'define \"favoriteFlavors\" of this card' "
                  "'set the favoriteFlavors of this card to \"TEXT\"'"),
              "[]\nhello,,,TEXT,utxt\nexit 0\n");
}

// A file dropped from another program names its type and creator to
// dragData's "type" form: a file whose type comes from its name alone has no
// creator, and the answer ends with the comma; one a script wrote with a
// creator names it. The field lies at 20,60 to 220,160 of the screen.
TEST_F(Player, DragDataNamesTheTypeAndCreatorOfADroppedFile) {
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    project("Drops.vl45", projectbuilder::onecard({field}, "on mouseDrop\r"
                                                           "  put dragData(1, \"hfs \", type) & \"|\" & "
                                                           "dragData(1, \"hfs \", \"TYPE\")\r"
                                                           "end mouseDrop\r"));
    write("notes.txt", "hello\n");
    const std::string setup = "'set the rect of this window to 0,40,500,440' 'set the allowDragAndDrop to true' "
                              "'set the rect of card field 1 to 20,20,220,120' "
                              "'set the allowDrop of card field 1 to true' ";
    const std::string written = "\"" + (dir / "written.txt").string() + "\"";
    const struct {
        const char* file;
        std::string statements;
        const char* printed;
    } cases[] = {
        {"notes.txt", "", "TEXT,|TEXT,\n"},
        {"written.txt",
         "'set the fileType to \"TEXTttxt\"' 'open file " + written + "' 'write \"x\" to file " + written +
             "' 'close file " + written + "'",
         "TEXT,ttxt|TEXT,ttxt\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write("steps.txt", std::string("wait 5\nmove 100 100\ndrop ") + (dir / c.file).string() + "\nwait 5\n");
        EXPECT_EQ(run("--headless --quit --messages --script steps.txt Drops.vl45 " + setup + c.statements),
                  std::string(c.printed) + "exit 0\n");
    }
}

// Another program cuts the project file short while the player has it open,
// between the opening and the statements that read what the cut took: a
// card whose record is gone is an error that says the project is damaged
// (never a card read as zeros, never a silent stop), and nothing the player
// does afterwards writes the file long again: it stays as cut, and a commit
// of what was written before the cut says the project is damaged. The
// project has 3,000 cards, the last card's record moved to the end of the
// file; the cut lies inside the file's last page, at the page boundary in
// front of that record, or past the record the player wrote last.
TEST_F(Player, AProjectCutShortUnderItIsDamagedAndStaysAsCut) {
    const fs::path whole = dir / "Whole.vl45";
    constexpr int cards = 3000;
    UInt32 lastcard = 0;  // where the last card's block starts in the file
    {
        prepareglobals(0, nullptr);
        projectbuilder::project p;
        projectbuilder::window w;
        w.id = 100;
        w.backs = {{200, "", "", {}}};
        for (int i = 1; i <= cards; ++i) w.cards.push_back({UInt32(1000 + i), "Card " + std::to_string(i), "", 0, {}, {}});
        p.windows = {w};
        ASSERT_EQ(projectbuilder::write(whole, p), noErr);
        // The last card's record moved past every other.
        UInt32 last = 0;
        ASSERT_NO_FATAL_FAILURE(movecardtoend(whole, cards, &last));
        SInt16 vref;
        SInt32 dirid;
        Str255 name;
        ASSERT_EQ(projectbuilder::locate(whole, &vref, &dirid, name), noErr);
        starfile check;
        ASSERT_EQ(openstar(vref, dirid, name, &check), noErr);
        UInt32 position = 0;
        ASSERT_EQ(idtoffset(&check, SInt32(last), &position), noErr);
        lastcard = check.head.baseoffset + position;
        EXPECT_EQ(check.head.baseoffset + check.head.filelength, lastcard + blocksizeof(&check, SInt32(last)));
        ASSERT_EQ(closestar(&check), noErr);
        releaseglobals();
    }
    const std::uint64_t page = std::uint64_t(::sysconf(_SC_PAGESIZE));
    // Where each cut goes, from the file's length when it is made.
    const auto insidelastpage = [&](std::uint64_t length) {
        return std::max<std::uint64_t>(lastcard + 13, (length - 1) / page * page + 1);
    };
    const auto pageboundary = [&](std::uint64_t) { return lastcard / page * page; };
    const std::string gate = (dir / "gate").string();
    const struct {
        const char* what;
        std::vector<std::string> before, after;  // statements before and after the cut
        std::function<std::uint64_t(std::uint64_t)> cut;
        const char* ending;
        const char* error;  // on standard error
    } cases[] = {
        {"a cut inside the last page", {}, {"go to card " + std::to_string(cards), "put \"went\""}, insidelastpage,
         "exit 1", "Velscript Error Number 101"},
        {"a cut at a page boundary", {}, {"go to card " + std::to_string(cards), "put \"went\""}, pageboundary,
         "exit 1", "Velscript Error Number 101"},
        {"a save after a cut", {"set the name of this card to \"Renamed\""}, {"save all", "put \"went\""},
         insidelastpage, "exit 1", "Velscript Error Number 101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "Cut.vl45";
        fs::remove(file);
        fs::remove(gate);
        fs::copy_file(whole, file);
        std::vector<std::string> arguments{"--headless", "--quit", "--messages", "Cut.vl45"};
        arguments.insert(arguments.end(), c.before.begin(), c.before.end());
        arguments.insert(arguments.end(), {"put \"open\"", "wait until exists(file of \"" + gate + "\")"});
        arguments.insert(arguments.end(), c.after.begin(), c.after.end());
        int out = -1;
        const pid_t pid = start(arguments, &out, {{"VELMORA_HOST", ""}}, dir / "errors.txt");
        ASSERT_GT(pid, 0);
        const bool open = waitforline(out, "open");
        EXPECT_TRUE(open);
        // Another program cuts the file, then lets the player go on.
        const std::uint64_t cut = c.cut(fs::file_size(file));
        ASSERT_LT(cut, fs::file_size(file));
        const std::vector<unsigned char> kept = testsupport::readfile(file);
        ASSERT_EQ(::truncate(file.c_str(), off_t(cut)), 0);
        std::ofstream(gate) << "go";
        EXPECT_EQ(ending(pid, 120), c.ending);
        std::string printed;
        char buffer[256];
        for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) printed.append(buffer, std::size_t(n));
        ::close(out);
        EXPECT_EQ(printed.find("went"), std::string::npos) << printed;
        std::ifstream in(dir / "errors.txt");
        const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        // Nothing was written over: the file is what the cut left.
        const std::vector<unsigned char> left = testsupport::readfile(file);
        EXPECT_EQ(left.size(), cut);
        EXPECT_TRUE(left.size() <= kept.size() && std::equal(left.begin(), left.end(), kept.begin()));
    }
}

// A change the player cannot write to its project file ends the run of the
// statements with that error, told on standard error, and the status of a
// failed run: never a stop in silence with the status of success. The
// process may make no file longer than the project is (prlimit --fsize,
// its signal at its default: the player is not ended by it), so a new
// record, or one that grows, cannot be written; the window stays on its card.
TEST_F(Player, AChangeThatCannotBeWrittenEndsTheStatementsWithItsError) {
    if (testsupport::runcommand("command -v prlimit").empty()) GTEST_SKIP() << "prlimit is not installed";
    {
        prepareglobals(0, nullptr);
        projectbuilder::project p;
        projectbuilder::window w;
        w.id = 100;
        w.backs = {{200, "", "", {}}};
        w.cards = {{300, "First", "", 0, {}, {}}, {301, "Second", "", 0, {}, {}}};
        p.windows = {w};
        ASSERT_EQ(projectbuilder::write(dir / "Whole.vl45", p), noErr);
        releaseglobals();
    }
    const struct {
        const char* what;
        const char* statements;
    } cases[] = {
        {"a new card", "'new card'"},
        {"a text typed on the card left", "'new field' 'put \"typed\" into card field 1' 'go next'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "Limited.vl45");
        fs::copy_file(dir / "Whole.vl45", dir / "Limited.vl45");
        const std::string limit = sizelimit(fs::file_size(dir / "Limited.vl45"));
        EXPECT_EQ(run(std::string("--headless --quit --messages Limited.vl45 ") + c.statements +
                          " 'put the short name of this card'",
                      " 2>errors.txt", limit),
                  "exit 1\n");
        std::ifstream in(dir / "errors.txt");
        const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(errors.find("Velscript Error Number 105"), std::string::npos) << errors;
    }
}

// Three cards, each with a card field of 310 characters, and a project
// script that makes a text of 512 characters and runs statements with it
// ("change"), or runs them and shows what came of it ("attempt": the error
// caught, then the card the window shows and the length of the third
// card's text as the player shows it).
void threecards(const fs::path& file) {
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    p.script = "on attempt what\r  try\r    change what\r  catch e\r    put \"error\" && e\r  end try\r"
               "  put the short name of this card && length(card field 1 of card \"Third\")\rend attempt\r"
               "on change what\r  put \"x\" into big\r  repeat 9 times\r    put big & big into big\r  end repeat\r"
               "  do what\rend change\r";
    projectbuilder::window w;
    w.id = 100;
    w.backs = {{200, "", "", {}}};
    int n = 0;
    for (const char* name : {"First", "Second", "Third"}) {
        projectbuilder::part field;
        field.cls = 2;
        field.id = 1;
        field.text = std::string(310, char('a' + n));
        w.cards.push_back({UInt32(300 + n), name, "", 0, {field}, {}});
        ++n;
    }
    p.windows = {w};
    ASSERT_EQ(projectbuilder::write(file, p), noErr);
    releaseglobals();
}

// A change to a card that cannot be written fails the statement that writes
// it, with the error the write met, whichever card it was made on: on a card
// other than the current one the change itself is written at once and fails
// (it was answered with success, the text shown on that card though the file
// never held it); on the current card, the statement that leaves the card.
// Nothing the player shows afterwards is more than its file holds, but the
// current card's change, which it writes once the disk takes it. The file
// may grow by nothing (prlimit --fsize, its signal at its default).
TEST_F(Player, AChangeToAnyCardThatCannotBeWrittenFailsTheStatementThatWritesIt) {
    if (testsupport::runcommand("command -v prlimit").empty()) GTEST_SKIP() << "prlimit is not installed";
    ASSERT_NO_FATAL_FAILURE(threecards(dir / "Whole.vl45"));
    const struct {
        const char* what;
        const char* statements;  // an expression of the statements run
        const char* shown;       // what attempt shows
    } cases[] = {
        {"another card", "\"put big into card field 1 of card 3\"", "error 105\nFirst 310\n"},
        {"the current card",
         "\"go to card 3\" & return & \"put big into card field 1\" & return & \"go to card 1\"",
         "error 105\nThird 512\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "Limited.vl45");
        fs::copy_file(dir / "Whole.vl45", dir / "Limited.vl45");
        const std::string limit = sizelimit(fs::file_size(dir / "Limited.vl45"));
        // Caught, then not: the run stops at the statement, says why and fails.
        EXPECT_EQ(run(std::string("--headless --quit --messages Limited.vl45 'attempt ") + c.statements + "' 'change " +
                          c.statements + "' 'put \"went on\"'",
                      " 2>errors.txt", limit),
                  std::string(c.shown) + "exit 1\n");
        std::ifstream in(dir / "errors.txt");
        const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(errors.find("Velscript Error Number 105"), std::string::npos) << errors;
        // Opened again, the third card holds its own text.
        EXPECT_EQ(run("--headless --quit --messages Limited.vl45 'put length(card field 1 of card 3) && char 1 of card field 1 of card 3'"),
                  "310 c\nexit 0\n");
    }
}

// The file may grow by one kilobyte (prlimit --fsize, its signal at its default):
// a changed card's block still fits, the commit (a log of the header and id
// table appended to the file) does not. A change to another card that
// cannot be committed fails the statement that made it; a change the quit
// cannot write or commit (the current card's, the window's) is told by a
// message naming the project, and the run fails. Opened again, the project
// holds none of the changes, and nothing half made.
TEST_F(Player, AChangeThatCannotBeCommittedFailsItsStatementAndTheQuitSaysSo) {
    if (testsupport::runcommand("command -v prlimit").empty()) GTEST_SKIP() << "prlimit is not installed";
    ASSERT_NO_FATAL_FAILURE(threecards(dir / "Whole.vl45"));
    // Opened once without a limit, so that what the player writes at a first
    // opening is written.
    ASSERT_EQ(run("--headless --quit Whole.vl45"), "exit 0\n");
    const std::string unsaved =
        "velmoraplayer: Changes to \"Limited.vl45\" can't be saved: A record of a project can't be read or written.";
    const struct {
        const char* what;
        const char* statements;
        const char* out;
        const char* error;  // what standard error tells
    } cases[] = {
        {"another card's text", "'put \"small\" into card field 1 of card 3'", "exit 1\n", "Velscript Error Number 105"},
        {"another card's name", "'set the name of card 3 to \"renamed\"'", "exit 1\n", "Velscript Error Number 105"},
        {"the current card", "'put \"small\" into card field 1'", "went on\nexit 1\n", unsaved.c_str()},
        {"the window", "'set the name of this window to \"Renamed\"'", "went on\nexit 1\n", unsaved.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "Limited.vl45");
        fs::copy_file(dir / "Whole.vl45", dir / "Limited.vl45");
        const std::string limit = sizelimit(fs::file_size(dir / "Limited.vl45") + 1024);
        EXPECT_EQ(run(std::string("--headless --quit --messages Limited.vl45 ") + c.statements + " 'put \"went on\"'",
                      " 2>errors.txt", limit),
                  c.out);
        std::ifstream in(dir / "errors.txt");
        const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        EXPECT_EQ(run("--headless --quit --messages Limited.vl45 'put length(card field 1) && length(card field 1 of "
                      "card 3)' 'put the short name of card 3 && the short name of this window'"),
                  "310 310\nThird \nexit 0\n");
    }
}

// A project is made read-only by another program while the player has it
// open (a shell command of the project, allowed to run), whoever runs it:
// root, who could still write it, as any other user. The change made to the
// current card before that is kept: the file the player holds open still
// takes it. A change made after it fails its statement with the locked
// file's error and is not shown afterwards either; the user is told once, by
// a message naming the project, and the run fails.
TEST_F(Player, AProjectMadeReadOnlyWhileOpenFailsWhatItCannotSaveAndSaysSo) {
    for (const std::string& as : lockedusers()) {
        SCOPED_TRACE(as.empty() ? "as the user running the tests" : "as another user");
        fs::remove(dir / "Locked.vl45");
        ASSERT_NO_FATAL_FAILURE(threecards(dir / "Locked.vl45"));
        ASSERT_EQ(run("--headless --quit Locked.vl45"), "exit 0\n");
        if (!as.empty()) {
            fs::permissions(dir.path(), fs::perms::all);
            fs::permissions(temporary.path(), fs::perms::all);
            ASSERT_EQ(::chown((dir / "Locked.vl45").c_str(), 65534, 65534), 0);
        }
        const std::string out = run(
            "--headless --quit --messages Locked.vl45 'put \"before\" into card field 1' "
            "'get shell(\"chmod 444 Locked.vl45\")' 'attempt \"put big into card field 1 of card 3\"' "
            "'attempt \"set the name of card 2 to \" & quote & \"Other\" & quote' 'put \"went on\"'",
            " 2>errors.txt", "VELMORA_EXTERNALS=allow " + as);
        if (!as.empty() && out == "exit 126\n") break;  // the player cannot run as another user here
        EXPECT_EQ(out, "error 108\nFirst 310\nerror 108\nFirst 310\nwent on\nexit 1\n");
        std::ifstream in(dir / "errors.txt");
        const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(errors, "velmoraplayer: Changes to \"Locked.vl45\" can't be saved: The disk or file is locked.\n");
        EXPECT_EQ(run("--headless --quit --messages Locked.vl45 'put card field 1 && length(card field 1 of card 3)' "
                      "'put the short name of card 2'"),
                  "before 310\nSecond\nexit 0\n");
    }
}

// A project nobody may write opens read-only, also for root, who could write
// it, as for another user; renaming one of its objects fails with the locked
// file's error, told once, by the statement's own error alone: nothing of
// where in the player the failure was seen. The file stays as it was.
TEST_F(Player, ARenameInAReadOnlyProjectIsToldOnceByItsError) {
    ASSERT_NO_FATAL_FAILURE(threecards(dir / "Whole.vl45"));
    const struct {
        const char* what;
        const char* statement;
    } cases[] = {
        {"the current card", "'set the name of this card to \"Zed\"'"},
        {"another card", "'set the name of card 2 to \"Renamed\"'"},
        {"the background", "'set the name of this background to \"Zed\"'"},
    };
    for (const std::string& as : lockedusers())
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (as.empty() ? "" : ", as another user"));
            ASSERT_NO_FATAL_FAILURE(readonlycopy(as));
            const std::string out =
                run(std::string("--headless --quit --messages ReadOnly.vl45 ") + c.statement + " 'put \"went on\"'",
                    " 2>errors.txt", as);
            if (!as.empty() && out == "exit 126\n") break;  // the player cannot run as another user here
            EXPECT_EQ(out, "exit 1\n");
            std::ifstream in(dir / "errors.txt");
            const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(errors, "velmoraplayer: Velscript Error Number 108: The disk or file is locked.\n");
            EXPECT_TRUE(testsupport::readfile(dir / "ReadOnly.vl45") == testsupport::readfile(dir / "Whole.vl45"))
                << "the file was written";
        }
}

// Three cards named First, Second and Third with a field each (its text the
// card's name), of the background Back in the window Main, and the menu
// Mine; the project's handlers attempt (a statement: "ok" or its error) and
// look (what a change may touch, on one line).
void namedcards(const fs::path& file) {
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    p.script = "on attempt what\r  try\r    do what\r    put \"ok\"\r  catch e\r    put \"error\" && e\r  end try\r"
               "end attempt\r"
               "on look\r  put the number of cards & \",\" & the short name of card 2 & \",\" & the short name of "
               "this card & \",\" & the short name of this background & \",\" & the short name of this window & "
               "\",\" & the short name of menu 1 & \",\" & the script of card 2 & \",\" & the loc of card field 1 "
               "of card 2 & \",\" & card field 1 of card 2 & \",\" & the short id of this card & \",\" & the "
               "short id of this background & \",\" & the number of lines of the menus\rend look\r";
    projectbuilder::window w;
    w.id = 100;
    w.name = "Main";
    w.backs = {{200, "Back", "", {}}};
    for (const char* name : {"First", "Second", "Third"}) {
        projectbuilder::part field;
        field.cls = 2;
        field.id = 1;
        field.text = name;
        w.cards.push_back({UInt32(300 + w.cards.size()), name, "", 0, {field}, {}});
    }
    p.windows = {w};
    p.menus = {{100, "Mine", "", {}}};
    ASSERT_EQ(projectbuilder::write(file, p), noErr);
    releaseglobals();
}

// In a project nobody may write (opened read-only, also for root, who could
// write it, as for another user), a change whose write the project refuses
// (the directory entry of a renamed card, background, window or menu, or of
// a renumbered card or background; a deleted menu) fails its statement with
// the locked file's error and is not kept: the object answers its old name
// and number at once, and after the window has left its card, and the
// deleted menu stays in the menu bar.
// Other changes live in memory only, until the window leaves the card; what
// a locked project does not take (a new card, a sort, a deletion) is not
// made. The file stays as it was.
TEST_F(Player, ARefusedChangeToAReadOnlyProjectIsNotKept) {
    ASSERT_NO_FATAL_FAILURE(namedcards(dir / "Whole.vl45"));
    const std::string before = "3,Second,First,Back,Main,Mine,,40,10,Second,300,200,1\n";
    const struct {
        const char* what;
        const char* statement;  // the expression of the statement
        const char* answer;     // what attempt and look show at once
    } cases[] = {
        {"another card's name", "\"set the name of card 2 to NameA\"", "error 108\n"},
        {"the current card's name", "\"set the name of this card to NameA\"", "error 108\n"},
        {"the background's name", "\"set the name of this background to NameA\"", "error 108\n"},
        {"the window's name", "\"set the name of this window to NameA\"", "error 108\n"},
        {"a menu's name", "\"set the name of menu 1 to NameA\"", "error 108\n"},
        {"the current card's number", "\"set the id of this card to 5000\"", "error 108\n"},
        {"the background's number", "\"set the id of this background to 5000\"", "error 108\n"},
        {"a menu of the menu bar deleted", "\"delete menu 1\"", "error 108\n"},
        {"another card's script", "\"set the script of card 2 to 1\"",
         "ok\n3,Second,First,Back,Main,Mine,1,40,10,Second,300,200,1\n"},
        {"a part's place", "\"set the loc of card field 1 of card 2 to 5,5\"",
         "ok\n3,Second,First,Back,Main,Mine,,5,5,Second,300,200,1\n"},
        {"another card's text", "\"put 1 into card field 1 of card 2\"",
         "ok\n3,Second,First,Back,Main,Mine,,40,10,1,300,200,1\n"},
        {"the card order", "\"sort descending by the short name of this card\"", "ok\n"},
        {"a new card", "\"new card\"", "ok\n"},
        {"a deleted card", "\"delete card\"", "ok\n"},
    };
    for (const std::string& as : lockedusers())
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (as.empty() ? "" : ", as another user"));
            ASSERT_NO_FATAL_FAILURE(readonlycopy(as));
            const std::string out = run(std::string("--headless --quit --messages ReadOnly.vl45 'insert menu 1' 'attempt ") +
                                            c.statement + "' look 'go to card 2' 'go to card 1' look",
                                        " 2>/dev/null", as);
            if (!as.empty() && out == "exit 126\n") break;  // the player cannot run as another user here
            const std::string answer = c.answer;
            EXPECT_EQ(out, answer + (answer.find('\n') + 1 == answer.size() ? before : "") + before + "exit 0\n");
            EXPECT_TRUE(testsupport::readfile(dir / "ReadOnly.vl45") == testsupport::readfile(dir / "Whole.vl45"))
                << "the file was written";
        }
}

// A project made read-only by another program while the player has it open
// (a shell command of the project, allowed to run), whoever runs it: a
// rename made after that fails its statement with the locked file's error,
// and nothing of it is written, neither the object's record nor its
// directory entry. In a later run the object is found by its old name, and
// the file is as it was.
TEST_F(Player, ARenameRefusedByAProjectLockedWhileOpenIsNotWrittenInPart) {
    ASSERT_NO_FATAL_FAILURE(namedcards(dir / "Whole.vl45"));
    ASSERT_EQ(run("--headless --quit Whole.vl45"), "exit 0\n");
    const char* const objects[] = {"card 2", "this card", "this background", "this window", "menu 1"};
    const std::string found = "put the number of card \"Second\" & \",\" & the number of card \"First\" & \",\" & "
                              "the short name of background \"Back\" & \",\" & the short name of window \"Main\" & "
                              "\",\" & the short name of menu \"Mine\"";
    for (const std::string& as : lockedusers())
        for (const char* object : objects) {
            SCOPED_TRACE(std::string(object) + (as.empty() ? "" : ", as another user"));
            fs::remove(dir / "Locked.vl45");
            fs::copy_file(dir / "Whole.vl45", dir / "Locked.vl45");
            if (!as.empty()) {
                fs::permissions(dir.path(), fs::perms::all);
                fs::permissions(temporary.path(), fs::perms::all);
                ASSERT_EQ(::chown((dir / "Locked.vl45").c_str(), 65534, 65534), 0);
            }
            const std::string out =
                run(std::string("--headless --quit --messages Locked.vl45 'get shell(\"chmod 444 Locked.vl45\")' 'attempt \"set the name of ") +
                        object + " to NameA\"' look",
                    " 2>/dev/null", "VELMORA_EXTERNALS=allow " + as);
            if (!as.empty() && out == "exit 126\n") break;  // the player cannot run as another user here
            EXPECT_EQ(out, "error 108\n3,Second,First,Back,Main,Mine,,40,10,Second,300,200,0\nexit 1\n");
            EXPECT_TRUE(testsupport::readfile(dir / "Locked.vl45") == testsupport::readfile(dir / "Whole.vl45"))
                << "the file was written";
            fs::permissions(dir / "Locked.vl45", fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(run("--headless --quit --messages Locked.vl45 '" + found + "'"),
                      "2,1,Back,Main,Mine\nexit 0\n");
        }
}

// Another program replaces the project file while the player has it open
// (as a save that writes a new file and renames it over the old one does).
// The player sees that its path leads to another file now: a change made
// after that fails its statement with 70 (the statement that made it, or the
// one that was to write it), is not kept, and goes neither to the file it
// holds open, which no one opens again, nor over the new one; the user is
// told once, by a message naming the project, and the run fails.
TEST_F(Player, AProjectReplacedWhileOpenTakesNoChangeAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(threecards(dir / "Whole.vl45"));
    ASSERT_EQ(run("--headless --quit Whole.vl45"), "exit 0\n");
    const std::string gate = (dir / "gate").string();
    const std::string told = "velmoraplayer: Changes to \"Replaced.vl45\" can't be saved: Can't find or open this project.\n";
    const struct {
        const char* what;
        std::vector<std::string> after;  // statements once the file is replaced
        const char* out;
        const char* ending;
    } cases[] = {
        {"another card", {"attempt \"put big into card field 1 of card 3\"", "put \"went on\""},
         "error 70\nFirst 310\nwent on\n", "exit 1"},
        {"the current card, left", {"put \"typed\" into card field 1", "go to card 2", "put \"went on\""}, "", "exit 1"},
        {"the current card, left to the quit", {"put \"typed\" into card field 1", "put \"went on\""}, "went on\n",
         "exit 1"},
        {"nothing changed", {"put length(card field 1 of card 3)"}, "310\n", "exit 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"Replaced.vl45", "Other.vl45", "gate"}) fs::remove(dir / name);
        fs::copy_file(dir / "Whole.vl45", dir / "Replaced.vl45");
        fs::copy_file(dir / "Whole.vl45", dir / "Other.vl45");
        std::vector<std::string> arguments{"--headless", "--quit", "--messages", "Replaced.vl45", "put \"open\"",
                                           "wait until exists(file of \"" + gate + "\")"};
        arguments.insert(arguments.end(), c.after.begin(), c.after.end());
        int out = -1;
        const pid_t pid = start(arguments, &out, {{"VELMORA_HOST", ""}}, dir / "errors.txt");
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(waitforline(out, "open"));
        fs::rename(dir / "Other.vl45", dir / "Replaced.vl45");
        const std::vector<unsigned char> replacement = testsupport::readfile(dir / "Replaced.vl45");
        std::ofstream(gate) << "go";
        EXPECT_EQ(ending(pid, 120), c.ending);
        std::string printed;
        char buffer[256];
        for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) printed.append(buffer, std::size_t(n));
        ::close(out);
        EXPECT_EQ(printed, c.out);
        std::ifstream in(dir / "errors.txt");
        const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (std::string(c.ending) == "exit 0") {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(errors.find(told), 0u) << errors;
            EXPECT_EQ(errors.find(told, 1), std::string::npos) << errors;
        }
        // The file the other program put there is as it put it.
        EXPECT_TRUE(testsupport::readfile(dir / "Replaced.vl45") == replacement);
    }
}

// On a disk that is nearly full (a file system of its own, 16 KB left), a
// change that would leave less room than its records and a margin is not
// written: the player tells once, in a message naming the project, and the
// statement that made the change fails with 107, as a write that failed
// would: on another card the statement itself, on the current card (changed
// by a statement that has ended) the statement that leaves it. Headless, no
// one sees the message: it is written to standard error, and the run ends
// with the status of a failure. Opened again, the project holds neither change.
TEST_F(Player, AFullDiskIsToldByTheProjectsNameAndFailsTheChangesItDrops) {
    const std::string mounts = ownmounts();
    if (mounts.empty()) GTEST_SKIP() << "no file system of its own can be mounted here";
    ASSERT_NO_FATAL_FAILURE(threecards(dir / "Full.vl45"));
    // Opened once with room, so that what the player writes at a first
    // opening is written.
    ASSERT_EQ(run("--headless --quit Full.vl45"), "exit 0\n");
    const std::string full =
        "velmoraplayer: The disk that holds \"Full.vl45\" is full. Changes to it can't be saved until there is more room.\n";
    const struct {
        const char* what;
        const char* statements;
        const char* out;
    } cases[] = {
        {"another card", "'attempt \"put big into card field 1 of card 3\"'", "error 107\nFirst 310\nwent on\nexit 1\n"},
        {"another card, not caught", "'change \"put big into card field 1 of card 3\"'", "exit 1\n"},
        {"the current card", "'put \"typed\" into card field 1' 'go to card 2'", "exit 1\n"},
        {"nothing changed", "'put length(card field 1 of card 3)'", "310\nwent on\nexit 0\n"},
    };
    fs::create_directory(dir / "full");
    const std::string runplayer = "ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" + player().string() +
                                  "' --headless --quit --messages full/Full.vl45 ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("run.sh", "mount -t tmpfs -o size=1m tmpfs full || { echo unmounted; exit; }\n"
                        "cp Full.vl45 full/\n"
                        "head -c $(( $(df -B1 --output=avail full | tail -1) - 16384 )) /dev/zero > full/filler\n" +
                        runplayer + c.statements + " 'put \"went on\"' 2>errors.txt\n"
                        "echo \"exit $?\"\n"
                        "rm full/filler\n" +
                        runplayer + "'put length(card field 1) && length(card field 1 of card 3)' 2>&1\n");
        const std::string out = testsupport::runcommand("cd '" + dir.path().string() + "' && " + mounts + "sh run.sh");
        if (out.find("unmounted") != std::string::npos) GTEST_SKIP() << "no file system could be mounted: " << out;
        EXPECT_EQ(out, std::string(c.out) + "310 310\n");
        std::ifstream in(dir / "errors.txt");
        const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (std::string(c.what) == "nothing changed") {
            EXPECT_EQ(errors, "");
            continue;
        }
        // Told once; a statement not caught says why it failed.
        EXPECT_EQ(errors.find(full), 0u) << errors;
        EXPECT_EQ(errors.find(full, 1), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Velscript Error Number 107") != std::string::npos, std::string(c.out) == "exit 1\n")
            << errors;
    }
}

// On a file system of its own, with room for the project and 64 KB more: a
// compaction needs room for a second copy of the project, which the disk
// does not have. The run ends with error 107, and the project file is as it
// was, with no copy left beside it.
TEST_F(Player, ACompactionOnAFullDiskEndsTheStatementsWithItsError) {
    const std::string mounts = ownmounts();
    if (mounts.empty()) GTEST_SKIP() << "no file system of its own can be mounted here";
    constexpr int cards = 400;
    {
        // Cards with scripts enough to make the project large, and free space
        // in it: the first card's record moved to the end.
        prepareglobals(0, nullptr);
        projectbuilder::project p;
        projectbuilder::window w;
        w.id = 100;
        w.backs = {{200, "", "", {}}};
        const std::string script = "on mouseUp\r  put \"" + std::string(400, 'x') + "\"\rend mouseUp\r";
        for (int i = 1; i <= cards; ++i) w.cards.push_back({UInt32(1000 + i), "Card " + std::to_string(i), script, 0, {}, {}});
        p.windows = {w};
        ASSERT_EQ(projectbuilder::write(dir / "Big.vl45", p), noErr);
        ASSERT_NO_FATAL_FAILURE(movecardtoend(dir / "Big.vl45", 1, nullptr));
        releaseglobals();
    }
    const std::uintmax_t size = fs::file_size(dir / "Big.vl45");
    ASSERT_GT(size, 128u * 1024);
    // Room for the project and 64 KB more: small writes go, a copy does not.
    const std::uintmax_t room = (size + 4095) / 4096 * 4096 + 64 * 1024;
    fs::create_directory(dir / "full");
    write("run.sh", "mount -t tmpfs -o size=" + std::to_string(room) + " tmpfs full || { echo unmounted; exit; }\n"
                    "cp Big.vl45 full/\n"
                    "ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" + player().string() +
                    "' --headless --quit --messages full/Big.vl45 compact 'put \"went on\"' 2>errors.txt\n"
                    "echo \"exit $?\"\n"
                    "cp full/Big.vl45 After.vl45\n"
                    "ls -a full\n");
    const std::string out =
        testsupport::runcommand("cd '" + dir.path().string() + "' && " + mounts + "sh run.sh");
    if (out.find("unmounted") != std::string::npos) GTEST_SKIP() << "no file system could be mounted: " << out;
    EXPECT_EQ(out, "exit 1\n.\n..\nBig.vl45\n");
    std::ifstream in(dir / "errors.txt");
    const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(errors.find("Velscript Error Number 107"), std::string::npos) << errors;
    EXPECT_TRUE(testsupport::readfile(dir / "After.vl45") == testsupport::readfile(dir / "Big.vl45"));
}

TEST_F(Player, QuitsOnAScriptedQuit) {
    write("input.txt", "wait 10\nkey a\nwait 5\nquit\n");
    EXPECT_EQ(run("--headless --script input.txt --screenshot shot.png"), "exit 0\n");
    EXPECT_TRUE(fs::file_size(dir / "shot.png") > 0);
}

// The last screenshot (--screenshot) shows the screen as the player began
// to quit, its windows still up: what a screenshot step showed just before,
// whichever way the quit came (the quit step of --quit, a handler's quit
// command, a handler closing the last window).
TEST_F(Player, TheLastScreenshotShowsTheWindowsBeforeTheyClose) {
    project("Shot.vl45", "on keyStroke k\r  if k is \"q\" then quit\r  if k is \"c\" then close this window\r"
                         "end keyStroke\r");
    const struct {
        const char* steps;
        const char* options;
    } cases[] = {
        {"wait 20\nscreenshot before.png\n", "--quit"},
        {"wait 20\nscreenshot before.png\nkey q\n", ""},
        {"wait 20\nscreenshot before.png\nkey c\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        write("steps.txt", c.steps);
        EXPECT_EQ(run(std::string("--headless --script steps.txt --screenshot last.png ") + c.options + " Shot.vl45"),
                  "exit 0\n");
        const images::PixelBuffer before = image("before.png"), last = image("last.png");
        ASSERT_EQ(last.width, before.width);
        ASSERT_EQ(last.height, before.height);
        // The card window is up in the step's screenshot: it covers more
        // than the menu bar does of the desktop (the colour of its corner).
        const UInt32 desktop = before.at(before.width - 1, before.height - 1);
        EXPECT_GT(std::count_if(before.pixels.begin(), before.pixels.end(), [&](UInt32 p) { return p != desktop; }),
                  100000);
        SInt32 differ = 0;
        for (std::size_t i = 0; i < last.pixels.size(); ++i) differ += last.pixels[i] != before.pixels[i];
        EXPECT_EQ(differ, 0);
        fs::remove(dir / "before.png");
        fs::remove(dir / "last.png");
    }
}

// A drag that has no image (several selected parts, or a part larger than
// the translucentDragLimit) shows its outline following the pointer: a
// one-pixel frame of the dragged parts in dots of black and white, moved by
// as much as the pointer moved, gone once the drag ends.
TEST_F(Player, ADragWithoutAnImageShowsItsOutlineFollowingThePointer) {
    projectbuilder::part one, two;
    one.id = 1;
    two.id = 2;
    const struct {
        const char* script;
        const char* statements;
    } cases[] = {
        {"on mouseDown\r  pick selected\rend mouseDown\r",
         "'set the selected of card button 1 to true' 'set the selected of card button 2 to true'"},
        {"on mouseDown\r  pick card button 1\rend mouseDown\r", "'set the translucentDragLimit to 10'"},
    };
    // The card window's content covers 0,40 to 500,440 of the screen; button
    // 1 lies at 20,60 to 120,90 there, and is dragged by 100,200.
    write("steps.txt", "wait 5\ndown 70 62\nmove 80 80\nmove 120 160\nmove 170 262\nwait 2\n"
                       "screenshot during.png\nup\nwait 5\nscreenshot after.png\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove(dir / "Drag.vl45");
        project("Drag.vl45", projectbuilder::onecard({one, two}, c.script));
        EXPECT_EQ(run(std::string("--headless --quit --messages --script steps.txt Drag.vl45 ") +
                      "'set the rect of this window to 0,40,500,440' 'set the allowDragAndDrop to true' "
                      "'set the rect of card button 1 to 20,20,120,50' 'set the rect of card button 2 to 140,20,240,50' "
                      "'set the allowDrag of card button 1 to true' 'set the allowDrag of card button 2 to true' " +
                      c.statements),
                  "exit 0\n");
        images::PixelBuffer during, after;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "during.png"), during), noErr);
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "after.png"), after), noErr);
        const UInt32 card = after.at(150, 280) & 0xFFFFFF;
        const auto dotted = [&](int h, int v) {
            return (during.at(h, v) & 0xFFFFFF) == (((h + v) & 1) ? 0u : 0xFFFFFFu) &&
                   (after.at(h, v) & 0xFFFFFF) == card;
        };
        // The frame of button 1 where it has moved to, 120,260 to 220,290,
        // its rounded corners left out.
        int frame = 0;
        for (int h = 125; h < 215; ++h) frame += dotted(h, 260) + dotted(h, 289);
        for (int v = 265; v < 285; ++v) frame += dotted(120, v) + dotted(219, v);
        EXPECT_EQ(frame, 2 * 90 + 2 * 20);
        // Inside it the card shows.
        EXPECT_EQ(during.at(150, 280) & 0xFFFFFF, card);
        fs::remove(dir / "during.png");
        fs::remove(dir / "after.png");
    }
}

// A script error of a "mouseDrop" handler, in a drop from another program,
// refuses the drop and is reported once (one alert, one line on standard
// error); an image file dropped into a field is refused without a report.
TEST_F(Player, AScriptErrorInADropFromAnotherProgramIsReportedOnce) {
    projectbuilder::part field, graphic;
    field.cls = 2;
    field.id = 1;
    graphic.cls = 0;
    graphic.id = 2;
    project("Drops.vl45", projectbuilder::onecard({field, graphic},
                                                   "on mouseDrop\r  put \"dropped\"\r  xyzzyUnknown\rend mouseDrop\r"));
    write("t.txt", "hello\r\n");
    images::PixelBuffer blue;
    blue.width = 20;
    blue.height = 10;
    blue.pixels.assign(200, 0xFF0000FF);
    std::vector<UInt8> png;
    ASSERT_EQ(images::writepng(images::PixelView(blue.pixels.data(), blue.width, blue.height), png), noErr);
    write("ok.png", std::string(png.begin(), png.end()));
    // The card window's content covers 0,40 to 500,440 of the screen: the
    // field lies at 20,60 to 220,160 there, the graphic at 20,240 to 120,300.
    const std::string setup = "'set the rect of this window to 0,40,500,440' 'set the allowDragAndDrop to true' "
                              "'set the rect of card field 1 to 20,20,220,120' 'set the allowDrop of card field 1 to true' "
                              "'set the rect of card graphic 1 to 20,200,120,260' 'set the allowDrop of card graphic 1 to true' ";
    const struct {
        const char* what;
        const char* file;
        const char* at;
        const char* statements;
        int reports;
    } cases[] = {
        {"text into a field", "t.txt", "100 100", "", 1},
        {"a picture onto a graphic", "ok.png", "70 270", "", 1},
        {"text in the pointer tool", "t.txt", "300 300", "'choose pointer tool'", 1},
        {"an image file into a field", "ok.png", "100 100", "'set the allowObjects of card field 1 to true'", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("steps.txt", std::string("wait 5\nmove ") + c.at + "\ndrop " + (dir / c.file).string() + "\nwait 5\n");
        const std::string errors =
            run("--headless --quit --messages --script steps.txt Drops.vl45 " + setup + c.statements, " 2>&1");
        EXPECT_EQ(errors.rfind("dropped"), errors.find("dropped")) << errors;
        ASSERT_NE(errors.find("dropped"), std::string::npos) << errors;
        int reports = 0;
        for (std::size_t at = errors.find("Error Number 1:"); at != std::string::npos;
             at = errors.find("Error Number 1:", at + 1))
            ++reports;
        EXPECT_EQ(reports, c.reports) << errors;
        EXPECT_EQ(errors.substr(errors.rfind("exit")), "exit 0\n") << errors;
    }
}

// The control key held over a drop of a file asks for the file as it is:
// a web page or a rich-text file dropped on a field comes in as its source
// text, where without the key it is read as styled text. The field lies at
// 20,60 to 220,160 of the screen.
TEST_F(Player, TheControlKeyDropsFilesAsTheirSourceText) {
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    project("Drops.vl45", projectbuilder::onecard({field}, "on quitVelmora\r  put card field 1\rend quitVelmora\r"));
    write("page.html", "<html><body><p>Hi <b>there</b></p></body></html>");
    write("note.rtf", "{\\rtf1\\ansi plain {\\b bold}}");
    const std::string setup = "'set the rect of this window to 0,40,500,440' 'set the allowDragAndDrop to true' "
                              "'set the rect of card field 1 to 20,20,220,120' "
                              "'set the allowDrop of card field 1 to true'";
    const struct {
        const char* file;
        const char* keys;
        const char* printed;
    } rows[] = {
        {"page.html", "", "Hi there\n"},
        {"page.html", " control", "<html><body><p>Hi <b>there</b></p></body></html>\n"},
        {"note.rtf", "", "plain bold\n"},
        {"note.rtf", " control", "{\\rtf1\\ansi plain {\\b bold}}\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file + std::string(r.keys));
        write("steps.txt", std::string("wait 5\nmove 100 100") + r.keys + "\ndrop " + (dir / r.file).string() + r.keys +
                               "\nwait 5\n");
        fs::copy_file(dir / "Drops.vl45", dir / "Run.vl45", fs::copy_options::overwrite_existing);
        EXPECT_EQ(run("--headless --quit --messages --script steps.txt Run.vl45 " + setup),
                  std::string(r.printed) + "exit 0\n");
    }
}

// The links of rich text dropped on a field become the field's links, as
// they do when the same text is set as its rtfText: a hyperlink around an
// attachment of an RTFD package one image link (the image drawn, no text
// link), a hyperlink with a text result its text, blue and underlined. Both
// go out again in the rtfText.
TEST_F(Player, LinksOfDroppedRichTextBecomeTheFieldsLinks) {
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    project("Links.vl45",
            projectbuilder::onecard(
                {field}, "on quitVelmora\r  repeat with i = 1 to the length of card field 1\r"
                         "    put charToNum(char i of card field 1) & \" \" after o\r  end repeat\r"
                         "  put the rtfText of card field 1 into r\r"
                         "  put the objects of card field 1 into b\r  set the itemDelimiter to tab\r"
                         "  repeat with i = 1 to the number of lines of b\r"
                         "    put item 3 of line i of b & \" \" after ids\r  end repeat\r"
                         "  put o & \"| image link \" & (r contains \"example.org/x\") & "
                         "\", text link \" & (r contains \"example.org/t\") & \" | ids \" & ids\r"
                         "end quitVelmora\r"));
    images::PixelBuffer red;
    red.width = 20;
    red.height = 10;
    red.pixels.assign(200, 0xFFFF0000);
    std::vector<UInt8> png;
    ASSERT_EQ(images::writepng(images::PixelView(red.pixels.data(), red.width, red.height), png), noErr);
    const std::string imagelink = "{\\field{\\*\\fldinst{HYPERLINK \"http://example.org/x\"}}"
                                  "{\\fldrslt{{{\\NeXTGraphic lnk.png \\width600 \\height400}\xAC}}}}";
    const std::string textlink = "{\\field{\\*\\fldinst{HYPERLINK \"http://example.org/t\"}}{\\fldrslt link text}}";
    auto rtf = [](const std::string& body) {
        return "{\\rtf1\\mac\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 " + body + "}";
    };
    fs::create_directory(dir / "links.rtfd");
    write("links.rtfd/TXT.rtf", rtf("L" + imagelink + "Z" + textlink + "E"));
    write("links.rtfd/lnk.png", std::string(png.begin(), png.end()));
    write("link.rtf", rtf("L" + textlink + "E"));
    // The card window's content covers 0,40 to 500,440 of the screen: the
    // field lies at 20,60 to 420,360 there.
    const std::string setup = "'set the rect of this window to 0,40,500,440' 'set the allowDragAndDrop to true' "
                              "'set the rect of card field 1 to 20,20,420,320' "
                              "'set the allowDrop of card field 1 to true' 'set the allowObjects of card field 1 to true'";
    const Rect area{60, 20, 360, 420};
    const struct {
        const char* file;
        int drops;
        const char* printed;
        int images;
    } cases[] = {
        {"links.rtfd", 1, "76 1 90 1 69 | image link true, text link true | ids 100 101 \n", 1},
        {"link.rtf", 1, "76 1 69 | image link false, text link true | ids 100 \n", 0},
        // the objects of a second drop take ids of their own
        {"links.rtfd", 2, "76 1 90 1 69 32 76 1 90 1 69 | image link true, text link true | ids 100 101 102 103 \n",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + std::string(" x") + std::to_string(c.drops));
        std::string steps = "wait 5\n";
        for (int i = 0; i < c.drops; ++i) steps += "move 400 340\ndrop " + (dir / c.file).string() + "\nwait 5\n";
        write("steps.txt", steps + "screenshot after.png\n");
        fs::copy_file(dir / "Links.vl45", dir / "Run.vl45", fs::copy_options::overwrite_existing);
        EXPECT_EQ(run("--headless --quit --messages --script steps.txt Run.vl45 " + setup),
                  std::string(c.printed) + "exit 0\n");
        const images::PixelBuffer after = image("after.png");
        int reds = 0, blues = 0;
        for (int v = area.top; v < area.bottom; ++v)
            for (int h = area.left; h < area.right; ++h) {
                reds += (after.at(h, v) & 0xFFFFFF) == 0xFF0000;
                blues += (after.at(h, v) & 0xFFFFFF) == 0x0000FF;
            }
        EXPECT_EQ(reds, 200 * c.images);
        EXPECT_GT(blues, 0) << "no link text drawn";
    }
}

// Text that comes into a field from outside the player keeps what the
// player's fonts hold: dropped text takes the field's style where it goes in
// (only characters Mac Roman lacks come in another font, Symbol for Greek),
// and typed text is Mac Roman, a character Mac Roman lacks one "?".
TEST_F(Player, TextFromOutsideTakesTheFieldsStyle) {
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    field.text = "xy";
    project("Text.vl45",
            projectbuilder::onecard(
                {field}, "on quitVelmora\r  repeat with i = 1 to the length of card field 1\r"
                         "    put charToNum(char i of card field 1) & \":\" & the textFont of char i of card field 1 "
                         "& \":\" & the textSize of char i of card field 1 & \" \" after o\r  end repeat\r"
                         "  put o\rend quitVelmora\r"));
    // The field lies at 20,60 to 220,160 of the screen; the point is right
    // of its first line's text.
    const std::string setup = "'set the rect of this window to 0,40,500,440' 'set the allowDragAndDrop to true' "
                              "'set the rect of card field 1 to 20,20,220,120' "
                              "'set the allowDrop of card field 1 to true' "
                              "'set the textFont of card field 1 to Times' 'set the textSize of card field 1 to 18'";
    const struct {
        const char* steps;
        const char* printed;
    } cases[] = {
        // a dropped word after another is set off by a space
        {"move 200 68\ndroptext ab", "120:Times:18 121:Times:18 32:Times:18 97:Times:18 98:Times:18 "},
        {"move 200 68\ndroptext a\xCE\xB1\xC3\xA9",
         "120:Times:18 121:Times:18 32:Times:18 97:Times:18 97:Symbol:18 142:Times:18 "},
        {"click 200 68\ntype a\xCE\xB1\xC3\xA9\xE2\x88\x91",
         "120:Times:18 121:Times:18 97:Times:18 63:Times:18 142:Times:18 183:Times:18 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        write("steps.txt", std::string("wait 5\n") + c.steps + "\nwait 5\n");
        fs::copy_file(dir / "Text.vl45", dir / "Run.vl45", fs::copy_options::overwrite_existing);
        EXPECT_EQ(run("--headless --quit --messages --script steps.txt Run.vl45 " + setup),
                  std::string(c.printed) + "\nexit 0\n");
    }
}

// A metal window draws its own grow box: grey lines on the metal background
// in the corner, with no white left under them and no standard grow box
// over them, also once "resizable" is set again.
TEST_F(Player, AMetalWindowDrawsItsOwnGrowBox) {
    project("Metal.vl45", "");
    const std::vector<std::string> cases[] = {
        {"set the style of this window to metal"},
        {"set the style of this window to metal", "set the resizable of this window to false",
         "set the resizable of this window to true"},
    };
    for (const auto& statements : cases) {
        SCOPED_TRACE(statements.back());
        std::string arguments = "--headless --quit --messages --screenshot shot.png Metal.vl45";
        for (const std::string& s : statements) arguments += " '" + s + "'";
        const std::string out = run(arguments + " 'put the rect of this window'");
        int left = 0, top = 0, right = 0, bottom = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "%d,%d,%d,%d", &left, &top, &right, &bottom), 4) << out;
        images::PixelBuffer shot;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), shot), noErr);
        const UInt32 metal = shot.at(right - 40, bottom - 40) & 0xFFFFFF;
        const auto grey = [](int level) { return UInt32(level << 16 | level << 8 | level); };
        constexpr int levels[15] = {49, 236, 210, 174, 48, 236, 210, 165, 48, 236, 211, 174, 49, 236, 213};
        for (int i = 0, k = 7; i < 15; ++i, k = (14 - i) / 2)  // the middle of each line
            EXPECT_EQ(shot.at(right - 2 - k, bottom - 16 + i + k) & 0xFFFFFF, grey(levels[i])) << "line " << i;
        int others = 0;
        for (int v = bottom - 22; v < bottom; ++v)
            for (int h = right - 22; h < right; ++h) {
                const UInt32 p = shot.at(h, v) & 0xFFFFFF;
                others += p != metal && std::none_of(std::begin(levels), std::end(levels),
                                                     [&](int level) { return p == grey(level); });
            }
        EXPECT_EQ(others, 0);
    }
}

// The menu bar is up while a dialog or the error alert of a statement given
// on the command line waits: its empty right end looks as it does once the
// dialog is answered.
TEST_F(Player, TheMenuBarShowsWhileAStatementsDialogWaits) {
    project("Bar.vl45", "");
    write("steps.txt", "wait 5\nscreenshot up.png\nkey return\nwait 5\nscreenshot after.png\n");
    for (const char* statement : {"answer \"hello\"", "put 1 + \"x\""}) {
        SCOPED_TRACE(statement);
        run(std::string("--headless --quit --script steps.txt Bar.vl45 '") + statement + "'");
        images::PixelBuffer up, after;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "up.png"), up), noErr);
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "after.png"), after), noErr);
        const UInt32 desktop = after.at(after.width - 1, after.height - 1);
        int differ = 0, bar = 0;
        for (int v = 0; v < 20; ++v)
            for (int h = after.width - 100; h < after.width; ++h) {
                differ += up.at(h, v) != after.at(h, v);
                bar += after.at(h, v) != desktop;
            }
        EXPECT_EQ(bar, 2000);
        EXPECT_EQ(differ, 0);
    }
}

// A menu bar that a handler rebuilds while the event loop runs shows what it
// was rebuilt from, as it does when the same change is a statement given on
// the command line: the first menu (the one with About) before the
// application menu whatever the menu set holds, and the project's menus with
// their titles, dimmed or not. The project's menu "Zed" holds one item; the
// handler of a key makes the change.
TEST_F(Player, AMenuBarRebuiltByAHandlerShowsAllItsMenus) {
    const std::string makemenu = "on makemenu\r  new menu \"Zed\"\r  insert menu \"Zed\"\r"
                                 "  insert item after menu \"Zed\"\rend makemenu\r";
    for (const char* change : {"set the menuSet to 3", "set the disabled of menu \"Zed\" to true",
                               "set the disabled of item 1 of menu \"Zed\" to true",
                               "set the name of menu \"Zed\" to \"Yew\""}) {
        SCOPED_TRACE(change);
        fs::remove(dir / "Bar.vl45");
        project("Bar.vl45", makemenu + "on keyStroke\r  " + change + "\rend keyStroke\r");
        write("steps.txt", "move 900 700\nwait 5\nkey x\nwait 5\nscreenshot handler.png\n");
        EXPECT_EQ(run("--headless --quit --script steps.txt Bar.vl45 makemenu"), "exit 0\n");
        fs::remove(dir / "Bar.vl45");
        project("Bar.vl45", makemenu);
        write("steps.txt", "move 900 700\nwait 5\nscreenshot statement.png\n");
        EXPECT_EQ(run(std::string("--headless --quit --script steps.txt Bar.vl45 makemenu '") + change + "'"),
                  "exit 0\n");
        const images::PixelBuffer handler = image("handler.png"), statement = image("statement.png");
        ASSERT_GT(statement.width, 400);
        ASSERT_EQ(handler.width, statement.width);
        int differ = 0;
        for (int v = 0; v < 20; ++v)
            for (int h = 0; h < 400; ++h) differ += handler.at(h, v) != statement.at(h, v);
        EXPECT_EQ(differ, 0);
    }
}

// "hide menuBar" takes the bar off the screen, leaving the desktop in its
// strip, and "show menuBar" brings it back as it was.
TEST_F(Player, HidingTheMenuBarTakesItOffTheScreen) {
    project("Bar.vl45", "on keyStroke k\r  if k is \"s\" then show menuBar\r  if k is \"h\" then hide menuBar\r"
                        "end keyStroke\r");
    write("steps.txt", "wait 5\nscreenshot up.png\nkey h\nwait 5\nscreenshot hidden.png\nkey s\nwait 5\n"
                       "screenshot shown.png\n");
    EXPECT_EQ(run("--headless --quit --script steps.txt Bar.vl45"), "exit 0\n");
    const images::PixelBuffer up = image("up.png"), hidden = image("hidden.png"), shown = image("shown.png");
    ASSERT_GT(up.width, 200);
    ASSERT_EQ(hidden.width, up.width);
    ASSERT_EQ(shown.width, up.width);
    const UInt32 desktop = up.at(up.width - 1, up.height - 1);
    int bar = 0, desk = 0, differ = 0;
    for (int v = 0; v < 20; ++v)
        for (int h = up.width - 200; h < up.width; ++h) {
            bar += up.at(h, v) != desktop;
            desk += hidden.at(h, v) == desktop;
            differ += shown.at(h, v) != up.at(h, v);
        }
    EXPECT_EQ(bar, 4000);
    EXPECT_EQ(desk, 4000);
    EXPECT_EQ(differ, 0);
}

// The bufferMode property sets the depth at which cards are composed: the
// window shows the demo's Graphics card in the colours that depth holds
// (black and white, the 8-bit system colours, 5 bits a channel), whether the
// card came after the change or was on screen before it.
TEST_F(Player, CardsShowAtTheDepthOfTheBufferMode) {
    const fs::path demo = testsupport::binarydir() / "demo" / "Demo.vl45";
    ASSERT_TRUE(fs::exists(demo));
    const auto channels = [](UInt32 p) { return std::array<UInt32, 3>{p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}; };
    const auto bw = [](UInt32 p) { return p == 0 || p == 0xFFFFFF; };
    // The 6 x 6 x 6 cube and the ramps of red, green, blue and grey.
    const auto systemcolour = [&](UInt32 p) {
        const auto c = channels(p);
        if (std::all_of(c.begin(), c.end(), [](UInt32 v) { return v % 0x33 == 0; })) return true;
        const int zeros = int(std::count(c.begin(), c.end(), 0u));
        return std::all_of(c.begin(), c.end(), [](UInt32 v) { return v % 0x11 == 0; }) &&
               (zeros == 2 || (c[0] == c[1] && c[1] == c[2]));
    };
    const auto fivebits = [&](UInt32 p) {
        const auto c = channels(p);
        return std::all_of(c.begin(), c.end(), [](UInt32 v) { return v == ((v >> 3) << 3 | v >> 5); });
    };
    const auto any = [](UInt32) { return true; };
    const struct {
        const char* mode;
        UInt32 red, green;  // the rectangle's and the rounded rectangle's fill
        std::function<bool(UInt32)> holds;
    } cases[] = {
        {"bw", 0x000000, 0xFFFFFF, bw},
        {"256", 0xFF3333, 0xCCFFCC, systemcolour},
        {"thousands", 0xFF3131, 0xCEFFCE, fivebits},
        {"millions", 0xFF3333, 0xCCFFCC, any},
    };
    write("steps.txt", "wait 5\nscreenshot shot.png\n");
    for (const auto& c : cases)
        for (const bool before : {false, true}) {
            SCOPED_TRACE(std::string(c.mode) + (before ? ", set before going to the card" : ", set on the card"));
            fs::copy_file(demo, dir / "Demo.vl45", fs::copy_options::overwrite_existing);
            const std::string set = std::string("'set the bufferMode to \"") + c.mode + "\"'";
            const std::string out = run("--headless --quit --messages --script steps.txt Demo.vl45 " +
                                        (before ? set + " 'go to card 2'" : "'go to card 2' " + set) +
                                        " 'put the rect of window 1'");
            int left = 0, top = 0;
            ASSERT_EQ(std::sscanf(out.c_str(), "%d,%d", &left, &top), 2) << out;
            const images::PixelBuffer shot = image("shot.png");
            ASSERT_GT(shot.width, left + 504);
            EXPECT_EQ(shot.at(left + 60, top + 90) & 0xFFFFFF, c.red);
            EXPECT_EQ(shot.at(left + 160, top + 90) & 0xFFFFFF, c.green);
            // The graphics and the text below them, every pixel a colour of that depth.
            int others = 0;
            for (int v = top + 64; v < top + 284; ++v)
                for (int h = left + 24; h < left + 504; ++h) others += !c.holds(shot.at(h, v) & 0xFFFFFF);
            EXPECT_EQ(others, 0);
        }
}

// The application menu holds Quit alone (the player has no preferences to
// set): its first item quits, so the steps after that click never run.
TEST_F(Player, TheApplicationMenusFirstItemQuits) {
    project("Menu.vl45", "on quitVelmora\r  put \"quitting\"\rend quitVelmora\r");
    write("steps.txt", "wait 5\nclick 100 9\nwait 5\nclick 100 30\nwait 5\nscreenshot after.png\n");
    EXPECT_EQ(run("--headless --quit --messages --script steps.txt Menu.vl45"), "quitting\nexit 0\n");
    EXPECT_FALSE(fs::exists(dir / "after.png"));
}

// A "minimumSize" wider than any window grows the window only to the
// offscreen buffer's size (the screen's, 1024 wide), whichever way the card
// is shown, and the project keeps that rectangle: the grown corner never
// wraps past the largest coordinate into a window of no width.
TEST_F(Player, ALargeMinimumSizeGrowsTheWindowToTheBuffer) {
    const fs::path demo = testsupport::binarydir() / "demo" / "Demo.vl45";
    ASSERT_TRUE(fs::exists(demo));
    const auto rect = [](const std::string& text) {
        std::array<int, 4> r{};
        EXPECT_EQ(std::sscanf(text.c_str(), "%d,%d,%d,%d", &r[0], &r[1], &r[2], &r[3]), 4) << text;
        return r;
    };
    for (const char* show : {"'go next'", "'open card 2'"})
        for (const char* size : {"40000,300", "32767,300"}) {
            SCOPED_TRACE(std::string(show) + " " + size);
            fs::copy_file(demo, dir / "Demo.vl45", fs::copy_options::overwrite_existing);
            const auto before = rect(run("--headless --quit --messages Demo.vl45 'put the rect of window 1'"));
            const auto grown = rect(run(std::string("--headless --quit --messages Demo.vl45 "
                                                    "'define minimumSize of background \"Pages\"' "
                                                    "'set the minimumSize of background \"Pages\" to \"") +
                                        size + "\"' " + show + " 'put the rect of window 1'"));
            EXPECT_EQ(grown[0], before[0]);
            EXPECT_EQ(grown[2] - grown[0], 1024);
            EXPECT_EQ(grown[3] - grown[1], std::max(300, before[3] - before[1]));
            EXPECT_EQ(rect(run("--headless --quit --messages Demo.vl45 'put the rect of window 1'")), grown);
        }
}

// A save commits what it writes: killed at once after it, the player leaves
// a project that holds the change.
TEST_F(Player, WhatASaveWritesOutlivesAKill) {
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    field.text = "before";
    for (const char* save : {"save", "save all"}) {
        SCOPED_TRACE(save);
        fs::remove(dir / "Saved.vl45");
        project("Saved.vl45", projectbuilder::onecard({field}));
        int out = -1;
        const pid_t pid = start({"--headless", "--messages", "Saved.vl45", "put \"after\" into card field 1", save,
                                 "put \"saved\""},
                                &out);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(waitforline(out, "saved"));
        ::kill(pid, SIGKILL);
        EXPECT_EQ(ending(pid, 60), "signal 9");
        ::close(out);
        EXPECT_EQ(run("--headless --quit --messages Saved.vl45 'put card field 1'"), "after\nexit 0\n");
    }
}

TEST_F(Player, WithoutAProjectItWaitsForOne) {
    // A statement never runs without a window, and the run says so; a run
    // given none has nothing to say.
    EXPECT_EQ(run("--headless --quit --messages 'put 1'"), "exit 0\n");
    EXPECT_EQ(runerrors("--headless --quit 'put 1'"),
              "velmoraplayer: No window was opened, so the statements given were not run.\nexit 0\n");
    EXPECT_EQ(runerrors("--headless --quit"), "exit 0\n");
}

// A bare file name stands in the desktop folder; without one, in the
// documents folder, else in the home folder: never beside the program, where
// every user's files would meet (and which may not be writable).
TEST_F(Player, BareFileNamesStandInAFolderTheUserOwns) {
    project("Demo.vl45");
    const std::string name = "velmora-bare-name-" + std::to_string(::getpid());
    const fs::path programfolder = testsupport::binarydir() / "app";
    const struct {
        const char* what;
        std::vector<const char*> folders;  // made in the home folder
        const char* expected;              // where the file lands
    } cases[] = {
        {"a desktop", {"Desktop", "Documents"}, "Desktop"},
        {"documents only", {"Documents"}, "Documents"},
        {"neither", {}, ""},
    };
    for (const auto& c : cases) {
        testsupport::TempDir home;
        for (const char* f : c.folders) fs::create_directory(home / f);
        const std::string statements = "'open file \"" + name + "\"' 'write \"hi\" to file \"" + name +
                                       "\"' 'close file \"" + name + "\"'";
        EXPECT_EQ(run("--headless --quit Demo.vl45 " + statements, " 2>/dev/null", "HOME='" + home.path().string() +
                                                                                      "' XDG_CONFIG_HOME='" +
                                                                                      (home / ".config").string() + "' "),
                  "exit 0\n")
            << c.what;
        EXPECT_TRUE(fs::exists(home / c.expected / name)) << c.what;
        EXPECT_FALSE(fs::exists(programfolder / name)) << c.what;
        fs::remove(programfolder / name);
    }
}

// new folder makes a folder beside the project, or finds it there; a folder
// that cannot be made, a file of its name being there, the folder to hold it
// missing or a name longer than 255 characters, puts the result text that
// says the item is not available.
TEST_F(Player, NewFolderSaysWhenAFolderCannotBeMade) {
    project("Demo.vl45");
    write("notes", "a file");
    const std::string longest(255, 'L'), toolong(256, 'L');
    const struct {
        std::string path;
        const char* result;
    } cases[] = {
        {":made", ""},
        {":made", ""},
        {":" + longest, ""},
        {":notes", "The item is not available."},
        {":nowhere:inner", "The item is not available."},
        {":" + toolong, "The item is not available."},
    };
    std::string statements, expected;
    for (const auto& c : cases) {
        statements += " 'new folder \"" + c.path + "\"' 'put \"[\" & the result & \"]\"'";
        expected += std::string("[") + c.result + "]\n";
    }
    EXPECT_EQ(run("--headless --quit --messages Demo.vl45" + statements), expected + "exit 0\n");
    EXPECT_TRUE(fs::is_directory(dir / "made"));
    EXPECT_TRUE(fs::is_directory(dir / longest));
    EXPECT_TRUE(fs::is_regular_file(dir / "notes"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

// With too little memory at any point of opening the demo and going through
// its cards, the player answers error 37 or stops opening, and ends by
// itself: never by an allocation failure no one caught, and never by
// answering 37 for ever (memory that stays exhausted ends it with a message
// and status 1). Two kinds of shortage are swept, each upward from where the
// player cannot start until the whole run succeeds, and some way past it: a
// limit of the process's address space (every allocation, also of the
// libraries, can fail: not under the address sanitizer, which needs more
// address space than any such limit leaves), and a cap of the bytes the
// player holds in handles and blocks (the sanitizer build watches those
// failure paths). The address space is swept in small steps just above the
// smallest limit the player starts with, where the reserve is spent and the
// small allocations of drawing, fonts and text layout fail: a band of about
// half a megabyte in which every run used to abort or spin.
TEST_F(Player, WithoutMemoryItEndsByItself) {
    const fs::path demo = testsupport::binarydir() / "demo" / "Demo.vl45";
    ASSERT_TRUE(fs::exists(demo));
    const std::string statements =
        "'go next card' 'visual effect dissolve fast' 'go next card' 'go last card' 'visual effect \"wipe left\"' "
        "'go first card' 'answer \"Go on?\"' 'put the number of cards'";
    struct ending {
        std::string out;  // what it printed, and its exit status
        bool started;     // past start-up
    };
    // One run with the limit, checked for how it ended. A run that spins is
    // stopped after 30 seconds (status 124), long before run()'s own limit.
    // Read and written through streams: a single sendfile (copy_file's way)
    // that copies short is an error, which a loaded machine has been seen
    // to give here once.
    const std::vector<unsigned char> demobytes = testsupport::readfile(demo);
    ASSERT_EQ(demobytes.size(), fs::file_size(demo));
    auto runwith = [&](const std::string& limit, const std::string& what) {
        testsupport::writefile(dir / "Demo.vl45", demobytes);
        const std::string out = run("--headless --messages --quit Demo.vl45 " + statements, " 2>errors.txt",
                                    limit + "timeout -k 5 30 ");
        std::ifstream in(dir / "errors.txt");
        const std::string errors{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::size_t at = out.rfind("exit ");
        EXPECT_NE(at, std::string::npos) << what << ": " << out;
        const int status = at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 5);
        // 124: stopped by the time limit; above 128: ended by a signal.
        EXPECT_TRUE(status >= 0 && status < 128 && status != 124) << what << ": exit " << status << "\n" << errors;
        for (const char* fault : {"terminate called", "Sanitizer", "runtime error"})
            EXPECT_EQ(errors.find(fault), std::string::npos) << what << ": " << errors;
        // It ends as a run ends (0), or with 1: a statement failed, or memory
        // stayed exhausted. The same words as the exhaustion's also come as
        // the alert of a single command that found no memory, after which the
        // run goes on, so the words alone do not tell how it ended.
        EXPECT_TRUE(status == 0 || status == 1) << what << ": exit " << status << "\n" << errors;
        return ending{out, errors.find("There is not enough memory to run") == std::string::npos};
    };
    const std::string whole = runwith("", "without a limit").out;
    ASSERT_NE(whole.find("exit 0"), std::string::npos) << whole;
    using limit = std::string (*)(std::size_t kilobytes);
    // Runs from a limit upward in steps (in KB); the first limit with which
    // the whole run succeeds (0 if none), or, with past, every step.
    auto sweep = [&](limit l, const char* what, std::size_t from, std::size_t step, std::size_t to, bool past) {
        for (std::size_t kb = from; kb <= to && !HasFailure(); kb += step)
            if (runwith(l(kb), std::string(what) + " " + std::to_string(kb) + " KB").out == whole && !past) return kb;
        return std::size_t(0);
    };

    const limit capped = [](std::size_t kb) { return "VELMORA_MEMORY_LIMIT=" + std::to_string(kb << 10) + " "; };
    const std::size_t cappedworks = sweep(capped, "handles and blocks capped at", 64, 64, 64 << 10, false);
    ASSERT_NE(cappedworks, 0u) << "handles and blocks capped: the run never succeeded";
    // Past it, where the larger images are made.
    sweep(capped, "handles and blocks capped at", cappedworks + 1024, 1024, cappedworks + (8 << 10), true);

#if !defined(__SANITIZE_ADDRESS__) && !defined(VELMORA_SANITIZE)
    if (testsupport::runcommand("command -v prlimit").empty()) return;
    const limit space = [](std::size_t kb) { return "prlimit --as=" + std::to_string(kb << 10) + " "; };
    // Up to the first limit it starts with, in large steps (a run without
    // the memory to start ends at once).
    std::size_t first = 16 << 10;
    while (first < (1 << 20) && !HasFailure() &&
           !runwith(space(first), "address space limited to " + std::to_string(first) + " KB").started)
        first += 512;
    // From just below it, in small steps, up to the first whole run: close to
    // complete exhaustion. Whether start-up itself succeeds there varies from
    // run to run (the threads' arenas), so the band is walked through, not
    // searched for.
    const std::size_t spaceworks = sweep(space, "address space limited to", first - 512, 48, 1 << 20, false);
    ASSERT_NE(spaceworks, 0u) << "address space limited: the run never succeeded";
    // Past it, where the larger images are made.
    sweep(space, "address space limited to", spaceworks + 1024, 1024, spaceworks + (8 << 10), true);
    std::printf("memory sweep: whole run from a cap of %zu KB; starts from %zu KB of address space, whole run from %zu KB\n",
                cappedworks, first, spaceworks);
#endif
}

// A headless run ends whatever its handlers wait for: a dialog or alert
// takes the next input steps (a wait passes while it is up), or answers at
// once when none are left; the steps after it run. Without the time limit of
// run() each of these hung.
TEST_F(Player, ScriptedRunsGoOnThroughTheirDialogs) {
    project("Ask.vl45", "on choose\r  answer \"Go on?\" with \"No\" or \"Yes\"\r  put \"chose \" & it\rend choose\r");
    const struct {
        const char* steps;      // the input script, none when empty
        const char* arguments;  // options and statements after the project
        const char* output;     // what it printed, and how it ended
    } cases[] = {
        // A wait while the answer is up, then its default button.
        {"wait 20\nkey return\n", "--quit choose", "chose Yes\nexit 0\n"},
        // No steps at all: the answer answers by itself, with its default button.
        {"", "--quit choose", "chose Yes\nexit 0\n"},
        // A failed statement's alert takes the first steps (its default
        // button goes on); the steps after it run (the screenshot is
        // written), and the last one quits (no --quit).
        {"wait 5\nkey return\nscreenshot after.png\nquit\n", "'put 1 2'", "exit 1\n"},
        // The steps end with a quit while the alert is up: it answers and the run ends.
        {"wait 5\nquit\n", "'put 1 2'", "exit 1\n"},
        // Steps left over, none of them for the alert's buttons.
        {"wait 20\nwait 20\n", "--quit 'put 1 2'", "exit 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.steps) + " / " + c.arguments);
        write("steps.txt", c.steps);
        const std::string script = *c.steps ? "--script steps.txt " : "";
        EXPECT_EQ(run("--headless --messages " + script + "Ask.vl45 " + c.arguments), c.output);
    }
    EXPECT_TRUE(fs::exists(dir / "after.png"));
}

// A terminating signal ends the player cleanly at any time, a headless one
// left open or one deep in a handler that never ends: the projects are
// closed as a quit closes them (the card made before is in the file) and the
// run ends as a quit ends it.
TEST_F(Player, ATerminatingSignalEndsItCleanly) {
    project("Demo.vl45", "on spin\r  repeat forever\r    add 1 to n\r  end repeat\rend spin\r");
    const struct {
        const char* what;
        std::vector<std::string> statements;
        int signal;
    } cases[] = {
        {"left open", {"new card", "put \"ready\""}, SIGTERM},
        {"in an endless handler", {"new card", "put \"ready\"", "spin"}, SIGTERM},
        {"interrupted from the terminal", {"new card", "put \"ready\"", "spin"}, SIGINT},
        {"its terminal gone", {"new card", "put \"ready\""}, SIGHUP},
    };
    int cards = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments{"--headless", "--messages", "Demo.vl45"};
        arguments.insert(arguments.end(), c.statements.begin(), c.statements.end());
        int out = -1;
        const pid_t pid = start(arguments, &out, {{"VELMORA_HOST", ""}});
        ASSERT_GT(pid, 0);
        const bool ready = waitforline(out, "ready");
        EXPECT_TRUE(ready);
        if (c.statements.back() == "spin") std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(pid, c.signal);
        EXPECT_EQ(ending(pid, 60), "exit 0");
        ::close(out);
        if (ready) ++cards;
        EXPECT_EQ(run("--headless --quit --messages Demo.vl45 'put the number of cards'"),
                  std::to_string(cards) + "\nexit 0\n");
    }
}

// With a window, a signal ends the player while it asks where a project is
// (the dialog holds no quit up).
TEST_F(Player, ATerminatingSignalEndsADialogInAWindow) {
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    int out = -1;
    const pid_t pid = start({"nope"}, &out,
                            {{"DISPLAY", server.display()}, {"VELMORA_HOST", "sdl"}, {"WAYLAND_DISPLAY", ""},
                             {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(testsupport::waitforidle(pid));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(ending(pid, 60), "exit 0");
    ::close(out);
}

// An idle player sleeps, yet another program's call reaches it at once: a
// call arriving on the bus wakes the event loop, which serves it.
TEST_F(Player, AnIdlePlayerAnswersCallsFromOtherPrograms) {
    if (testsupport::runcommand("command -v dbus-send").empty()) GTEST_SKIP() << "dbus-send is needed";
    privatebus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
    project("Demo.vl45");
    int out = -1;
    const pid_t pid = start({"--headless", "--messages", "Demo.vl45", "put \"ready\""}, &out,
                            {{"VELMORA_HOST", ""}, {"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitforline(out, "ready"));
    EXPECT_TRUE(testsupport::waitforidle(pid));
    for (int i = 0; i < 2; ++i) {  // the watch is armed again after each call
        const std::string answer = testsupport::runcommand(
            "DBUS_SESSION_BUS_ADDRESS='" + bus.address() + "' timeout -k 5 20 dbus-send --session --print-reply " +
            "--reply-timeout=10000 --dest=org.velmora.Player.p" + std::to_string(pid) +
            " /org/velmora/Player org.velmora.Player.Name 2>&1");
        EXPECT_NE(answer.find("string \""), std::string::npos) << answer;
        EXPECT_TRUE(testsupport::waitforidle(pid));
    }
    ::kill(pid, SIGTERM);
    EXPECT_EQ(ending(pid, 60), "exit 0");
    ::close(out);
}

// A player left open after its steps sleeps until something is due, and its
// clock moves by the time that passed: two seconds of ticks counted by an
// idle handler take two seconds, as the lines it prints come.
TEST_F(Player, TheClockOfAPlayerLeftOpenFollowsRealTime) {
    project("Clock.vl45", "on idle\r  global t0\r  if t0 is empty then\r    put the ticks into t0\r"
                          "    put \"start\"\r  else if the ticks - t0 >= 120 then\r"
                          "    put \"ticks\" && the ticks - t0\r    put 1000000000 into t0\r  end if\rend idle\r");
    int out = -1;
    const pid_t pid = start({"--headless", "--messages", "Clock.vl45"}, &out, {{"VELMORA_HOST", ""}});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(testsupport::waitforline(out, "start"), "start");
    const auto started = std::chrono::steady_clock::now();
    const std::string line = testsupport::waitforline(out, "ticks ");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(ending(pid, 60), "exit 0");
    ::close(out);
    ASSERT_FALSE(line.empty());
    const double ticked = std::stod(line.substr(6)) / 60;
    EXPECT_GE(seconds, ticked * 0.8) << line;
    EXPECT_LE(seconds, ticked + 1.5) << line;
}

// A project that refuses the quit of a headless run keeps the player open,
// asleep as a player left open is, until a signal ends it.
TEST_F(Player, AHeadlessRunWhoseQuitIsRefusedSleeps) {
    project("Keep.vl45", "on quitVelmora\r  put \"refused\"\r  exit to velmora\rend quitVelmora\r");
    int out = -1;
    const pid_t pid = start({"--headless", "--quit", "--messages", "Keep.vl45"}, &out, {{"VELMORA_HOST", ""}});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitforline(out, "refused"));
    EXPECT_TRUE(testsupport::waitforidle(pid));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(ending(pid, 60), "exit 0");
    ::close(out);
}

// A script error that stops the quit of a headless run is told, and the run
// ends all the same, failed: nobody is left to ask for the quit again.
TEST_F(Player, AHeadlessRunWhoseQuitFailsSaysSoAndEnds) {
    project("Fails.vl45", "on closeCard\r  put 1 into\rend closeCard\r");
    const std::string out = runerrors("--headless --quit Fails.vl45");
    EXPECT_NE(out.find("Velscript Error Number 18"), std::string::npos) << out;
    EXPECT_NE(out.find("exit 1\n"), std::string::npos) << out;
}

// A script error in "quitVelmora" is told as every script error is, once,
// whichever way the quit came (the quit of --quit, a quit statement, the
// closing of the last window); it does not stop the quit, which ends the run
// as a quit does.
TEST_F(Player, AScriptErrorWhileQuittingIsTold) {
    project("Fails.vl45", "on quitVelmora\r  put 1 into\rend quitVelmora\r");
    for (const char* statements : {"", "quit", "'close this window'"}) {
        SCOPED_TRACE(statements);
        const std::string out = runerrors(std::string("--headless --quit Fails.vl45 ") + statements);
        const std::string error = "Velscript Error Number 18";
        const std::size_t at = out.find(error);
        EXPECT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.find(error, at + 1), std::string::npos) << out;
        EXPECT_NE(out.find("exit 0\n"), std::string::npos) << out;
    }
}

// A request to an address no program has ends at the address, before "it"
// is emptied for an answer: "it" keeps what the handler put there.
TEST_F(Player, ARequestOfNoProgramLeavesIt) {
    project("Ask.vl45", "on asknone\r  get \"keep\"\r  request \"1+1\" from program \"zzNoSuchProgram42\"\r"
                        "  put it & \"|\" & the result\rend asknone\r");
    EXPECT_EQ(run("--headless --quit --messages Ask.vl45 asknone"), "keep|No such program.\nexit 0\n");
}

TEST_F(Player, RefusesWhatItDoesNotKnow) {
    EXPECT_EQ(run("--frobnicate"), "exit 2\n");
    EXPECT_EQ(run("--screen 12"), "exit 2\n");
    EXPECT_EQ(run("--script"), "exit 2\n");
    EXPECT_EQ(run("--version"), std::string("velmoraplayer ") + velmoraversion + "\nexit 0\n");
}

} // namespace
