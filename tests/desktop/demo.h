// The scripted desktop run: two document windows and a floating palette with
// a menu bar, driven by a minimal event loop of our own over the desktop
// calls, which logs every event it handles and the state of windows and
// menus at chosen steps. The same actions drive the headless host directly
// and a real host through a driver (the Xvfb test sends them with xdotool).
#pragma once

#include "platform/mactypes.h"

#include <functional>
#include <string>
#include <vector>

namespace demo {

// One scripted action. Points are global (h, v).
struct Action {
    enum class Kind { down, move, up, click, key, screenshot, dump, wait };
    Kind kind;
    Point where{0, 0};
    UInt16 modifiers = 0;
    std::string text;  // key name; screenshot name; dump title
    int amount = 0;    // wait ticks
};

// The screen size of the run.
constexpr SInt16 screenwidth = 640;
constexpr SInt16 screenheight = 480;

// The actions of the run.
std::vector<Action> script();

// Opens the windows and the menu bar.
void setup();
// Runs the event loop until finished() says so; the log of what happened.
std::string run(const std::function<bool()>& finished);
// The log so far (dump actions append to it too).
std::string& log();
// Appends the window and menu state under a title.
void dumpstate(const std::string& title);
// Disposes what setup made.
void teardown();

} // namespace demo
