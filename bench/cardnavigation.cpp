// Going to the next card of a 1,000-card project over and over, each card
// drawn in its window with the close and open messages sent (cards per
// second): the first lap, which writes each card of a project from another
// machine once, and the later laps, apart.
#include "bench/benchproject.h"
#include "card/navigation.h"
#include "files/forms.h"
#include "platform/fonts.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "appshell/startup.h"
#include "script/destination.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace pb = projectbuilder;

pb::project thousandcards() {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Cards";
    w.script = "on openCard\r  global n\r  add 1 to n\rend openCard\r";
    w.backs = {{200, "Odd", "", {{0, 1, ""}, {2, 2, "Notes"}}}, {201, "Even", "", {{0, 1, ""}}}};
    for (UInt32 i = 0; i < 1000; ++i) {
        pb::card c;
        c.id = 1000 + i;
        c.back = int(i % 7 == 0 ? 1 : 0);
        c.parts = {{1, 10, "Next", "on mouseUp\r  go next card\rend mouseUp\r"},
                   {2, 11, "Text", "", "A field on card " + std::to_string(i)}};
        if (c.back == 0) c.backtexts = {{2, "Notes of card " + std::to_string(i)}};
        w.cards.push_back(c);
    }
    p.windows = {w};
    return p;
}

void gonext(benchmark::State& state) {
    form next{};
    next.card = formpart{selnext, mainglobals.curwind.cardpos, Handle(), 0};
    if (gotowindow(&next) != 0) state.SkipWithError("going to the next card failed");
}

// Opens the project and goes round its cards the given number of times
// (untimed); then each pass goes to the next card. False, with the error
// noted, when it cannot be opened.
bool start(benchmark::State& state, int laps) {
    if (const std::string failed = benchproject::open(thousandcards(), "Thousand.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return false;
    }
    for (int lap = 0; lap < laps; ++lap)
        for (int i = 0; i < 1000; ++i) gonext(state);
    return true;
}

void finish(benchmark::State& state) {
    state.counters["cards/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
}

// The first lap over a project written by another machine: its buttons do
// not name their font as this machine has it, which the first drawing of
// each card records in them, so each card is written, and committed, when it
// is first left. Timed on the wall clock: the writes' waits for the disk are
// what a person waits for, and processor time leaves them out.
void BM_GoNextCardFirstLap(benchmark::State& state) {
    if (!start(state, 0)) return;
    for (auto _ : state) gonext(state);
    finish(state);
}
BENCHMARK(BM_GoNextCardFirstLap)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The laps after the first: nothing is written.
void BM_GoNextCardLaterLaps(benchmark::State& state) {
    if (!start(state, 1)) return;
    for (auto _ : state) gonext(state);
    finish(state);
}
BENCHMARK(BM_GoNextCardLaterLaps)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
