// Pictures back to parts: a picture of 1,000 graphics of every shape (drawn
// by spotopic) gathered into parts by pictospot (objects per second).
#include "clipboard/gather.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/partlists.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

// Draws one picture of simple framed graphics and times how fast pictospot turns it back into a
// list of parts. gallery builds the source list, spotopic draws it once before the timed loop, and
// every pass then reads that same picture. The globals and a current offscreen port are set up
// first. The count from the last pass is compared with partcount after the loop, and a mismatch
// turns the run into an error.
constexpr int partcount = 1000;

Handle gallery() {
    Handle list = NewHandle(0);
    const UInt16 styles[] = {stylerect, styleroundrect, styleoval, styleline, stylearc};
    for (int i = 0; i < partcount; ++i) {
        spot s{};
        s.style = styles[i % 5];
        s.cls = classgraphic;
        defaultspot(&s);
        s.select = 0;
        // Framed only: a filled shape's fill is painted inside its frame, so
        // it would come back as two parts.
        s.draw[spotfield::showfill] = 0;
        s.draw[spotfield::showpen] = 1;
        s.id = UInt32(100 + i);
        // Cells are 12 pixels apart and shapes 10 wide, so no two touch: part 999 lands in column
        // 39, row 24, at h 478 and v 298, still inside the 400 by 600 world.
        const SInt16 h = SInt16(10 + (i % 40) * 12), v = SInt16(10 + (i / 40) * 12);
        s.rect = Rect{v, h, SInt16(v + 10), SInt16(h + 10)};
        if (s.style == styleline) setspotline(s, Point{v, h}, Point{SInt16(v + 10), SInt16(h + 10)});
        if (s.style == stylearc) {
            setspotarea(s, 0, SInt16(30));
            setspotarea(s, 2, SInt16(90));
            setspotoval(s, s.rect);
        }
        if (s.style == styleroundrect) setspotarea(s, 0, SInt16(4)), setspotarea(s, 2, SInt16(4));
        (void)PtrAndHand(&s, list, spotsize);
    }
    return list;
}

void BM_pictospot(benchmark::State& state) {
    fonts::settestmode(true);
    // Clearing comes first, as it would wipe the defaults and the two fields set after it.
    std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
    initmainglobaldefaults();
    mainglobals.colorworld = 1;
    mainglobals.clipclut = NewHandle(0);
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 400, 600};
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) {
        state.SkipWithError("no world");
        return;
    }
    SetPort(world);
    Handle list = gallery();
    PicHandle picture = spotopic(list);
    if (!picture) {
        state.SkipWithError("no picture");
        return;
    }
    Size gathered = 0;
    for (auto _ : state) {
        Handle back = pictospot(picture);
        gathered = entrycount<spot>(back);
        (void)dumpspot(back);
    }
    if (gathered != partcount) {
        std::fprintf(stderr, "%ld parts\n", long(gathered));
        state.SkipWithError("the picture did not give every part back");
    }
    // The library multiplies an iteration-invariant count by the passes run: 1,000 parts in passes
    // of 10 ms give 100,000 a second.
    state.counters["objects/s"] =
        benchmark::Counter(double(partcount), benchmark::Counter::kIsIterationInvariantRate);
    KillPicture(picture);
    (void)dumpspot(list);
    DisposeGWorld(world);
}
BENCHMARK(BM_pictospot)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
