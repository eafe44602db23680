// Redrawing a 1024 x 768 card of 200 parts of mixed styles (frames per
// second). Aim: a full card redraw in under 2 ms; callgrind with
// --toggle-collect=backspot(short) counts the instructions of a frame.
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "render/compose.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/partlists.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Measures how fast backspot redraws 200 parts in a 32-bit offscreen world of this size. The
// benchmark clears and fills the shared mainglobals, then appends each part from makepart to the
// current window's cardspots as raw bytes, which carry the part's name and contents handles along.
// Port, globals and part list must be complete before the loop, which times the erase together
// with backspot.
constexpr SInt16 width = 1024, height = 768;

Handle packedtext(const char* text) {
    size_t n = std::strlen(text);
    // Two zero bytes, the text, then a 14-byte trailer with the font at offset 4 and the size at
    // 6. "A text graphic" has 14 characters, so it takes 30 bytes, with the font at 20 and the
    // size at 22.
    Handle h = NewHandleClear(Size(2 + n + 14));
    std::memcpy(deref(h) + 2, text, n);
    SInt16 font = 3, size = 12;
    std::memcpy(deref(h) + 2 + n + 4, &font, 2);
    std::memcpy(deref(h) + 2 + n + 6, &size, 2);
    return h;
}

spot makepart(int i) {
    static const UInt16 styles[] = {100, 101, 102, 103, 107, 200, 200, 106, 300, 301};
    UInt16 style = styles[i % 10];
    spot s{};
    s.style = style;
    s.cls = style >= 300 ? 2 : style >= 200 ? 1 : 0;
    defaultspot(&s);
    s.select = 0;
    // Twenty columns, and ten rows for 200 parts: part 199 starts at left 954, top 679 and ends at
    // 998, 739, still inside the card.
    SInt16 left = SInt16((i % 20) * 50 + 4), top = SInt16((i / 20) * 75 + 4);
    s.rect = Rect{top, left, SInt16(top + 60), SInt16(left + 44)};
    // The cast wraps at 256: part 37 gets 259 - 256 = 3.
    s.draw[spotfield::fillback] = UInt8(i * 7);
    switch (style) {
        case 101: setspotarea(s, 0, SInt16(12)), setspotarea(s, 2, SInt16(12)); break;
        case 103: setspotline(s, Point{top, left}, Point{SInt16(top + 60), SInt16(left + 44)}); break;
        case 107:
            setspotoval(s, s.rect);
            setspotarea(s, 0, SInt16(30));
            setspotarea(s, 2, SInt16(200));
            break;
        case 200:
            s.name = NewHandle(4);
            std::memcpy(deref(s.name), "Next", 4);
            s.flags |= spotshowname;
            setspotarea(s, 0, SInt16(3)), setspotarea(s, 2, SInt16(12));
            s.pen[3] = 2;
            break;
        case 106: s.contents = packedtext("A text graphic"); break;
        case 300:
        case 301: s.contents = packedtext("Field text over two lines\rsecond"); break;
        default: break;
    }
    return s;
}

void BM_CardRedraw200(benchmark::State& state) {
    fonts::settestmode(true);
    // Clearing comes first, since it would wipe out the defaults.
    std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
    initmainglobaldefaults();
    mainglobals.colorworld = 1;
    GWorldPtr world = nullptr;
    Rect r{0, 0, height, width};
    (void)NewGWorld(&world, 32, &r, nullptr, nullptr, 0);
    SetPort(world);
    windloc& w = mainglobals.curwind;
    w.window = WindowRef(1);
    w.tool = 100;
    w.backspots = NewHandle(0);
    w.cardspots = NewHandle(0);
    w.wind = NewHandleClear(sizeof(windrec));
    for (int i = 0; i < 200; ++i) {
        spot s = makepart(i);
        (void)PtrAndHand(&s, w.cardspots, spotsize);
    }
    for (auto _ : state) {
        EraseRect(&r);
        backspot(0);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The world must not stay the current port once it is disposed of.
    SetPort(GrafPtr{});
    DisposeGWorld(world);
}
BENCHMARK(BM_CardRedraw200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
