// Lists and text records: drawing a page of a 100,000-row list, scrolling it
// one row, and a key typed at the end of a 30,000-character text record
// (wrapping, its end in view). Aim: under 1 ms each.
#include "host/headless.h"
#include "platform/fonts.h"
#include "platform/lists.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/textedit.h"
#include "platform/windows.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times drawing and typing in a headless 600 by 600 window. Each benchmark makes its own World
// first, which leaves the window as the current port, then builds a list or text record in it and
// disposes of that before World's destructor closes the window. Building happens outside the timed
// loops, which repeat a single update, scroll or key.
struct World {
    World() {
        fonts::settestmode(true);
        velscreen::configure(1024, 768);
        velhost::install(&host);
        Rect r{60, 40, 660, 640};
        (void)CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &r, &window);
        ShowWindow(window);
        SetPortWindowPort(window);
        TextFont(0);
        TextSize(12);
    }
    ~World() {
        DisposeWindow(window);
        velhost::install(nullptr);
    }
    velhost::HeadlessHost host;
    WindowRef window = 0;
};

ListHandle bigList(World& world) {
    Rect view{10, 10, 10 + 30 * 16, 300};
    ListBounds bounds{0, 0, 0, 1};
    // Drawing starts switched off, so that filling 100,000 rows does not draw them;
    // LSetDrawingMode turns it on at the end. The view is 480 pixels high, exactly 30 rows of 16.
    ListHandle list = LNew(&view, &bounds, Point{16, 0}, nullptr, world.window, false, false, false, true);
    LAddRow(100000, 0, list);
    for (SInt32 r = 0; r < 100000; ++r) {
        std::string text = "Line number " + std::to_string(r + 1) + " of the list";
        LSetCell(text.data(), SInt16(text.size()), Cell{r, 0}, list);
    }
    // Selects rows 50000, 50003, 50006 and 50009, which the scroll below brings to the top of the
    // view, so the page drawn has both kinds of row.
    for (SInt32 r = 50000; r < 50010; r += 3) LSetSelect(true, Cell{r, 0}, list);
    LScroll(0, 50000, list);
    LSetDrawingMode(true, list);
    return list;
}

void BM_ListUpdatePage(benchmark::State& state) {
    World world;
    ListHandle list = bigList(world);
    for (auto _ : state) LUpdate(RgnHandle(), list);
    LDispose(list);
}
BENCHMARK(BM_ListUpdatePage)->Unit(benchmark::kMicrosecond);

void BM_ListScrollOneRow(benchmark::State& state) {
    World world;
    ListHandle list = bigList(world);
    SInt32 step = 1;
    for (auto _ : state) {
        LScroll(0, step, list);
        // Going back and forth keeps the top row at 50000 or 50001, far from the end of the list.
        step = -step;
    }
    LDispose(list);
}
BENCHMARK(BM_ListScrollOneRow)->Unit(benchmark::kMicrosecond);

// Counts the pieces of text drawn, so the figures show the drawing happened.
long drawn = 0;
void countingdraw(SInt16 first, SInt16 count, const UInt8* text) {
    ++drawn;
    DrawText(text, first, count);
}

void BM_TextKeyAtEnd(benchmark::State& state) {
    World world;
    Rect r{10, 10, 590, 400};
    TEHandle te = TENew(&r, &r);
    std::string text;
    // Eleven 11-character pieces and a return make 122 characters a paragraph; 245 paragraphs and
    // ten pieces come to exactly 30,000.
    for (int i = 0; text.size() < 30000; ++i) text += (i % 12 == 11) ? "\r" : "some words ";
    text.resize(30000);
    auto reset = [&] {
        TESetText(text.data(), SInt32(text.size()), te);
        TESetSelect(30000, 30000, te);
        TESelView(te);
    };
    TESetDrawHook(countingdraw, te);
    TEAutoView(true, te);
    reset();
    TEActivate(te);
    drawn = 0;
    int typed = 0;
    for (auto _ : state) {
        TEKey('a', te);
        // Typing lengthens the text, so it is put back after 500 keys, untimed, to keep the length
        // between 30,000 and 30,500 characters.
        if (++typed == 500) {
            state.PauseTiming();
            reset();
            typed = 0;
            state.ResumeTiming();
        }
    }
    state.counters["drawn per key"] = benchmark::Counter(double(drawn) / double(state.iterations()));
    TEDispose(te);
}
BENCHMARK(BM_TextKeyAtEnd)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
