// Redrawing a card of 40 native push buttons against the same card of 40
// classic rectangle buttons. Aim: the native card within twice the classic.
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "render/controls.h"
#include "render/spot.h"
#include "shell/mainglobals.h"
#include "storage/partlists.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr SInt16 width = 640, height = 480;

void redraw(benchmark::State& state, bool native) {
    fonts::settestmode(true);
    std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
    initmainglobaldefaults();
    mainglobals.colorworld = 1;
    GWorldPtr world = nullptr;
    Rect r{0, 0, height, width};
    NewGWorld(&world, 32, &r, nullptr, nullptr, 0);
    Rect bounds{40, 40, 200, 240};
    Str255 title = {5, 'B', 'e', 'n', 'c', 'h'};
    WindowRef window = NewCWindow(nullptr, &bounds, title, false, 0, kFirstWindowOfClass, false, 0);
    SetPort(world);
    windloc& w = mainglobals.curwind;
    w.window = window;
    w.tool = 100;
    w.backspots = NewHandle(0);
    w.cardspots = NewHandle(0);
    w.wind = NewHandleClear(sizeof(windrec));
    for (int i = 0; i < 40; ++i) {
        spot s{};
        s.style = native ? 201 : 200;
        s.cls = 1;
        defaultspot(&s);
        s.select = 0;
        s.id = UInt32(i + 1);
        SInt16 left = SInt16((i % 5) * 120 + 10), top = SInt16((i / 5) * 56 + 10);
        s.rect = Rect{top, left, SInt16(top + 24), SInt16(left + 100)};
        s.name = NewHandle(6);
        std::memcpy(deref(s.name), "Button", 6);
        s.flags |= spotshowname;
        setspotarea(s, 0, SInt16(3)), setspotarea(s, 2, SInt16(12));
        if (native) make4spot(&s);
        PtrAndHand(&s, w.cardspots, spotsize);
    }
    for (auto _ : state) {
        EraseRect(&r);
        backspot(0);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    putdowncontrols(w.cardspots);
    SetPort(GrafPtr{});
    DisposeWindow(window);
    DisposeGWorld(world);
}

void BM_Classic40(benchmark::State& state) { redraw(state, false); }
void BM_Native40(benchmark::State& state) { redraw(state, true); }
BENCHMARK(BM_Classic40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Native40)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
