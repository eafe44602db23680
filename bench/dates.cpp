// Reading dates (convert's reader on 100,000 texts of each form) and the
// sort command's key sort of 10,000 keys in each mode; the text sort is also
// timed against Tcl's lsort of the same lines (counters tcl_ms and ratio).
#include "commands/dates.h"
#include "commands/sort.h"
#include "foundation/fred.h"
#include "platform/textutils.h"
#include "script/tokens.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<SInt64> instants(int n) {
    std::mt19937 random(5);
    std::uniform_int_distribution<SInt64> pick(2400000000LL, 4200000000LL);
    std::vector<SInt64> out;
    for (int i = 0; i < n; ++i) out.push_back(pick(random));
    return out;
}

std::string pascal(const Str255 s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

enum form { items, shortdatetime, longdate, seconds };

void ReadDates(benchmark::State& state) {
    SetDateTimeForTesting(3880002600u);
    std::vector<fred> texts;
    for (SInt64 secs : instants(100000)) {
        std::string t;
        Str255 s, u;
        switch (form(state.range(0))) {
        case items: {
            LongDateRec r;
            LongSecondsToDate(&secs, &r);
            t = std::to_string(r.year) + "," + std::to_string(r.month) + "," + std::to_string(r.day) + "," +
                std::to_string(r.hour) + "," + std::to_string(r.minute) + "," + std::to_string(r.second) + "," +
                std::to_string(r.dayOfWeek);
            break;
        }
        case shortdatetime:
            LongDateString(&secs, shortDate, s);
            LongTimeString(&secs, true, u);
            t = pascal(s) + " " + pascal(u);
            break;
        case longdate:
            LongDateString(&secs, longDate, s);
            t = pascal(s);
            break;
        case seconds: t = std::to_string(secs); break;
        }
        fred f{};
        charstonewfred(t.data(), UInt32(t.size()), &f);
        texts.push_back(f);
    }
    for (auto _ : state) {
        for (const fred& f : texts) {
            SInt64 secs = 0;
            benchmark::DoNotOptimize(getlongdatetime(&f, &secs));
        }
    }
    state.SetItemsProcessed(state.iterations() * SInt64(texts.size()));
    for (fred& f : texts) disposfred(&f);
}
BENCHMARK(ReadDates)->Arg(items)->Arg(shortdatetime)->Arg(longdate)->Arg(seconds)->Unit(benchmark::kMillisecond);

std::vector<sortkey> samplekeys() {
    std::mt19937 random(9);
    std::vector<sortkey> keys(10000);
    for (UInt32 i = 0; i < keys.size(); ++i) {
        keys[i].index = i;
        const UInt32 v = random();
        keys[i].number = double(v % 100000);
        keys[i].date = SInt64(v);
        keys[i].text = "Line " + std::to_string(v % 50000) + " of the cards";
    }
    return keys;
}

// Milliseconds Tcl's lsort takes over the lines (the mean of 21 runs), or a
// negative number when tclsh cannot be run.
double tclsortms(const std::vector<sortkey>& keys) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "velmora-bench-sortlines.txt";
    {
        std::ofstream out(file);
        for (const sortkey& k : keys) out << k.text << '\n';
    }
    const std::string command = "tclsh <<'EOF'\nset f [open {" + file.string() +
                                "}]\nset lines [split [string trimright [read $f] \"\\n\"] \"\\n\"]\nclose $f\n"
                                "puts [lindex [time {lsort $lines} 21] 0]\nEOF\n";
    double micros = -1000;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf", &micros) != 1) micros = -1000;
        pclose(pipe);
    }
    std::filesystem::remove(file);
    return micros / 1000;
}

void SortKeys(benchmark::State& state) {
    const int mode = int(state.range(0));
    const std::vector<sortkey> keys = samplekeys();
    for (auto _ : state) {
        std::vector<sortkey> work = keys;
        sortkeys(work, mode, false);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * SInt64(keys.size()));
}
BENCHMARK(SortKeys)->Arg(tktext)->Arg(tknumeric)->Arg(tkdatetime)->Arg(tkintl)->Unit(benchmark::kMillisecond);

void SortLinesAgainstTcl(benchmark::State& state) {
    const std::vector<sortkey> keys = samplekeys();
    double total = 0;
    for (auto _ : state) {
        std::vector<sortkey> work = keys;
        const auto start = std::chrono::steady_clock::now();
        sortkeys(work, tktext, false);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(work.data());
    }
    const double tcl = tclsortms(keys);
    state.counters["tcl_ms"] = tcl;
    if (tcl > 0 && state.iterations()) state.counters["ratio"] = total / double(state.iterations()) / tcl;
}
BENCHMARK(SortLinesAgainstTcl)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
