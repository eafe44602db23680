// A 5 MB RTF document read into a text record, and the record written back as
// RTF. Aim: at least 20 MB/s each (reported as bytes per second).
#include "richtext/rtf.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "richtext/rtfengine.h"
#include "textengine/we.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

GWorldPtr world() {
    static GWorldPtr w = [] {
        fonts::settestmode(true);
        GWorldPtr g;
        const Rect bounds{0, 0, 400, 400};
        NewGWorld(&g, 32, &bounds, CTabHandle(), GDHandle(), 0);
        return g;
    }();
    return w;
}

// Paragraphs of prose with a bold word, an italic run and an escaped byte in each.
std::string document(std::size_t size) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 ";
    while (rtf.size() < size)
        rtf += "\\pard\\ql The quick brown fox {\\b jumps} over the lazy dog, {\\i caf\\'e9 and "
               "cr\\'e8me}, {\\f1\\cf1 code} and plain words follow to fill the line.\\par\n";
    return rtf + "}";
}

WEReference newrecord() {
    SetPort(world());
    LongRect dest{0, 0, 0, 380}, view{0, 0, 400, 400};
    WEReference we = nullptr;
    WENew(&dest, &view, 0, &we);
    return we;
}

void BM_ReadRTF(benchmark::State& state) {
    const std::string rtf = document(5 << 20);
    Handle h = NewHandle(Size(rtf.size()));
    std::memcpy(deref(h), rtf.data(), rtf.size());
    for (auto _ : state) {
        WEReference we = newrecord();
        EngineTextTarget target(we);
        if (RTFReadHandleCrutch(0, 0, target, h) != 0) state.SkipWithError("read failed");
        state.PauseTiming();
        WEDispose(we);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(SInt64(state.iterations()) * SInt64(rtf.size()));
    DisposeHandle(h);
}
BENCHMARK(BM_ReadRTF)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteRTF(benchmark::State& state) {
    const std::string rtf = document(5 << 20);
    Handle h = NewHandle(Size(rtf.size()));
    std::memcpy(deref(h), rtf.data(), rtf.size());
    WEReference we = newrecord();
    EngineTextTarget target(we);
    RTFReadHandleCrutch(0, 0, target, h);
    Handle out = NewHandle(0);
    for (auto _ : state) {
        if (RTFWriteHandleCrutch(0, WEGetTextLength(we), target, out, nullptr, 1) != 0)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(SInt64(state.iterations()) * SInt64(GetHandleSize(out)));
    DisposeHandle(out);
    DisposeHandle(h);
    WEDispose(we);
}
BENCHMARK(BM_WriteRTF)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
