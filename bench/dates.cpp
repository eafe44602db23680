// Reading dates (convert's reader on 100,000 texts of each form); the sort
// command's key sort alone, on 10,000 keys already taken from their cards,
// in each mode; and the whole sort command on a window of 10,000 cards by a
// field holding the same texts. The text key sort and the card sort are also
// timed against Tcl's lsort of the same texts as a list (counters tcl_ms and
// ratio): the language sorts cards, not lines, so the card sort is the
// comparison a script sees.
#include "bench/benchproject.h"
#include "commands/dates.h"
#include "commands/sort.h"
#include "foundation/fred.h"
#include "foundation/tokens.h"
#include "platform/textutils.h"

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
        (void)charstonewfred(t.data(), UInt32(t.size()), &f);  // a date's text asks for little room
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

// The key sort of the text mode alone, against lsort of the same texts.
void SortTextKeysAgainstTcl(benchmark::State& state) {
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
BENCHMARK(SortTextKeysAgainstTcl)->Unit(benchmark::kMillisecond);

// "sort ascending text by bg field 1" on a window of 10,000 cards whose
// field holds the keys' texts (every pass sorts the other way, so every pass
// moves every card), against lsort of the same texts.
void SortCardsByAFieldAgainstTcl(benchmark::State& state) {
    namespace pb = projectbuilder;
    const std::vector<sortkey> keys = samplekeys();
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Cards";
    w.backs = {{200, "Keys", "", {{2, 1, "Key"}}}};
    for (UInt32 i = 0; i < keys.size(); ++i) {
        pb::card c;
        c.id = 1000 + i;
        c.backtexts = {{1, keys[i].text}};
        w.cards.push_back(c);
    }
    p.windows = {w};
    if (const std::string failed = benchproject::open(p, "Sort.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    Handle vars = NewHandle(0);
    benchproject::statement up("sort ascending text by bg field 1"), down("sort descending text by bg field 1");
    bool ascending = false;
    double total = 0;
    for (auto _ : state) {
        ascending = !ascending;
        const auto start = std::chrono::steady_clock::now();
        if ((ascending ? up : down).run(vars) != 0) state.SkipWithError("sort failed");
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["cards/s"] =
        benchmark::Counter(double(state.iterations()) * double(keys.size()), benchmark::Counter::kIsRate);
    const double tcl = tclsortms(keys);
    state.counters["tcl_ms"] = tcl;
    if (tcl > 0 && state.iterations()) state.counters["ratio"] = total / double(state.iterations()) / tcl;
    DisposeHandle(vars);
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
}
BENCHMARK(SortCardsByAFieldAgainstTcl)->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
