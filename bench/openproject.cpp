// Opening a project to its first card, window shown and open messages sent,
// and closing it again: a project of one card against projects of 10,000 and
// 100,000 cards (the argument). Aim: the time does not grow with the number
// of cards (under 20 ms over the one-card project at 100,000). The counter
// "cpu ms" is the processor time of one open.
#include "bench/benchproject.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "appshell/startup.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

namespace pb = projectbuilder;

pb::project cards(UInt32 count) {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Cards";
    w.script = "on openCard\r  global n\r  add 1 to n\rend openCard\r";
    w.backs = {{200, "Notes", "", {{2, 1, "Notes"}}}};
    for (UInt32 i = 0; i < count; ++i) {
        pb::card c;
        c.id = 1000 + i;
        c.parts = {{2, 10, "Text", "", "A field on card " + std::to_string(i)}};
        c.backtexts = {{1, "Notes of card " + std::to_string(i)}};
        w.cards.push_back(c);
    }
    p.windows = {w};
    return p;
}

double cputime() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_OpenProject(benchmark::State& state) {
    const UInt32 count = UInt32(state.range(0));
    const std::string file = "Open" + std::to_string(count) + ".vl45";
    // The project is written and opened once; each pass closes and opens it again.
    if (const std::string failed = benchproject::open(cards(count), file.c_str()); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    cardnavigation::closewindows();
    SInt16 vref;
    SInt32 dirid;
    Str255 name;
    pb::locate(benchproject::folder() / file, &vref, &dirid, name);
    // One open before the timed ones: the first of a run also sets up what
    // every later open finds ready (fonts, the offscreen world).
    if (lowopen(name, vref, dirid, 0) != 0) {
        state.SkipWithError("the project could not be opened");
        return;
    }
    cardnavigation::closewindows();
    double cpu = 0;
    for (auto _ : state) {
        const double started = cputime();
        if (lowopen(name, vref, dirid, 0) != 0) {
            state.SkipWithError("the project could not be opened");
            break;
        }
        cpu += cputime() - started;
        state.PauseTiming();
        cardnavigation::closewindows();
        state.ResumeTiming();
    }
    state.counters["cpu ms"] = cpu * 1000 / double(std::max<std::int64_t>(state.iterations(), 1));
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
}
BENCHMARK(BM_OpenProject)->Arg(1)->Arg(10000)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
