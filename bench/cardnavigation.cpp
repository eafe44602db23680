// Going to the next card of a 1,000-card project over and over, each card
// drawn in its window with the close and open messages sent (cards per
// second).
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

// The argument is the number of laps made before the timed one: on the first
// lap each card's field texts take this machine's font numbers and the card
// is written and committed when it is left; later laps write nothing.
void BM_GoNextCard(benchmark::State& state) {
    if (const std::string failed = benchproject::open(thousandcards(), "Thousand.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    form next{};
    for (int64_t lap = 0; lap < state.range(0); ++lap)
        for (int i = 0; i < 1000; ++i) {
            next.card = formpart{selnext, mainglobals.curwind.cardpos, Handle(), 0};
            (void)gotowindow(&next);
        }
    for (auto _ : state) {
        next.card = formpart{selnext, mainglobals.curwind.cardpos, Handle(), 0};
        if (gotowindow(&next) != 0) state.SkipWithError("going to the next card failed");
    }
    state.counters["cards/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
}
BENCHMARK(BM_GoNextCard)->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
