// Handlers that wait for the user's hand (a click, the button, a modifier
// key) in the player run headless with input steps: the steps go on while
// such a handler waits, and once the steps have run out with a quit the
// wait ends the run instead of spinning for good.
#include "appshell/startup.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(WaitForTheUserInThePlayer, TheStepsReachTheWaitAndAWaitPastTheLastStepEndsTheRun) {
    testsupport::TempDir dir;
    const std::string place = "set the rect of window 1 to 100,100,500,400";
    const char* twoclicks = "click 300 250\nwait 5\nclick 300 250\nwait 5\n";
    const struct {
        const char* what;
        const char* wait;   // what the card's mouseUp runs between "put 1" and "put 2"
        const char* steps;  // none when empty
        std::vector<std::string> statements;
        const char* output;
    } cases[] = {
        {"wait until the mouseClick", "wait until the mouseClick", twoclicks, {place}, "1\n2\nexit 0\n"},
        {"repeat until the mouseClick", "repeat until the mouseClick\r  end repeat", twoclicks, {place},
         "1\n2\nexit 0\n"},
        {"wait until the mouse is down", "wait until the mouse is down",
         "click 300 250\nwait 5\ndown 300 250\nwait 5\nup\nwait 5\n", {place}, "1\n2\nexit 0\n"},
        {"wait while the optionKey is up", "wait while the optionKey is up",
         "click 300 250\nwait 5\nmove 300 250 option\nwait 5\nmove 300 250\nwait 5\n", {place}, "1\n2\nexit 0\n"},
        {"a loop on the mouse location", "repeat until the mouseH > 250\r  end repeat",
         "click 300 250\nwait 5\nmove 380 250\nwait 5\n", {place}, "1\n2\nexit 0\n"},
        // Nothing comes after the last step: the run ends, as a failure.
        {"the click never comes", "wait until the mouseClick", "click 300 250\nwait 5\n", {place}, "1\nexit 1\n"},
        {"a launch statement with no steps", "", "", {"wait until the mouseClick", "put 3"}, "exit 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepareglobals(0, nullptr);
        // The handler waits at the first click only: the input that ends a
        // wait may reach the card after it.
        const std::string script = std::string("on mouseUp\r  global waited\r  if waited is true then exit mouseUp\r"
                                               "  put true into waited\r  put 1\r  ") +
                                   c.wait + "\r  put 2\rend mouseUp\r";
        fs::remove(dir / "Wait.vl45");
        ASSERT_EQ(projectbuilder::write(dir / "Wait.vl45", projectbuilder::onecard({}, script)), noErr);
        releaseglobals();
        std::vector<std::string> arguments = {"--messages"};
        if (*c.steps) {
            std::ofstream(dir / "steps.txt") << c.steps;
            arguments.insert(arguments.end(), {"--script", "steps.txt"});
        }
        arguments.push_back("Wait.vl45");
        arguments.insert(arguments.end(), c.statements.begin(), c.statements.end());
        EXPECT_EQ(testsupport::runheadless(dir.path(), arguments), c.output);
    }
}

} // namespace
