// The scripted run again under a virtual X server with the SDL host, its
// input sent by xdotool: the X server's picture of the player's window must
// equal the headless screenshots. Skipped only when Xvfb cannot start.
#include "tests/desktop/demo.h"
#include "tests/desktop/desktoptest.h"
#include "tests/support/drivensdlhost.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include "host/sdlhost.h"
#include "platform/images.h"
#include "platform/screen.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Walks the same demo script twice and compares the results by screenshot name. Each pass first
// turns the actions into steps for its host, then demo::run goes on until that host reports it has
// finished. The headless pass keeps its pictures in memory; the SDL pass works through shell
// commands and leaves PNG files, which are read back at the end. The installed host and DISPLAY
// belong to the whole process, so the first host is taken out before the second starts, and
// DISPLAY is set before SDL or a tool looks for a server.
extern char** environ;

namespace {

using desktoptest::Desktop;

using Xvfb = testsupport::XvfbServer;

using Driven = testsupport::DrivenSdlHost;

std::string run(const std::string& command) { return testsupport::runcommand(command + " 2>/dev/null"); }

// Each name carries a leading space, so the result can follow "keydown" or "keyup" directly:
// cmdKey with shiftKey gives " ctrl shift", and no modifiers give an empty string.
std::string xdotoolmods(UInt16 modifiers) {
    std::string keys;
    if (modifiers & cmdKey) keys += " ctrl";
    if (modifiers & shiftKey) keys += " shift";
    if (modifiers & optionKey) keys += " alt";
    if (modifiers & controlKey) keys += " super";
    return keys;
}

// Copies the pixels out, so that later drawing cannot change a picture already taken.
images::PixelBuffer capture() {
    images::PixelBuffer b;
    b.width = velscreen::width();
    b.height = velscreen::height();
    b.pixels.assign(velscreen::pixels(), velscreen::pixels() + std::size_t(b.width) * std::size_t(b.height));
    return b;
}

// The screenshots of the scripted run under the headless host.
std::map<std::string, images::PixelBuffer> headlessshots(velhost::HeadlessHost& host) {
    std::map<std::string, images::PixelBuffer> shots;
    velscreen::configure(demo::screenwidth, demo::screenheight);
    demo::setup();
    for (const demo::Action& a : demo::script()) {
        using K = demo::Action::Kind;
        switch (a.kind) {
        case K::down: host.down(a.where, a.modifiers); break;
        case K::move: host.move(a.where); break;
        case K::up: host.up(a.modifiers); break;
        case K::click: host.click(a.where, a.modifiers); break;
        case K::key: host.key(a.text, a.modifiers); break;
        case K::wait: host.wait(UInt32(a.amount)); break;
        case K::dump: break;
        case K::screenshot:
            // The closure runs later, under demo::run, so it takes its own copy of the name; shots
            // is held by reference and outlives that run.
            host.call([&shots, name = a.text] {
                velscreen::update();
                shots[name] = capture();
            });
            break;
        }
    }
    demo::run([&] { return host.finished(); });
    demo::teardown();
    return shots;
}

class XvfbRun : public Desktop {};

TEST_F(XvfbRun, SdlHostShowsWhatTheHeadlessHostDraws) {
    // "command -v" prints nothing for a missing tool, so empty output means it is not installed.
    if (run("command -v xdotool").empty() || run("command -v import").empty())
        GTEST_FAIL() << "xdotool and ImageMagick's import are needed (tools/setup.sh installs them)";
    std::map<std::string, images::PixelBuffer> expected = headlessshots(*host);
    ASSERT_FALSE(expected.empty());
    // Uninstalled before it is destroyed, so that no pointer to the dead host stays behind.
    velhost::install(nullptr);
    host.reset();

    Xvfb server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    // Copied into a string because setenv may invalidate what getenv returned. An empty value
    // counts as unset when it is put back.
    std::string olddisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", server.display().c_str(), 1);
    testsupport::TempDir dir;
    std::map<std::string, std::filesystem::path> shots;
    {
        velscreen::configure(demo::screenwidth, demo::screenheight);
        Driven sdl;
        ASSERT_TRUE(sdl.started()) << "the SDL host did not start on " << server.display();
        velhost::install(&sdl);
        velscreen::update();
        // --sync makes xdotool wait until a window of that name exists. The id is trimmed below
        // because it goes into the middle of later command lines.
        std::string id = run("xdotool search --sync --name 'Velmora Player' | head -1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        ASSERT_FALSE(id.empty());
        demo::setup();
        // Only builds a step: the command is held by value and runs when the host reaches it.
        auto xdotool = [&](const std::string& args) { return [args] { run("xdotool " + args); }; };
        auto pos = [&](Point p) { return "mousemove --window " + id + " " + std::to_string(p.h) + " " + std::to_string(p.v); };
        for (const demo::Action& a : demo::script()) {
            using K = demo::Action::Kind;
            std::string mods = xdotoolmods(a.modifiers);
            // xdotool takes several commands in one call, so modifiers go down before the button
            // and come up after it. In a drag they stay held until the up action, which releases
            // the modifiers it names itself.
            std::string down = mods.empty() ? "" : " keydown" + mods;
            std::string up = mods.empty() ? "" : " keyup" + mods;
            switch (a.kind) {
            case K::down: sdl.steps.push_back(xdotool(pos(a.where) + down + " mousedown 1")); break;
            case K::move: sdl.steps.push_back(xdotool(pos(a.where))); break;
            case K::up: sdl.steps.push_back(xdotool("mouseup 1" + up)); break;
            case K::click: sdl.steps.push_back(xdotool(pos(a.where) + down + " click 1" + up)); break;
            case K::key: {
                std::string combo;
                // Starts at 1 to skip the leading space: " ctrl shift" becomes "ctrl+shift", and
                // with the text "s" the key sent is "ctrl+shift+s".
                for (std::size_t i = 1; i < mods.size(); ++i) combo += mods[i] == ' ' ? '+' : mods[i];
                sdl.steps.push_back(xdotool("key " + (combo.empty() ? "" : combo + "+") + a.text));
                break;
            }
            case K::wait:
                sdl.steps.push_back([t = a.amount] { std::this_thread::sleep_for(std::chrono::milliseconds(t * 17)); });
                break;
            case K::dump: break;
            case K::screenshot: {
                std::filesystem::path file = dir / (a.text + ".png");
                // The path is noted now, but the file exists only once the step below has run.
                shots[a.text] = file;
                sdl.steps.push_back([id, file] { run("import -window " + id + " png:" + file.string()); });
                break;
            }
            }
        }
        demo::run([&] { return sdl.finished(); });
        demo::teardown();
        velhost::install(nullptr);
    }
    if (olddisplay.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", olddisplay.c_str(), 1);

    for (auto& [name, want] : expected) {
        SCOPED_TRACE(name);
        images::PixelBuffer got;
        ASSERT_EQ(images::readpng(testsupport::readfile(shots[name]), got), noErr);
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        std::size_t differing = 0;
        // Only the low 24 bits count: 0xFF102030 and 0x00102030 are equal. The size checks above
        // come first because one index serves both pictures.
        for (std::size_t i = 0; i < got.pixels.size(); ++i)
            if ((got.pixels[i] & 0xFFFFFF) != (want.pixels[i] & 0xFFFFFF)) ++differing;
        EXPECT_EQ(differing, 0u);
        if (differing) {
            std::vector<UInt8> png;
            EXPECT_EQ(images::writepng(want, png), noErr);
            testsupport::writefile(testsupport::binarydir() / ("xvfb-" + name + "-headless.png"), png);
            // Both pictures are kept for comparison by eye; without overwrite_existing the copy
            // would fail on a file left by an earlier run.
            std::filesystem::copy_file(shots[name], testsupport::binarydir() / ("xvfb-" + name + "-x.png"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

} // namespace
