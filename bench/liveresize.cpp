// One frame of live resizing: a "scrolling" card window of 200 parts with
// liveResize, its size changed and the bounds-changed handler run (the parts
// anchored, the card and the bars drawn, the port flushed), alternating
// between two sizes (frames per second).
#include "bench/benchproject.h"
#include "card/cardwindow.h"
#include "platform/eventhandlers.h"
#include "platform/fonts.h"
#include "platform/windows.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "appshell/startup.h"
#include "shell/windowmotion.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace pb = projectbuilder;

// Times the bounds-changed handler by calling it directly with an event built by hand. A project
// of 200 mixed parts is opened, its window record is given the scrolling style and the live-resize
// flags, and one event is reused with new bounds for each frame. The event, the windows, the
// globals and the project folder are released in that order at the end.
pb::project twohundredparts() {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Busy";
    w.script = "on resizeWindow\r  global n\r  add 1 to n\rend resizeWindow\r";
    w.backs = {{200, "Back", "", {}}};
    pb::card c;
    c.id = 1000;
    for (UInt32 i = 0; i < 200; ++i) {
        // Classes run 0, 1, 2 in turn and only class 2 carries text: i = 5 gives class 2, id 6 and
        // "Text of part 5".
        const UInt16 cls = UInt16(i % 3 == 2 ? 2 : i % 3);
        c.parts.push_back({cls, 1 + i, "Part " + std::to_string(i), "", cls == 2 ? "Text of part " + std::to_string(i) : ""});
    }
    w.cards = {c};
    p.windows = {w};
    return p;
}

void BM_LiveResizeFrame(benchmark::State& state) {
    if (const std::string failed = benchproject::open(twohundredparts(), "Busy.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    windloc& w = mainglobals.curwind;
    // record is a local copy, so the changes count only once storewindowrecord puts them back. The
    // flags are added with |= so that the others stay.
    windrec record = windowrecord(w);
    record.short2 = windstylescrolling;
    record.flags |= windresizable | windliveresize;
    storewindowrecord(w, record);
    WindowRef window = w.window;
    Rect bounds;
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    EventRef event = 0;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanged, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, 4, &window);
    bool wide = false;
    for (auto _ : state) {
        // Flipping before use makes the first frame 640 by 440 and the next 600 by 400, so no
        // frame repeats the size before it.
        wide = !wide;
        const SInt16 width = wide ? 640 : 600, height = wide ? 440 : 400;
        SizeWindow(window, width, height, true);
        // The top left corner stays where it was before the loop, and the size matches the one
        // just given to SizeWindow.
        Rect now{bounds.top, bounds.left, SInt16(bounds.top + height), SInt16(bounds.left + width)};
        SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof now, &now);
        if (PeditRTRedrawForLiveResize(0, event, nullptr) != noErr) state.SkipWithError("the frame was not drawn");
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    ReleaseEvent(event);
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
}
BENCHMARK(BM_LiveResizeFrame)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
