// An answer dialog under a virtual X server with the SDL host, answered by
// keys that xdotool sends to the player's window. Skipped only when Xvfb
// cannot start.
#include "tests/files/dialogtest.h"
#include "tests/support/drivensdlhost.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include <cstdlib>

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

} // namespace
