// Object commands on a card of a real project window: 10,000 show and hide
// of a button with the screen locked, and move of a button along 1,000
// points into a variable (points per second).
#include "platform/fonts.h"
#include "platform/memory.h"
#include "script/path.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "appshell/startup.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace pb = projectbuilder;

// Times two script handlers by sending their messages to an open card. world writes and opens a
// one-button project holding this script, and timed sends one message a pass, so the repetition is
// inside the script: 5,000 rounds of hide and show make 10,000 commands, and the first point plus
// 999 appended ones make 1,000, from 10,10 to 109,259. The counts given to timed must change along
// with these loops.
const char* const script =
    "on showhide\r  lock screen\r  repeat 5000\r    hide card button 1\r    show card button 1\r  end repeat\r"
    "  unlock screen\rend showhide\r"
    "on movealong\r  put \"10,10\" into pts\r  repeat with i = 1 to 999\r"
    "    put \",\" & (10 + i mod 300) & \",\" & (10 + i div 4) after pts\r  end repeat\r"
    "  move card button 1 to pts into v\rend movealong\r";

// One card with a button and the handlers, open in its window.
class world {
public:
    explicit world(benchmark::State& state) {
        fonts::settestmode(true);
        prepareglobals(0, nullptr);
        cardnavigation::makeoffscreen();
        // Only null lists are made, so that those already set up are kept.
        for (Handle* list : {&mainglobals.recent, &mainglobals.forthcards, &mainglobals.pushed})
            if (!*list) *list = NewHandle(0);
        folder_ = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        pb::project p;
        pb::window w;
        w.id = 100;
        w.name = "Objects";
        w.backs = {{200, "Plain", "", {}}};
        pb::card c;
        c.id = 1000;
        c.script = script;
        c.parts = {{1, 10, "Mover", ""}};
        w.cards = {c};
        p.windows = {w};
        const std::filesystem::path path = folder_ / "Objects.vl45";
        SInt16 vref;
        SInt32 dirid;
        Str255 name;
        // The conditions run left to right, as lowopen needs what locate fills in. A constructor
        // cannot return a failure; the error set on state keeps the loop in timed from running.
        if (pb::write(path, p) != noErr || pb::locate(path, &vref, &dirid, name) != noErr ||
            lowopen(name, vref, dirid, 0) != 0)
            state.SkipWithError("the project could not be opened");
    }
    ~world() {
        cardnavigation::closewindows();
        releaseglobals();
        std::filesystem::remove_all(folder_);
    }
    // A copy's destructor would close the windows and remove the folder a second time.
    world(const world&) = delete;
    world& operator=(const world&) = delete;

private:
    std::filesystem::path folder_;
};

void timed(benchmark::State& state, const unsigned char* message, double items) {
    world w(state);
    for (auto _ : state)
        if (OSErr err = cardsend(message, 0, mainglobals.curwind.window)) {
            state.SkipWithError(("the handler failed with " + std::to_string(err)).c_str());
            break;
        }
    // Passes times commands: 3 passes of showhide report 30,000 items, from which the library
    // works out items per second.
    state.SetItemsProcessed(SInt64(double(state.iterations()) * items));
}

// The message starts with its length: octal 010 is the 8 letters of showhide.
void ShowHideLocked(benchmark::State& state) { timed(state, reinterpret_cast<const unsigned char*>("\010showhide"), 10000); }
void MoveAlongPoints(benchmark::State& state) { timed(state, reinterpret_cast<const unsigned char*>("\012movealong"), 1000); }

BENCHMARK(ShowHideLocked)->Unit(benchmark::kMillisecond);
BENCHMARK(MoveAlongPoints)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
