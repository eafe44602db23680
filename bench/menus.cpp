// Building the menu bar from a menu set of 16 project menus of 100 items
// each (the whole bar made again: every menu and item, bars per second).
#include "card/navigation.h"
#include "platform/fonts.h"
#include "state/mainglobals.h"
#include "shell/menubar.h"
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

// Times buildmenubar over 1,600 items. The project is written to a temporary folder, reopened and
// shown, and its 16 menus are inserted once; each timed pass then only calls buildmenubar. Menus,
// windows and globals are released before the folder is removed.
pb::project sixteenmenus() {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.backs = {{200, "", "", {}}};
    w.cards = {{300, "", "", 0, {}, {}}};
    p.windows = {w};
    for (UInt32 m = 0; m < 16; ++m) {
        pb::menu menu;
        menu.id = 100 + m;
        menu.name = "Menu " + std::to_string(m + 1);
        for (UInt32 i = 0; i < 100; ++i) menu.items.push_back({i + 1, "Item " + std::to_string(i + 1), ""});
        p.menus.push_back(menu);
    }
    return p;
}

void BM_BuildMenuBar(benchmark::State& state) {
    fonts::settestmode(true);
    prepareglobals(0, nullptr);
    cardnavigation::makeoffscreen();
    // The process id keeps runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "Menus.vl45";
    starfile* project = nullptr;
    // The order matters: project is assigned only once the file is written, and shown only once it
    // is non-null. A non-zero result of showwindow counts as failure.
    if (pb::write(path, sixteenmenus()) != noErr || !(project = pb::openproject(path)) ||
        cardnavigation::showwindow(project, 1, 1)) {
        state.SkipWithError("the project could not be written or opened");
        return;
    }
    mainglobals.lockmenus = 0;
    // Menus are passed as 1 to 16 here, not by their ids 100 to 115, and a non-zero result marks
    // the run as an error.
    for (SInt32 n = 1; n <= 16; ++n)
        if (lowinsert(project, n, nullptr, 0, 32767, menuInBar, false)) state.SkipWithError("a menu was not inserted");
    for (auto _ : state) buildmenubar();
    state.counters["bars/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    closemenus(true);
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildMenuBar)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
