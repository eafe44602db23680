// The player's window under a virtual X server of a given size: --scale
// gives way to the largest scale at which the window fits the display, and
// says so on standard error (skipped only when Xvfb cannot start).
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

fs::path player() { return testsupport::binarydir() / "app" / "velmoraplayer"; }

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// The first line of a file once it is there; empty when a minute passes first.
std::string waitforfile(const fs::path& file) {
    for (int i = 0; i < 6000; ++i) {
        std::ifstream in(file);
        std::string line;
        if (in && std::getline(in, line)) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}

TEST(WindowScale, AScaleTooLargeForTheDisplayGivesWayToOneThatFits) {
    if (testsupport::runcommand("command -v xdotool 2>/dev/null").empty())
        GTEST_FAIL() << "xdotool is needed (tools/setup.sh installs it)";
    struct Case {
        const char* display;    // Xvfb's screen
        const char* arguments;  // the player's
        int width, height;      // the window's
        const char* errors;     // standard error
    };
    const Case cases[] = {
        {"1280x1024x24", "--scale 2", 1024, 768,
         "velmoraplayer: --scale 2 does not fit the display (1280x1024); using 1 (--screen WxH sets a smaller "
         "screen)\n"},
        {"1280x1024x24", "--screen 640x480 --scale 2", 1280, 960, ""},
        {"2100x1600x24", "--scale 3", 2048, 1536,
         "velmoraplayer: --scale 3 does not fit the display (2100x1600); using 2 (--screen WxH sets a smaller "
         "screen)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display) + " " + c.arguments);
        testsupport::XvfbServer server(c.display);
        if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
        testsupport::TempDir dir;
        const std::string x = "DISPLAY=" + server.display() + " ";
        // The player in the background: its process id, and once it has
        // ended its exit status, each in a file that appears whole.
        testsupport::runcommand("cd '" + dir.path().string() + "' && (" + x +
                                "VELMORA_HOST=sdl WAYLAND_DISPLAY= SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" +
                                player().string() + "' " + c.arguments +
                                " >/dev/null 2>errors.txt & echo $! > pid.new && mv pid.new pid.txt; wait $!; "
                                "echo $? > status.new && mv status.new status.txt) >/dev/null 2>&1 &");
        const std::string pid = waitforfile(dir / "pid.txt");
        ASSERT_FALSE(pid.empty());
        // The player's window carries its process id.
        const std::string id = trimmed(
            testsupport::runcommand(x + "timeout 30 xdotool search --sync --pid " + pid + " 2>/dev/null | head -1"));
        const std::string geometry =
            id.empty() ? "" : testsupport::runcommand(x + "xdotool getwindowgeometry " + id + " 2>/dev/null");
        testsupport::runcommand("kill -TERM " + pid);
        EXPECT_EQ(waitforfile(dir / "status.txt"), "0");
        ASSERT_FALSE(id.empty()) << "the player's window did not appear";
        int left = -1, top = -1, width = 0, height = 0, displaywidth = 0, displayheight = 0;
        const std::size_t at = geometry.find("Position: "), size = geometry.find("Geometry: ");
        ASSERT_NE(at, std::string::npos) << geometry;
        ASSERT_NE(size, std::string::npos) << geometry;
        ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Position: %d,%d", &left, &top), 2) << geometry;
        ASSERT_EQ(std::sscanf(geometry.c_str() + size, "Geometry: %dx%d", &width, &height), 2) << geometry;
        ASSERT_EQ(std::sscanf(c.display, "%dx%d", &displaywidth, &displayheight), 2);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // All of it on the display: the menu bar at its top is seen.
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(left + width, displaywidth);
        EXPECT_LE(top + height, displayheight);
        std::stringstream errors;
        errors << std::ifstream(dir / "errors.txt").rdbuf();
        EXPECT_EQ(errors.str(), c.errors);
    }
}

} // namespace
