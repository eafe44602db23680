// Printing 20 cards of a project to a PDF file (reported as pages per
// second), and saving a 1 MB field text as RTF and as UTF-8 (reported as
// bytes per second).
#include "bench/benchproject.h"

#include "commands/mediacommands.h"
#include "files/export.h"
#include "platform/memory.h"
#include "platform/printing.h"
#include "platform/quickdraw.h"
#include "richtext/export.h"
#include "script/path.h"
#include "textengine/we.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace pb = projectbuilder;

// The static initialiser runs the lambda once, at the first call, and later calls return the
// stored result. The benchmarks here therefore share one open project, and a failed open is not
// tried again.
bool opened() {
    static const bool ok = [] {
        pb::project p;
        pb::window w;
        w.id = 100;
        w.name = "Pages";
        w.backs = {{200, "B", "", {}}};
        // IDs start at 101 and names at 1: i = 0 gives ID 101 and "Card 1", i = 19 gives ID 120
        // and "Card 20".
        for (UInt32 i = 0; i < 20; ++i)
            w.cards.push_back({101 + i, "Card " + std::to_string(i + 1), "", 0,
                               {{2, 1, "f", "", "The text of card " + std::to_string(i + 1), 0}, {1, 2, "b", "", "", 0}},
                               {}});
        p.windows.push_back(w);
        velprinting::setserver((benchproject::folder() / "none.sock").string());
        return benchproject::open(p, "Pages.vl45").empty();
    }();
    return ok;
}

// Needs a successful opened() first, since the target window comes from curwind. The handle holds
// the bare statement with no length byte or terminator, so its size is the only record of the
// length. It is disposed here once the send has returned.
SInt16 run(const std::string& statement) {
    Handle text = NewHandle(Size(statement.size()));
    std::memcpy(deref(text), statement.data(), statement.size());
    const SInt16 err = cardsendlong(text, 2, mainglobals.curwind.window);
    DisposeHandle(text);
    return err;
}

void BM_PrintTwentyCards(benchmark::State& state) {
    if (!opened()) {
        state.SkipWithError("the project did not open");
        return;
    }
    const std::string path = (benchproject::folder() / "cards.pdf").string();
    for (auto _ : state) {
        if (run("print 20 cards to file \"" + path + "\"") != 0) {
            state.SkipWithError("printing failed");
            return;
        }
    }
    // Ten passes in two seconds give 10 * 20 / 2 = 100 pages/s. The 20 has to match the count in
    // the print statement and the cards opened() builds.
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()) * 20, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintTwentyCards)->Unit(benchmark::kMillisecond);

// Built at the first call and shared by the export benchmarks, before their timed loops start. The
// graphics world is static as well and is not disposed, because the text was created with it as
// the current port.
WEReference megabyte() {
    static WEReference we = [] {
        static GWorldPtr world;
        const Rect bounds{0, 0, 400, 400};
        (void)NewGWorld(&world, 32, &bounds, CTabHandle(), GDHandle(), 0);
        SetPort(world);
        LongRect dest{0, 0, 0, 380}, view{0, 0, 400, 400};
        WEReference r = nullptr;
        (void)WENew(&dest, &view, 0, &r);
        // Whole 62-byte lines are added until 1,048,576 bytes are reached, so the text ends at
        // 16,913 lines or 1,048,606 bytes.
        std::string text;
        while (text.size() < (1u << 20)) text += "The quick brown fox jumps over the lazy dog, line after line.\r";
        (void)WEInsert(text.data(), SInt32(text.size()), Handle(), Handle(), r);
        return r;
    }();
    return we;
}

void saveas(benchmark::State& state, UInt32 format, const char* name) {
    if (!opened()) {
        state.SkipWithError("the project did not open");
        return;
    }
    WEReference we = megabyte();
    const std::string path = (benchproject::folder() / name).string();
    for (auto _ : state) {
        if (FSWESave(0, -1, path, format, 0, we) != 0) {
            state.SkipWithError("saving failed");
            return;
        }
    }
    // Counts the source text and not the file written, so the rates of the formats compare on
    // equal input.
    state.SetBytesProcessed(SInt64(state.iterations()) * WEGetTextLength(we));
}

// A four-character code needs exactly four characters, hence the space after RTF.
void BM_ExportRTF(benchmark::State& state) { saveas(state, FOUR_CHAR_CODE("RTF "), "big.rtf"); }
void BM_ExportUTF8(benchmark::State& state) { saveas(state, FOUR_CHAR_CODE("UTF8"), "big.txt"); }
void BM_ExportHTML(benchmark::State& state) { saveas(state, FOUR_CHAR_CODE("HTML"), "big.html"); }
void BM_ExportDOCX(benchmark::State& state) { saveas(state, FOUR_CHAR_CODE("DOCX"), "big.docx"); }
BENCHMARK(BM_ExportRTF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportUTF8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportHTML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportDOCX)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
