// The script dialogs headless: the list dialog of 100,000 lines (shown and
// closed, and found by type-ahead), and answer dialogs opened and closed.
// Aim: the 100,000-line list shows in under 200 ms.
#include "files/dialogs.h"
#include "host/headless.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "tests/support/headlessdesktop.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// Plays the user by giving the host its keystrokes before a dialog is opened, so each modal call
// finds its answer waiting and returns. The list text is built once per benchmark, outside the
// loop, while every iteration opens and closes a desktop of its own, so that cost is part of the
// measured time.
std::string lines(int n) {
    std::string s;
    s.reserve(std::size_t(n) * 12);
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r";
    // The record carries a bare pointer and no length, so the text needs a zero byte at its end.
    s.push_back('\0');
    return s;
}

SInt16 runlistwith(const std::string& items, const std::function<void(velhost::HeadlessHost&)>& keys) {
    auto host = testsupport::opendesktop();
    keys(*host);
    asklistrec r{};
    // Borrowed, not copied here: items must stay alive until runlist returns.
    r.items = reinterpret_cast<const UInt8*>(items.data());
    r.h = r.v = -1;
    r.buttons = 1;
    // A Pascal string: the length byte 2, then the two letters. Copying 3 bytes leaves out the
    // literal's closing zero.
    std::memcpy(r.title1, "\002OK", 3);
    r.selflags = SInt8(0x80);
    Handle answer = NewHandle(0);
    const SInt16 hit = runlist(&r, answer);
    DisposeHandle(answer);
    testsupport::closedesktop(host);
    return hit;
}

void BM_AskList100000Shown(benchmark::State& state) {
    const std::string items = lines(100000);
    for (auto _ : state) benchmark::DoNotOptimize(runlistwith(items, [](auto& h) { h.key("return"); }));
}
BENCHMARK(BM_AskList100000Shown)->Unit(benchmark::kMillisecond);

void BM_AskList100000TypeAhead(benchmark::State& state) {
    const std::string items = lines(100000);
    for (auto _ : state)
        benchmark::DoNotOptimize(runlistwith(items, [](auto& h) {
            h.type("line 99999");
            h.key("return");
        }));
}
BENCHMARK(BM_AskList100000TypeAhead)->Unit(benchmark::kMillisecond);

void BM_Answer1000Dialogs(benchmark::State& state) {
    const unsigned char prompt[] = "\011Continue?", a[] = "\002No", b[] = "\003Yes";
    for (auto _ : state) {
        auto host = testsupport::opendesktop();
        // One return for each dialog opened below; the two counts must stay equal.
        for (int i = 0; i < 1000; ++i) host->key("return");
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(xanswer(prompt, 2, a, b, nullptr));
        testsupport::closedesktop(host);
    }
}
BENCHMARK(BM_Answer1000Dialogs)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
