// The shell function in the player's own window under a virtual X server,
// the user's input coming from the X server (sent by xdotool) while the
// command runs: what arrives meanwhile is handled after the command, in the
// order it came. Skipped only when Xvfb cannot start.
#include "appshell/startup.h"
#include "tests/support/playerprocess.h"
#include "tests/support/playerwindow.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"
#include "tools/makedemo/demobuilder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The window's content lies at 100,100 of the screen, which the window
// shows pixel for pixel. The command waits for the file "gate" to appear.
const char* const project = R"(window "W" rect 100 100 400 500
background "B"
card "C" background "B"
button 200 "Shell" rect 10 10 40 150
script
on mouseUp
  put "shell start"
  get shell("while [ ! -e gate ]; do sleep 0.01; done; echo x", 6000)
  put "shell end"
end mouseUp
end script
button 200 "Mark" rect 50 10 80 150
script
on mouseUp
  put "mark"
end mouseUp
end script
field 300 "Wheel" rect 10 200 150 380
script
on mouseWheel axis, delta
  put "wheel" && delta
end mouseWheel
end script
)";

// Two clicks on a button and two turns of the wheel over a field, one after
// another while the command runs: the clicks are not put behind the wheel,
// which the platform's own handler queues.
TEST(ShellInAWindow, WhatArrivesWhileTheCommandRunsIsHandledInTheOrderItCame) {
    if (testsupport::runcommand("command -v xdotool 2>/dev/null").empty())
        GTEST_FAIL() << "xdotool is needed (tools/setup.sh installs it)";
    testsupport::XvfbServer server("1280x1024x24");
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    testsupport::TempDir dir;
    {
        demo::source source;
        std::string error;
        prepareglobals(0, nullptr);
        const bool made = demo::parse(project, &source, &error) && demo::build(source, dir / "Shell.vl45", &error);
        releaseglobals();
        ASSERT_TRUE(made) << error;
    }
    int out = -1;
    const pid_t pid = testsupport::startplayer(dir.path(), {"--messages", "Shell.vl45", "put \"ready\""}, &out,
                                               {{"DISPLAY", server.display()},
                                                {"VELMORA_HOST", "sdl"},
                                                {"WAYLAND_DISPLAY", ""},
                                                {"SDL_AUDIODRIVER", "dummy"},
                                                {"VELMORA_EXTERNALS", "allow"}});
    ASSERT_GT(pid, 0);
    std::vector<std::string> lines;
    bool found = false;
    if (testsupport::waitforline(out, "ready") == "ready") {
        const testsupport::PlayerWindow window(server.display(), pid, dir / "shot.png");
        found = window.found();
        if (found) {
            const std::string at = "mousemove --window " + window.id() + " ";
            window.xdotool(at + "180 125 click 1");
            if (testsupport::waitforline(out, "shell start", 30) == "shell start") {
                // Each comes once the player has taken in the one before.
                for (const char* input : {"180 165 click 1", "390 180 click 4", "180 165 click 1", "390 180 click 5"}) {
                    window.xdotool(at + input);
                    EXPECT_TRUE(testsupport::waitforidle(pid)) << input;
                }
                std::ofstream(dir / "gate") << "open\n";
                for (int i = 0; i < 5; ++i) lines.push_back(testsupport::waitforline(out, "", 30));
            }
        }
    }
    ::kill(pid, SIGTERM);
    EXPECT_EQ(testsupport::ending(pid, 60), "exit 0");
    ::close(out);
    ASSERT_TRUE(found) << "the player's window did not appear";
    EXPECT_EQ(lines, (std::vector<std::string>{"shell end", "mark", "wheel 1", "mark", "wheel -1"}));
}

} // namespace
