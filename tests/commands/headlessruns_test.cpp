// Headless runs driven by input steps, as people and CI drive the player:
// handlers that loop on the clock end as they would in a window, on the
// run's own clock; looks at the user's hand take no step unless the handler
// waits for the user; a key step lets go of its key once its handlers have
// had it; dialogs and sheets answer by themselves once no step is left;
// waits of any length pass; the pop-up menus stay open until a click.
#include "appshell/startup.h"
#include "tests/support/playerprocess.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"
#include "tools/makedemo/demobuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One window whose content's top left is at 100,100 on the screen: each
// button at its rectangle (top left bottom right, in the window), so a click
// on a button is at its left + 145, top + 115 on the screen.
const char* const mainsource = R"(window "W" rect 100 100 500 700
background "B"
card "C" background "B"
script
on openCard
  new menu "Pick"
  repeat 3
    insert item after menu "Pick"
  end repeat
  set the name of item 1 of menu "Pick" to "Alpha"
  set the name of item 2 of menu "Pick" to "Beta"
  set the name of item 3 of menu "Pick" to "Gamma"
  set the style of button "P" to popupMenu
  set the popupData of button "P" to "Alpha;Beta;Gamma"
end openCard
on readhand
  repeat 3
    get the mouseH
  end repeat
  put "read"
end readhand
on arrowKey k
  listKey card field "L", numToChar(31)
  put "lk done"
end arrowKey
on sheetButton b
  global g
  put b into g
  put "sheet" && b
end sheetButton
on quitVelmora
  if the selectedChunk is not empty then put word 1 to 4 of the selectedChunk
end quitVelmora
end script
button 200 "Busy" rect 10 10 40 100
script
on mouseUp
  put the ticks into t
  repeat until the ticks > t + 60
  end repeat
  put "busy done"
end mouseUp
end script
button 200 "Millis" rect 10 110 40 200
script
on mouseUp
  put the milliseconds into m
  repeat until the milliseconds > m + 1000
  end repeat
  put "millis done"
end mouseUp
end script
button 200 "Sound" rect 10 210 40 300
script
on mouseUp
  play file "tone.wav"
  repeat until the sound is "done"
  end repeat
  put "sound done"
end mouseUp
end script
button 200 "Agree" rect 10 310 40 400
script
on mouseUp
  put the ticks into t
  put the milliseconds into m
  put the seconds into s
  wait 600
  put (the ticks - t) div 60 && (the milliseconds - m) div 1000 && the seconds - s
end mouseUp
end script
button 200 "Secs" rect 10 410 40 500
script
on mouseUp
  put the seconds into s
  put the ticks into t
  wait until the seconds > s + 2
  put "secs" && (the ticks - t <= 180)
end mouseUp
end script
button 200 "Reads" rect 50 10 80 100
script
on mouseUp
  repeat with i = 1 to 10
    get the clickH
  end repeat
  put "reads done"
end mouseUp
end script
button 200 "Count" rect 50 110 80 200
script
on mouseUp
  global n
  add 1 to n
  repeat 5
    get the mouseH
  end repeat
  put "up" && n && the mouseH
end mouseUp
end script
button 200 "Cancel" rect 50 210 80 300
script
on mouseUp
  repeat with i = 1 to 10
    if the commandKey is down then exit repeat
  end repeat
  put "i" && i
end mouseUp
end script
button 200 "Sheet" rect 50 310 80 400
script
on mouseUp
  alert sheet "Go on?" with "No" or "Yes"
end mouseUp
end script
button 200 "SheetWait" rect 50 410 80 500
script
on mouseUp
  global g
  put empty into g
  alert sheet "Go on?" with "No" or "Yes"
  wait until g is not empty
  put "waited" && g
end mouseUp
end script
button 200 "Three" rect 90 10 120 100
script
on mouseUp
  put 1
  put 2
  put 3
end mouseUp
end script
button 200 "Long" rect 90 110 120 200
script
on mouseUp
  wait 1000000 seconds
  wait 2147483647
  put "long done"
end mouseUp
end script
button 200 "Ticks" rect 90 210 120 300
script
on mouseUp
  put "ticks" && (the ticks >= 100000000)
end mouseUp
end script
button 200 "Down" rect 90 310 120 400
script
on mouseDown
  put "mouse" && the mouse
end mouseDown
end script
button 200 "Within" rect 90 410 120 500
script
on mouseWithin
  global previous, seen
  if previous is not empty and the ticks - previous > 40 then put "slow"
  put the ticks into previous
  add 1 to seen
  if seen = 4 then put "four"
end mouseWithin
end script
button 200 "Pop" rect 130 10 160 100
script
on mouseUp
  popUp menu "Pick" at 20,260
  put "popped [" & the result & "]"
end mouseUp
end script
button 200 "Helper" rect 130 260 160 350
script
on mouseUp
  get hand()
  get hand()
  get hand()
  get hand()
  put "helper" && it
end mouseUp
function hand
  return the optionKey
