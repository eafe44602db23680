// The paint tools on a full-card 1024 x 768 bitmap graphic: a bucket fill
// (aim: under 10 ms), a 1,000-pixel brush stroke (stamps per second) and the
// lasso's content mask of the whole bitmap.
#include "bench/benchproject.h"

#include "card/painting.h"
#include "card/paintselect.h"
#include "card/tools.h"
#include "platform/memory.h"
#include "render/spot.h"
#include "storage/partlists.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

namespace pb = projectbuilder;

constexpr SInt16 width = 1024, height = 768;

// Opens a project of one card holding one blank full-card bitmap, open for
// painting; false when that failed.
bool openbitmap(benchmark::State& state) {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Paint";
    w.backs = {{200, "A", "", {}}};
    pb::card c;
    c.id = 1000;
    c.name = "One";
    w.cards = {c};
    p.windows = {w};
    if (std::string failed = benchproject::open(p, "Paint.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return false;
    }
    Handle parts = mainglobals.curwind.cardspots;
    spot s{};
    defaultspot(&s);
    s.style = 105;
    s.cls = 0;
    s.select = 0;
    s.id = 900;
    s.rect = Rect{0, 0, height, width};
    s.pen[2] = -1;
    s.contents = NewHandleClear(Size(width) * height);
    const UInt16 colour = 1;
    std::memcpy(s.classwords, &colour, 2);
    (void)PtrAndHand(&s, parts, sizeof s);
    mainglobals.fillpat = 11;  // black
    mainglobals.fillfore = 255;
    mainglobals.fillback = 0;
    mainglobals.filled = 1;
    mainglobals.dragspeed = 0;
    if (putupbits(parts, SInt16(spotcount(parts) - 1), 0) != 0) {
        state.SkipWithError("the bitmap could not be opened");
        return false;
    }
    return true;
}

void closeall() {
    mainglobals.allowemptypaint = 1;
    (void)putdownbmap();
    cardnavigation::closewindows();
    releaseglobals();
    std::error_code ignored;
    std::filesystem::remove_all(benchproject::folder(), ignored);
}

// Each fill alternates the region between black and blank over a grid of
// lines, so every round fills about half a million pixels.
void BM_BucketFill1024x768(benchmark::State& state) {
    if (!openbitmap(state)) return;
    bool black = true;
    for (auto _ : state) {
        mainglobals.fillfore = black ? 255 : 0;
        mainglobals.curwind.tool = 301;
        if (handletools(Point{5, 5}, Point{5, 5}, sourceclick) != 0) {
            state.SkipWithError("the bucket did not paint");
            break;
        }
        black = !black;
    }
    closeall();
}
BENCHMARK(BM_BucketFill1024x768)->Unit(benchmark::kMillisecond);

void BM_BrushStroke1000(benchmark::State& state) {
    if (!openbitmap(state)) return;
    mainglobals.brush = 3;
    // The window's record is taken up again after each message; the tool is
    // set for every stroke.
    for (auto _ : state) {
        mainglobals.curwind.tool = 300;
        if (handletools(Point{300, 10}, Point{300, 1010}, sourcedrag) != 0) {
            state.SkipWithError("the brush did not paint");
            break;
        }
    }
    state.counters["stamps/s"] = benchmark::Counter(1001.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    closeall();
}
BENCHMARK(BM_BrushStroke1000)->Unit(benchmark::kMillisecond);

void BM_LassoContentMaskFullCard(benchmark::State& state) {
    if (!openbitmap(state)) return;
    // Rings of drawn pixels to hug.
    UInt8* p = deref(mainglobals.selbits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 8 + y / 8) % 5 == 0) p[y * width + x] = 255;
    for (auto _ : state) contentmask();
    closeall();
}
BENCHMARK(BM_LassoContentMaskFullCard)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
