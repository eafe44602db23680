// The styled text engine's editing and flavors: putting 1 MB of styled text
// with its flavors, streaming each flavor of 1 MB, undoing a 1 MB cut,
// 'utxt' throughput, and keys with their redraws in a 100,000-character
// field (aim: under 1 ms a key).
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

namespace {

// The static initialiser runs once, on the first call, so test mode is set and the world built
// before any record uses them. Later calls share that world, and it lasts until the process ends.
GWorldPtr world() {
    static GWorldPtr w = [] {
        fonts::settestmode(true);
        GWorldPtr g;
        const Rect bounds{0, 0, 400, 400};
        (void)NewGWorld(&g, 32, &bounds, CTabHandle(), GDHandle(), 0);
        return g;
    }();
    return w;
}

// A record of about size bytes of text, a style change every 50 characters
// and a paragraph every 200.
WEReference sample(std::size_t size) {
    SetPort(world());
    LongRect dest{0, 0, 0, 380}, view{0, 0, 400, 400};
    WEReference we;
    (void)WENew(&dest, &view, 0, &we);
    WEFeatureFlag(weFUndo, weBitSet, we);
    // Pieces are five bytes long: 39 of "word " fill positions 0 to 194 of each 200, and "line\r"
    // at 195 closes the paragraph. The loop can overshoot, hence the resize: 1 << 20 leaves one
    // byte of the final piece.
    std::string text;
    while (text.size() < size) text += text.size() % 200 < 195 ? "word " : "line\r";
    text.resize(size);
    // Recalculation is held off while the text and some 21,000 style ranges go in for 1 MB. The
    // flag must be cleared again before the single WECalText below lays out the finished record.
    WEFeatureFlag(weFInhibitRecal, weBitSet, we);
    (void)WEPut(0, 0, text.data(), SInt32(text.size()), 0xFFF, 0, 0, nullptr, nullptr, we);
    for (std::size_t at = 0; at + 25 < size; at += 50) {
        WEStyle s{};
        // The division and remainder come before the addition, so faces cycle 1, 2, 3: bold at 0,
        // italic at 50, both at 100, bold again at 150. Each covers 25 bytes and the next 25 keep
        // their style.
        s.tsFace = UInt8(1 + at / 50 % 3);
        (void)_WESetStyleRange(SInt32(at), SInt32(at + 25), weDoFace, &s, we);
    }
    WEFeatureFlag(weFInhibitRecal, weBitClear, we);
    (void)WECalText(we);
    return we;
}

// The text and four style flavors are streamed out of one record before timing starts. Each timed
// pass then creates a record, puts everything into it and disposes of it.
void PutStyledMegabyte(benchmark::State& state) {
    WEReference from = sample(1 << 20);
    const FourCharCode types[4] = {FOUR_CHAR_CODE("WEcf"), FOUR_CHAR_CODE("WEst"), FOUR_CHAR_CODE("WEpf"),
                                   FOUR_CHAR_CODE("WEru")};
    Handle hs[4], text = NewHandle(0);
    for (int i = 0; i < 4; ++i) {
        hs[i] = NewHandle(0);
        (void)WEStreamRange(0, 1 << 20, types[i], 0, hs[i], from);
    }
    (void)WEStreamRange(0, 1 << 20, FOUR_CHAR_CODE("TEXT"), 0, text, from);
    std::vector<UInt8> bytes(derefread(text), derefread(text) + GetHandleSize(text));
    for (auto _ : state) {
        LongRect dest{0, 0, 0, 380}, view{0, 0, 400, 400};
        WEReference we;
        (void)WENew(&dest, &view, 0, &we);
        WESetReference(1 << 18, we);
        (void)WEPut(0, 0, bytes.data(), SInt32(bytes.size()), 0xFFF, 0, 4, types, hs, we);
        WEDispose(we);
    }
    // The same four handles serve every WEPut above and stay owned by this function, so they are
    // freed once, after the loop.
    for (Handle h : hs) DisposeHandle(h);
    DisposeHandle(text);
    WEDispose(from);
}
BENCHMARK(PutStyledMegabyte)->Unit(benchmark::kMillisecond);

void StreamMegabyte(benchmark::State& state) {
    static const FourCharCode flavors[] = {FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("styl"), FOUR_CHAR_CODE("STXT"),
                                           FOUR_CHAR_CODE("FISH"), FOUR_CHAR_CODE("WEst"), FOUR_CHAR_CODE("WEcf"),
                                           FOUR_CHAR_CODE("WEru"), FOUR_CHAR_CODE("WEpf"), FOUR_CHAR_CODE("utxt"),
                                           FOUR_CHAR_CODE("UTF8"), FOUR_CHAR_CODE("RTF ")};
    // The benchmark argument is an index into flavors, so the DenseRange below has to end at the
    // table's last index, 10 for eleven entries.
    const FourCharCode flavor = flavors[state.range(0)];
    WEReference we = sample(1 << 20);
    Handle h = NewHandle(0);
    for (auto _ : state) (void)WEStreamRange(0, 1 << 20, flavor, 0, h, we);
    // Takes the code apart from its high byte down, so 'TEXT' gives T, E, X, T; the closing 0
    // makes it a C string for the label.
    const char name[5] = {char(flavor >> 24), char(flavor >> 16), char(flavor >> 8), char(flavor), 0};
    state.SetLabel(name);
    state.SetBytesProcessed(int64_t(state.iterations()) * (1 << 20));
    DisposeHandle(h);
    WEDispose(we);
}
BENCHMARK(StreamMegabyte)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

void UndoMegabyteCut(benchmark::State& state) {
    WEReference we = sample(1 << 20);
    for (auto _ : state) {
        // Only the undo is timed. Each WEUndo brings back the text that the next pass deletes,
        // which relies on sample having switched weFUndo on.
        state.PauseTiming();
        WESetSelection(0, 1 << 20, we);
        (void)WEDelete(we);
        state.ResumeTiming();
        (void)WEUndo(we);
    }
    WEDispose(we);
}
// The host converter on the same megabyte of Mac Roman, beside 'utxt' above.
void IconvMegabyte(benchmark::State& state) {
    WEReference we = sample(1 << 20);
    Handle text = WEGetText(we);
    std::vector<char> in(derefread(text), derefread(text) + GetHandleSize(text));
    // Each Mac Roman byte becomes one two-byte UTF-16 unit, so twice the input is enough, with 16
    // bytes to spare.
    std::vector<char> out(in.size() * 2 + 16);
    iconv_t cd = iconv_open("UTF-16LE", "MACINTOSH");
    for (auto _ : state) {
        // iconv advances both pointers and counts both sizes down, so they are set anew in each
        // pass; otherwise the second pass would find no input left.
        char* src = in.data();
        char* dst = out.data();
        std::size_t left = in.size(), room = out.size();
        iconv(cd, &src, &left, &dst, &room);
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * (1 << 20));
    WEDispose(we);
}
BENCHMARK(IconvMegabyte)->Unit(benchmark::kMillisecond);

BENCHMARK(UndoMegabyteCut)->Unit(benchmark::kMillisecond);

void KeysInALargeField(benchmark::State& state) {
    WEReference we = sample(100000);
    WEActivate(we);
    WESetSelection(50000, 50000, we);
    // Selects the key: values 0 to 5 type a to f, 6 sends a backspace (8), 7 types h. Seven keys
    // add five characters net.
    int i = 0;
    for (auto _ : state) {
        (void)WEKey(SInt16(i % 7 == 6 ? 8 : 'a' + i % 26), 0, we);
        ++i;
    }
    WEDispose(we);
}
// The fixed count bounds the field's growth: 8,572 letters less 1,428 backspaces take it from
// 100,000 to 107,144 characters.
BENCHMARK(KeysInALargeField)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