end hand
end script
button 200 "P" rect 130 110 150 250
script
on mouseUp v
  put "chose" && v
end mouseUp
end script
field 300 "F" rect 200 10 230 390
text
abcdefghijklmnopqrstuvwxyz
end text
field 303 "L" rect 170 400 390 590
text
one
two
three
four
five
six
seven
eight
nine
ten
eleven
twelve
end text
button 200 "Under" rect 250 10 390 300
script
on mouseUp
  put "under hit"
end mouseUp
end script
)";

// A card whose opening reads the mouse at one place three times and waits
// on the clock, and whose closing reads the mouse three times.
const char* const opensource = R"(window "W" rect 100 100 300 300
background "B"
card "C" background "B"
script
on openCard
  repeat 3
    get the mouseH
  end repeat
  put the ticks into t
  repeat until the ticks > t + 30
  end repeat
  put "opened"
end openCard
on closeCard
  get the mouseLoc
  get the mouseLoc
  get the mouseLoc
  put "closed"
end closeCard
end script
)";

// A card whose first idle message waits on the clock, then quits.
const char* const idlesource = R"(window "W" rect 100 100 300 300
background "B"
card "C" background "B"
script
on idle
  global done
  if done is empty then
    put true into done
    put the ticks into t
    repeat until the ticks > t + 30
    end repeat
    put "idled"
    quit
  end if
end idle
end script
)";

class HeadlessRuns : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir;
        build(mainsource, "Main.vl45");
        build(opensource, "Open.vl45");
        build(idlesource, "Idle.vl45");
        testsupport::writesinewav(dir->path() / "tone.wav", 440, 22050, 1.0);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    static void build(const char* text, const char* name) {
        demo::source source;
        std::string error;
        ASSERT_TRUE(demo::parse(text, &source, &error)) << error;
        prepareglobals(0, nullptr);
        const bool built = demo::build(source, dir->path() / name, &error);
        releaseglobals();
        ASSERT_TRUE(built) << error;
    }

    // Runs the player headless on a copy of the project with the steps (none
    // when empty) and statements; what it printed and how it ended.
    static std::string run(const std::string& project, const std::string& steps,
                           const std::vector<std::string>& statements, bool quit) {
        fs::copy_file(dir->path() / project, dir->path() / "Run.vl45", fs::copy_options::overwrite_existing);
        std::string command = "cd '" + dir->path().string() + "' && ASAN_OPTIONS=detect_leaks=0 timeout -k 5 60 '" +
                              testsupport::playerprogram().string() + "' --headless --messages";
        if (quit) command += " --quit";
        if (!steps.empty()) {
            std::ofstream(dir->path() / "steps.txt") << steps;
            command += " --script steps.txt";
        }
        command += " Run.vl45";
        for (const std::string& s : statements) command += " '" + s + "'";
        return testsupport::runcommand(command + " 2>/dev/null; echo \"exit $?\"");
    }

    static testsupport::TempDir* dir;
};

testsupport::TempDir* HeadlessRuns::dir = nullptr;

