// Redrawing a card of 40 native push buttons against the same card of 40
// classic rectangle buttons, on the card of an open project (drawing a
// native button notes its run-time state in the card's record). Aim: the
// native card within twice the classic.
#include "bench/benchproject.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "render/controls.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr SInt16 width = 640, height = 480;
constexpr int count = 40;

// A card of 40 buttons of the style.
projectbuilder::project buttons(UInt16 style) {
    namespace pb = projectbuilder;
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Buttons";
    w.backs = {{200, "", "", {}}};
    pb::card c;
    c.id = 300;
    for (int i = 0; i < count; ++i) c.parts.push_back({1, UInt32(i + 1), "Button", "", "", style});
    w.cards = {c};
    p.windows = {w};
    return p;
}

void redraw(benchmark::State& state, bool native) {
    if (const std::string failed = benchproject::open(buttons(native ? 201 : 200), "Buttons.vl45");
        !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    windloc& w = mainglobals.curwind;
    // Five buttons a row, each showing its name.
    for (int i = 0; i < count; ++i) {
        spot s = getspot(w.cardspots, i);
        const SInt16 left = SInt16((i % 5) * 120 + 10), top = SInt16((i / 5) * 56 + 10);
        s.rect = Rect{top, left, SInt16(top + 24), SInt16(left + 100)};
        s.flags |= spotshowname;
        setspotarea(s, 0, SInt16(3)), setspotarea(s, 2, SInt16(12));
        if (native) make4spot(&s);
        putspot(w.cardspots, i, s);
    }
    GWorldPtr world = nullptr;
    Rect r{0, 0, height, width};
    (void)NewGWorld(&world, 32, &r, nullptr, nullptr, 0);
    SetPort(world);
    for (auto _ : state) {
        EraseRect(&r);
        backspot(0);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    SetPort(GetWindowPort(w.window));
    DisposeGWorld(world);
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
}

void BM_Classic40(benchmark::State& state) {
    redraw(state, false);
}
void BM_Native40(benchmark::State& state) {
    redraw(state, true);
}
BENCHMARK(BM_Classic40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Native40)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
