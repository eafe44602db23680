// The desktop: dragging a window across the screen (frames per second of the
// redraw loop: the window moved, the screen composed), opening windows (bare
// platform windows, and a project's windows by the player's own "open
// window"), and the processor time an idle WaitNextEvent takes while it
// waits (the real clock; with a display the SDL host waits, without one the
// thread sleeps).
#include "appshell/eventloop.h"
#include "bench/benchproject.h"
#include "host/headless.h"
#include "host/sdlhost.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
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

// A hundred bare windows of the platform, made, drawn and composed: no
// project, record, card or message, and the memory of the round before
// taken again, so this is only the platform's share of opening a window
// (BM_OpenProjectWindow below measures the player's).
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

// A project of windows, each showing a card with a button and a field over a
// background with a field, as a user's project holds them.
projectbuilder::project windows(int count) {
    projectbuilder::project p;
    for (int i = 1; i <= count; ++i) {
        projectbuilder::window w;
        w.id = UInt32(100 + i);
        w.name = "Window " + std::to_string(i);
        w.script = "on openWindow\r  global opened\r  add 1 to opened\rend openWindow\r";
        w.backs = {{200, "Back", "", {{2, 1, "Notes"}}}};
        projectbuilder::card c;
        c.id = 1000;
        c.parts = {{1, 10, "Go", "on mouseUp\r  go next card\rend mouseUp\r"},
                   {2, 11, "Text", "", "A field of window " + std::to_string(i)}};
        c.backtexts = {{1, "Notes of window " + std::to_string(i)}};
        w.cards = {c};
        p.windows.push_back(w);
    }
    return p;
}

// The event loop's passes until no event is left: the activation and the
// drawing that an opened or closed window asks for.
void settle() {
    looppass pass;
    do {
        pass.hadevent = true;  // no sleep
        eventpass(pass);
    } while (pass.hadevent);
}

// The player's own "open window" of a project's window, as a user's script
// says it: its records read, its window made, shown and drawn, its open
// messages sent, and the event loop's passes that activate it. The
// arguments: the number of the project's windows already open, and whether
// they lie on one place or cascaded; each round opens one more and closes
// it again, untimed. Aim: under 0.5 ms, however many windows are open.
void BM_OpenProjectWindow(benchmark::State& state) {
    velscreen::configure(1024, 768);
    velhost::HeadlessHost host;
    velhost::install(&host);
    const int already = int(state.range(0));
    if (const std::string failed = benchproject::open(windows(already + 1), "Windows.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        velhost::install(nullptr);
        return;
    }
    Handle vars = NewHandle(0);
    auto statement = [](const std::string& verb, int window) {
        return verb + " window \"Window " + std::to_string(window) + "\"";
    };
    // Stacked on one place, or cascaded as a person leaves them: each window
    // a little lower and to the right of the one before.
    auto place = [&](int window) {
        if (!state.range(1)) return;
        const int left = 10 + 12 * (window % 40), top = 40 + 10 * (window % 40);
        benchproject::statement move("set the rect of window \"Window " + std::to_string(window) + "\" to " +
                                     std::to_string(left) + "," + std::to_string(top) + "," +
                                     std::to_string(left + 400) + "," + std::to_string(top + 300));
        if (move.run(vars) != 0) state.SkipWithError("a window did not move");
    };
    place(1);
    for (int i = 2; i <= already + 1; ++i) {
        if (benchproject::statement(statement("open", i)).run(vars) != 0) state.SkipWithError("a window did not open");
        place(i);
    }
    // The window opened in the rounds is closed in its place, where it opens again.
    if (benchproject::statement(statement("close", already + 1)).run(vars) != 0)
        state.SkipWithError("the window did not close");
    settle();
    benchproject::statement open(statement("open", already + 1)), close(statement("close", already + 1));
    for (auto _ : state) {
        if (open.run(vars) != 0) state.SkipWithError("the window did not open");
        settle();
        state.PauseTiming();
        if (close.run(vars) != 0) state.SkipWithError("the window did not close");
        settle();
        state.ResumeTiming();
    }
    state.counters["windows/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    DisposeHandle(vars);
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
    velhost::install(nullptr);
}
BENCHMARK(BM_OpenProjectWindow)
    ->ArgsProduct({{1, 10, 50}, {0, 1}})
    ->ArgNames({"open", "cascaded"})
    ->Unit(benchmark::kMillisecond);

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
