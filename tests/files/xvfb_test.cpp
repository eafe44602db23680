// Script dialogs under a virtual X server with the SDL host, answered by
// keys that xdotool sends to the player's window. Skipped only when Xvfb
// cannot start.
#include "appshell/startup.h"
#include "tests/files/dialogtest.h"
#include "tests/support/drivensdlhost.h"
#include "tests/support/playerprocess.h"
#include "tests/support/playerwindow.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <vector>

namespace {

std::string run(const std::string& command) { return testsupport::runcommand(command + " 2>/dev/null"); }

TEST(XvfbDialogs, KeysFromTheXServerAnswerADialog) {
    if (run("command -v xdotool").empty()) GTEST_FAIL() << "xdotool is needed (tools/setup.sh installs it)";
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    const std::string olddisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", server.display().c_str(), 1);
    velscreen::configure(640, 480);
    testsupport::resetplatform();
    std::string it;
    {
        testsupport::DrivenSdlHost sdl;
        ASSERT_TRUE(sdl.started()) << "the SDL host did not start on " << server.display();
        velhost::install(&sdl);
        velscreen::update();
        std::string id = run("xdotool search --sync --name 'Velmora Player' | head -1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        ASSERT_FALSE(id.empty());
        sdl.steps.push_back([id] { run("xdotool windowfocus --sync " + id + " key Right"); });
        sdl.steps.push_back([id] { run("xdotool key --window " + id + " Escape"); });
        ScriptHarness harness;
        alertlog::answer(1);
        EXPECT_EQ(harness.run("answer \"Which?\" with \"Left\" or \"Right\""), 0);
        it = harness.var("it");
        velhost::install(nullptr);
    }
    testsupport::resetplatform();
    if (olddisplay.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", olddisplay.c_str(), 1);
    EXPECT_EQ(it, "Left") << "Escape chose the cancel button";
}

// Command-period in a dialog of a handler that a click started, in the
// player's own window: the dialog takes it as its cancel key (item 2: the
// first title written), and the key is used up there, so the handler goes
// on past the dialog instead of being stopped by the user.
TEST(XvfbDialogs, CommandPeriodInADialogIsUsedUpThere) {
    if (run("command -v xdotool").empty()) GTEST_FAIL() << "xdotool is needed (tools/setup.sh installs it)";
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    testsupport::TempDir dir;
    // "get" polls for the cancel key first, so that no poll comes between
    // the line the test waits for and the dialog; "wait" polls again after it.
    const char* script =
        "on mouseUp\r"
        "  get 1\r"
        "  put \"asking\"\r"
        "  answer \"Go on?\" with \"Stop\" or \"Go\"\r"
        "  wait 40\r"
        "  put \"after answer:\" & it\r"
        "  get 1\r"
        "  put \"asking\"\r"
        "  ask \"Name?\" with \"Ann\"\r"
        "  wait 40\r"
        "  put \"after ask:\" & it & \",\" & the result\r"
        "end mouseUp\r";
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Keys.vl45", projectbuilder::onecard({}, script)), noErr);
    releaseglobals();
    int out = -1;
    const pid_t pid = testsupport::startplayer(
        dir.path(), {"--messages", "Keys.vl45", "set the rect of window 1 to 0,40,500,440", "put \"ready\""}, &out,
        {{"DISPLAY", server.display()}, {"VELMORA_HOST", "sdl"}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_GT(pid, 0);
    const std::string display = "DISPLAY=" + server.display() + " ";
    std::string answered, asked;
    if (testsupport::waitforline(out, "ready") == "ready") {
        std::string id = run(display + "xdotool search --sync --name 'Velmora Player' | head -1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        run(display + "xdotool mousemove --window " + id + " 100 150 click 1");
        if (testsupport::waitforline(out, "asking", 30) == "asking")
            run(display + "xdotool windowfocus --sync " + id + " key ctrl+period");
        answered = testsupport::waitforline(out, "after answer:", 30);
        if (!answered.empty() && testsupport::waitforline(out, "asking", 30) == "asking")
            run(display + "xdotool windowfocus --sync " + id + " key ctrl+period");
        if (!answered.empty()) asked = testsupport::waitforline(out, "after ask:", 30);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(out);
    EXPECT_EQ(answered, "after answer:Stop") << "the handler was stopped after the answer dialog";
    EXPECT_EQ(asked, "after ask:,Cancel") << "the handler was stopped after the ask dialog";
}

// A dialog or alert of a statement given on the command line shows the
// whole menu bar while it waits, as the player shows it once its statements
// are done (its first menu, with About, then its own), never its own menu
// alone: for answer, ask and the alert of a script error.
TEST(XvfbDialogs, AStatementsDialogShowsTheWholeMenuBar) {
    if (run("command -v xdotool").empty()) GTEST_FAIL() << "xdotool is needed (tools/setup.sh installs it)";
    if (run("command -v import").empty()) GTEST_FAIL() << "ImageMagick's import is needed (tools/setup.sh installs it)";
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Bar.vl45", projectbuilder::onecard({})), noErr);
    releaseglobals();
    const struct {
        const char* statement;
        const char* key;  // that answers its dialog
    } cases[] = {{"answer \"Go on?\"", "Return"}, {"ask \"Name?\"", "Return"}, {"put foo(", "Return"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        int out = -1;
        const pid_t pid = testsupport::startplayer(
            dir.path(), {"--screen", "640x480", "--messages", "Bar.vl45", "put \"asking\"", c.statement}, &out,
            {{"DISPLAY", server.display()}, {"VELMORA_HOST", "sdl"}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"}});
        ASSERT_GT(pid, 0);
        const testsupport::PlayerWindow window(server.display(), pid, dir / "shot.png");
        // The bar's rows as the X server shows them.
        auto bar = [&] {
            const images::PixelBuffer shot = window.look();
            std::vector<UInt32> rows;
            for (int v = 0; v < 20 && shot.width >= 640 && shot.height >= 20; ++v)
                for (int h = 0; h < 640; ++h) rows.push_back(shot.at(h, v) & 0xFFFFFF);
            return rows;
        };
        // While the dialog waits, and once it is answered and the player idles.
        std::vector<UInt32> during, after;
        if (testsupport::waitforline(out, "asking") == "asking" && window.found() && testsupport::waitforidle(pid)) {
            during = bar();
            window.keys(c.key);
            if (testsupport::waitforidle(pid)) after = bar();
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(out);
        ASSERT_FALSE(during.empty()) << "no dialog came up in the window";
        ASSERT_FALSE(after.empty()) << "the player did not go on after the dialog";
        EXPECT_TRUE(during == after) << "the bar under the dialog is not the bar after it";
    }
}

// The file chooser in a window takes the mouse wheel and type-select, as
// desktop file dialogs do: over a folder of more names than it shows, the
// wheel scrolls its list a row a step (the top row clicked is then a later
// name), and the letters typed select the first name that begins with them
// (case aside), which Return opens (the file's name is what the handler
// says).
TEST(XvfbDialogs, TheFileChooserTakesTheWheelAndTypeSelect) {
    if (run("command -v xdotool").empty()) GTEST_FAIL() << "xdotool is needed (tools/setup.sh installs it)";
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Pick.vl45", projectbuilder::onecard({}, "on pick\r"
                                                                                   "  answer file \"Pick\"\r"
                                                                                   "  set the itemDelimiter to \":\"\r"
                                                                                   "  put \"chose\" && last item of it\r"
                                                                                   "end pick\r")),
              noErr);
    releaseglobals();
    // 27 names, about 15 of them shown.
    const std::filesystem::path folder = dir / "many";
    std::filesystem::create_directory(folder);
    std::vector<std::string> names;
    for (int i = 1; i <= 24; ++i) names.push_back((i < 10 ? "a0" : "a") + std::to_string(i) + ".txt");
    for (const char* name : {"mango.txt", "melon.txt", "zebra.txt"}) names.push_back(name);
    for (const std::string& name : names) testsupport::writefile(folder / name, {});
    // On a screen of 640 by 480 the chooser's list shows its top row at
    // 200,141.
    const struct {
        const char* input;   // xdotool's words, the window's id where %s stands
        const char* chosen;
    } cases[] = {
        {"mousemove --window %s 300 250 click --repeat 5 --delay 50 5 mousemove --window %s 200 141 click 1", "a06.txt"},
        {"windowfocus --sync %s type me", "melon.txt"},
        {"windowfocus --sync %s type M", "mango.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        int out = -1;
        const pid_t pid = testsupport::startplayer(
            dir.path(),
            {"--screen", "640x480", "--messages", "Pick.vl45", "set the defaultFolder to \"" + folder.string() + "\"",
             "put \"choosing\"", "pick"},
            &out,
            {{"DISPLAY", server.display()}, {"VELMORA_HOST", "sdl"}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"}});
        ASSERT_GT(pid, 0);
        const testsupport::PlayerWindow window(server.display(), pid, dir / "shot.png");
        std::string chose;
        if (testsupport::waitforline(out, "choosing") == "choosing" && window.found() && testsupport::waitforidle(pid)) {
            std::string input = c.input;
            for (std::size_t at; (at = input.find("%s")) != std::string::npos;) input.replace(at, 2, window.id());
            window.xdotool(input);
            window.keys("Return");
            chose = testsupport::waitforline(out, "chose", 20);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(out);
        EXPECT_EQ(chose, std::string("chose ") + c.chosen);
    }
}

} // namespace
