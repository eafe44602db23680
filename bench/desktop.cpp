// The desktop: dragging a window across the screen (frames per second of the
// redraw loop: the window moved, the screen composed), opening windows, and
// the processor time an idle WaitNextEvent takes while it waits (the real
// clock; with a display the SDL host waits, without one the thread sleeps).
#include "host/headless.h"
#include "host/sdlhost.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/windows.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

Rect rect(int left, int top, int right, int bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

WindowRef newwindow(const Rect& r) {
    WindowRef w = 0;
    (void)CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &r, &w);
    unsigned char title[] = "\x06Window";
    SetWTitle(w, title);
    ShowWindow(w);
    SetPortWindowPort(w);
    Rect all = rect(0, 0, r.right - r.left, r.bottom - r.top);
    RGBColor face{0xE0E0, 0xEEEE, 0xFFFF};
    RGBForeColor(&face);
    PaintRect(&all);
    BeginUpdate(w);
    EndUpdate(w);
    return w;
}

// Each step of the drag is one frame: the mouse moves, the window follows,
// the screen is composed again where it changed.
void BM_DragAcrossTheScreen(benchmark::State& state) {
    velscreen::configure(1024, 768);
    velhost::HeadlessHost host;
    velhost::install(&host);
    DrawMenuBar();
    std::vector<WindowRef> others;
    for (int i = 0; i < 4; ++i) others.push_back(newwindow(rect(40 + 200 * i, 300, 240 + 200 * i, 600)));
    WindowRef w = newwindow(rect(20, 80, 420, 380));
    constexpr int steps = 200;
    for (auto _ : state) {
        Rect r;
        GetWindowBounds(w, kWindowContentRgn, &r);
        Point start{SInt16(r.top - 10), SInt16(r.left + 100)};
        host.drag(start, Point{SInt16(start.v + 200), SInt16(start.h + 500)}, steps);
        EventRecord e;
        while (!host.finished())
            if (WaitNextEvent(mDownMask, &e, 0, 0)) DragWindow(w, e.where, nullptr);
        MoveWindow(w, 20, 80, false);
        velscreen::update();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * steps, benchmark::Counter::kIsRate);
    DisposeWindow(w);
    for (WindowRef o : others) DisposeWindow(o);
    velhost::install(nullptr);
}
BENCHMARK(BM_DragAcrossTheScreen)->Unit(benchmark::kMillisecond);

void BM_OpenHundredWindows(benchmark::State& state) {
    velscreen::configure(1024, 768);
    velhost::HeadlessHost host;
    velhost::install(&host);
    std::vector<WindowRef> windows;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            int left = 20 + (i % 10) * 60, top = 60 + (i / 10) * 50;
            windows.push_back(newwindow(rect(left, top, left + 320, top + 240)));
        }
        velscreen::update();
        state.PauseTiming();
        for (WindowRef w : windows) DisposeWindow(w);
        windows.clear();
        state.ResumeTiming();
    }
    state.counters["windows/s"] = benchmark::Counter(double(state.iterations()) * 100, benchmark::Counter::kIsRate);
    velhost::install(nullptr);
}
BENCHMARK(BM_OpenHundredWindows)->Unit(benchmark::kMillisecond);

// Half a second of waiting for an event that does not come: the wall time is
// the wait; the processor time should be next to nothing.
void BM_IdleWaitNextEvent(benchmark::State& state) {
    velclock::setmode(velclock::Mode::real);
    velscreen::configure(640, 480);
    std::unique_ptr<velhost::SdlHost> sdl;
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        sdl = std::make_unique<velhost::SdlHost>();
        if (sdl->started())
            velhost::install(sdl.get());
        else
            sdl.reset();
    }
    EventRecord e;
    for (auto _ : state) WaitNextEvent(everyEvent & ~(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask | osMask), &e, 30, 0);
    state.SetLabel(sdl ? "SDL host" : "no host");
    velhost::install(nullptr);
}
BENCHMARK(BM_IdleWaitNextEvent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace

BENCHMARK_MAIN();