TEST_F(HeadlessRuns, HandlersEndAsInAWindowAndTakeNoStepMeantForLater) {
    const struct {
        const char* what;
        const char* project;
        const char* steps;  // none when empty
        std::vector<std::string> statements;
        bool quit;
        const char* output;
    } cases[] = {
        // The run's clock moves while a handler runs: loops on it end.
        {"a busy wait on the ticks", "Main.vl45", "click 155 125\n", {}, true, "busy done\nexit 0\n"},
        {"a busy wait on the milliseconds", "Main.vl45", "click 255 125\n", {}, true, "millis done\nexit 0\n"},
        {"a busy wait on a sound", "Main.vl45", "click 355 125\n", {}, true, "sound done\nexit 0\n"},
        {"the clocks agree across a wait", "Main.vl45", "click 455 125\n", {}, true, "10 10 10\nexit 0\n"},
        {"a wait until the seconds", "Main.vl45", "click 555 125\n", {}, true, "secs true\nexit 0\n"},
        {"a busy wait with steps left, no quit", "Main.vl45", "click 155 125\nclick 255 125\nkey q cmd\n", {},
         false, "busy done\nmillis done\nexit 0\n"},
        {"a busy wait in an opening left open", "Open.vl45", "", {"quit"}, false, "opened\nclosed\nexit 0\n"},
        {"a busy wait in an idle handler left open", "Idle.vl45", "", {}, false, "idled\nexit 0\n"},
        // Reading the hand is no wait for the user, however often.
        {"reads of a click", "Main.vl45", "click 155 165\n", {}, true, "reads done\nexit 0\n"},
        {"three clicks read the mouse", "Main.vl45", "click 230 165\nclick 250 165\nclick 270 165\nwait 2\n", {},
         true, "up 1 130\nup 2 150\nup 3 170\nexit 0\n"},
        {"a cancel check in a work loop", "Main.vl45", "click 355 165\n", {}, true, "i 10\nexit 0\n"},
        {"a helper that reads a key, called from four lines", "Main.vl45", "click 405 245\n", {}, true,
         "helper up\nexit 0\n"},
        {"a statement that reads the mouse", "Main.vl45", "", {"readhand", "put \"after\""}, true,
         "read\nafter\nexit 0\n"},
        {"an opening and a closing that read the mouse, no steps", "Open.vl45", "", {}, true,
         "opened\nclosed\nexit 0\n"},
        {"a mouseDown handler sees the button held", "Main.vl45", "down 455 205\nup\n", {}, true,
         "mouse down\nexit 0\n"},
        // A key step lets go once its press was taken.
        {"listKey under a held arrow key", "Main.vl45", "key down\n", {}, true, "lk done\nexit 0\n"},
        {"listKey under a held arrow key, no quit", "Main.vl45", "key down\nkey q cmd\n", {}, false,
         "lk done\nexit 0\n"},
        // A sheet answers by itself once no step is left.
        {"an alert sheet", "Main.vl45", "click 455 165\n", {}, true, "sheet Yes\nexit 0\n"},
        {"a wait on a sheet's answer", "Main.vl45", "click 555 165\n", {}, true, "sheet Yes\nwaited Yes\nexit 0\n"},
        // A command-period is a step like any other.
        {"a command-period after a click", "Main.vl45", "click 155 205\nkey . cmd\nwait 2\n", {}, true,
         "1\n2\n3\nexit 0\n"},
        // Long waits pass at once on the run's clock, and are as long as written.
        {"long waits in a handler", "Main.vl45", "click 255 205\n", {}, true, "long done\nexit 0\n"},
        {"a long wait step", "Main.vl45", "wait 100000000\nclick 355 205\n", {}, true, "ticks true\nexit 0\n"},
        // A tracking loop sees the mouse where it went before the button goes up.
        {"a selection dragged in a field", "Main.vl45", "down 115 315\nmove 150 315\nmove 200 315\nup\n", {}, true,
         "char 1 to 14\nexit 0\n"},
        // "mouseWithin" about twice a second over a resting mouse.
        {"mouseWithin with idleTicks 60", "Main.vl45", "move 555 205\nwait 130\n", {"set the idleTicks to 60"},
         true, "four\nexit 0\n"},
        // Pop-up menus stay open after a click until a click, a key or the end of the steps.
        {"escape closes a popup button's menu", "Main.vl45", "click 250 240\nkey escape\nwait 5\n", {}, true,
         "exit 0\n"},
        {"the end of the steps closes it", "Main.vl45", "click 250 240\n", {}, true, "exit 0\n"},
        {"a click that closes it goes no further", "Main.vl45", "click 250 240\nclick 200 470\nwait 5\n", {}, true,
         "exit 0\n"},
        {"a click chooses from it", "Main.vl45", "click 250 240\nclick 250 276\nwait 5\n", {}, true,
         "chose 3\nexit 0\n"},
        {"a pop-up after a click chooses nothing by itself", "Main.vl45",
         "click 155 245\nmove 150 386\nclick 150 386\nwait 5\n", {}, true, "popped [Beta]\nexit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.project, c.steps, c.statements, c.quit), c.output);
    }
}

// The same steps give the same messages, the clock's readings included: a
// headless run's clock is its own, so its random numbers repeat from run to
// run as well.
TEST_F(HeadlessRuns, TheSameStepsGiveTheSameMessages) {
    const std::string steps = "click 230 165\nwait 17\nclick 155 125\n";
    const std::vector<std::string> statements = {"put the random of 1000000 && the ticks && the milliseconds"};
    const std::string first = run("Main.vl45", steps, statements, true);
    EXPECT_NE(first.find("busy done\nexit 0\n"), std::string::npos) << first;
    EXPECT_EQ(run("Main.vl45", steps, statements, true), first);
}

// In a window the ticks count from the system's start, as the milliseconds
// do, and the random numbers, seeded from the ticks, differ from launch to
// launch.
TEST_F(HeadlessRuns, InAWindowTheTicksCountFromTheSystemsStart) {
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    auto launch = [&] {
        fs::copy_file(dir->path() / "Open.vl45", dir->path() / "Run.vl45", fs::copy_options::overwrite_existing);
        return testsupport::runcommand("cd '" + dir->path().string() + "' && DISPLAY='" + server.display() +
                                       "' VELMORA_HOST=sdl WAYLAND_DISPLAY= VELMORA_AUDIO=none timeout -k 5 60 '" +
                                       testsupport::playerprogram().string() +
                                       "' --messages Run.vl45 'put the random of 1000000000 && the ticks' quit "
                                       "2>/dev/null");
    };
    std::istringstream one(launch()), two(launch());
    std::string opened;
    long random1 = 0, random2 = 0;
    double ticks1 = 0, ticks2 = 0;
    one >> opened >> random1 >> ticks1;
    two >> opened >> random2 >> ticks2;
    EXPECT_GE(ticks1, uptime * 60);
    EXPECT_GT(ticks2, ticks1);
    EXPECT_NE(random1, random2);
}

} // namespace
