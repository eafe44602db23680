// Project storage: a project of 10,000 cards written, read through the record
// cache in order and at random, saved and compacted; reading every record
// through the cache (a miss: read, unpack, insert, and the least recently
// used record dropped) against a pread of the same bytes of every record in
// the same order, and a cache hit against one pread; compacting a 100 MB
// file of which half is live against cp of the same bytes (the live records
// compaction moves: a file of the compacted size) and against that cp
// followed by a sync of the copy (compaction leaves its file durable, cp
// alone does not).
//
// A miss copies the record's block from the file's mapping; the pass it is
// compared with reads the same bytes with pread. FirstMissesAfterOpening
// gives the same ratio for the first pass after the project is opened again,
// whose copies fault the file's pages into the new mapping.
//
// The miss figure is the median of interleaved rounds (a pass of misses and
// a pass of preads, the first of the two alternating), each round giving
// one ratio, so that load on a shared machine falls on both sides alike.
// Time it pinned to one core (taskset -c N bench_storage
// --benchmark_filter=MissAgainstPread). bench/storagemisses.sh counts its
// instructions: it runs MissesForCounting under callgrind, collecting only
// inside everymiss (one pass of misses over every card).
#include "files/filelayer.h"
#include "platform/memory.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/packing.h"
#include "storage/partlists.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <time.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A storage call of the set-up or of a measured loop; a failure ends the run.
void must(int status) {
    if (status == 0) return;
    std::fprintf(stderr, "bench_storage: storage failure %d\n", status);
    std::abort();
}

constexpr int cards = 10000;

Handle text(const std::string& s) {
    Handle h;
    (void)PtrToHand(s.data(), &h, Size(s.size()));
    return h;
}

// A card of ordinary size: a name, a script, a field with its text, a
// button and a graphic, user properties and the texts of two background fields.
Handle makecard(int n) {
    cardrec r{kindcard, 0, Rect{44, 4, 337, 500}};
    r.name = text("Card " + std::to_string(n));
    std::string script = "on mouseUp\r  go next card\rend mouseUp\r";
    r.script = text(script + std::string(24, '\0'));
    std::vector<spot> parts(3);
    for (int i = 0; i < 3; ++i) {
        spot& s = parts[size_t(i)];
        s = spot{};
        s.style = i == 0 ? 300 : i == 1 ? 201 : 100;
        s.cls = i == 0 ? 2 : i == 1 ? 1 : 0;
        s.id = UInt32(i + 1);
        s.rect = Rect{SInt16(10 + 40 * i), 10, SInt16(40 + 40 * i), 200};
        defaultspot(&s);
        s.name = text("part " + std::to_string(i));
    }
    std::string body(200 + (n % 7) * 60, 'a' + char(n % 26));
    std::vector<UInt8> field(2 + body.size() + 14, 0);
    std::memcpy(field.data() + 2, body.data(), body.size());
    parts[0].contents = NewHandle(Size(field.size()));
    std::memcpy(deref(parts[0].contents), field.data(), field.size());
    parts[2].flags |= spotpictinfo;
    r.spots = NewHandle(Size(parts.size() * sizeof(spot)));
    std::memcpy(deref(r.spots), parts.data(), parts.size() * sizeof(spot));
    std::vector<UInt8> backtext;
    for (UInt32 id : {1u, 2u}) {
        UInt32 length = 16;
        backtext.insert(backtext.end(), reinterpret_cast<UInt8*>(&id), reinterpret_cast<UInt8*>(&id) + 4);
        backtext.insert(backtext.end(), reinterpret_cast<UInt8*>(&length), reinterpret_cast<UInt8*>(&length) + 4);
        backtext.resize(backtext.size() + 16, 0);
    }
    Handle texts;
    (void)PtrToHand(backtext.data(), &texts, Size(backtext.size()));
    r.backtext = texts;
    r.uprops = NewHandle(0);
    upropentry e{1, text("visited"), text("true")};
    (void)PtrAndHand(&e, r.uprops, sizeof e);
    Handle h;
    (void)PtrToHand(&r, &h, sizeof r);
    return h;
}

struct folder {
    std::string path;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    folder() {
        char pattern[] = "/tmp/velmora-bench-XXXXXX";
        path = mkdtemp(pattern);
        (void)fsfolderid(path, &vref, &dirid);
    }
    ~folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const unsigned char projectname[] = "\x0A" "bench.vl45";

struct project {
    folder place;
    starfile* sf = nullptr;
    std::vector<SInt32> ids;
    project() {
        mainglobals.objectcache = 40;
        must(createstar(place.vref, place.dirid, projectname));
        sf = new starfile();
        must(openvir(place.vref, place.dirid, projectname, sf));
    }
    ~project() { must(closevir(sf)); }
};

project& shared() {
    static project p;
    return p;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }


void fill(project& p) {
    for (int n = 0; n < cards; ++n) {
        SInt32 id;
        must(addvir(p.sf, &id, makecard(n)));
        p.ids.push_back(id);
    }
    must(flushstar(p.sf));
}

// The shared project with its cards, made here when CreateProject did not
// run (a filter left it out).
project& filled() {
    project& p = shared();
    if (p.ids.empty()) fill(p);
    return p;
}

void CreateProject(benchmark::State& state) {
    project& p = shared();
    for (auto _ : state) fill(p);
    state.counters["records/s"] = benchmark::Counter(double(cards), benchmark::Counter::kIsRate);
    state.counters["file MB"] = double(p.sf->head.filelength) / 1e6;
}
BENCHMARK(CreateProject)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass of misses: every card taken through the cache and given back, in
// the order of their ids. The cache keeps 40 records, so each take reads,
// byte-swaps and unpacks the record and drops the least recently used one.
// bench/storagemisses.sh counts the instructions of this function alone.
[[gnu::noinline]] void everymiss(project& p) {
    for (SInt32 id : p.ids) {
        Handle h;
        must(getvir(p.sf, id, &h));
        benchmark::DoNotOptimize(h);
        must(putvir(p.sf, id));
    }
}

// The place of every record's block (its 12-byte header and data) in the
// order of everymiss, and a buffer for the largest.
struct blockplaces {
    std::vector<std::pair<off_t, std::size_t>> at;
    std::vector<UInt8> buffer;
};

bool placeall(project& p, blockplaces* places) {
    std::size_t largest = 0;
    for (SInt32 id : p.ids) {
        UInt32 position = 0, length = 0;
        if (idtoffset(p.sf, id, &position) != noErr || sizestar(p.sf, id, &length) != noErr) return false;
        places->at.push_back({off_t(p.sf->head.baseoffset) + position, std::size_t(length) + 12});
        largest = std::max(largest, std::size_t(length) + 12);
    }
    places->buffer.resize(largest);
    return true;
}

// One pread of the same bytes for every record of everymiss, in its order.
[[gnu::noinline]] void everypread(const project& p, blockplaces& places) {
    for (const auto& [offset, length] : places.at) {
        ssize_t got = pread(p.sf->fd, places.buffer.data(), length, offset);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(places.buffer.data());
    }
}

// Wall time and this thread's processor time, in nanoseconds.
struct clocks {
    double wall = 0, cpu = 0;
    static clocks now() {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return {double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count()),
                double(t.tv_sec) * 1e9 + double(t.tv_nsec)};
    }
    clocks operator-(const clocks& o) const { return {wall - o.wall, cpu - o.cpu}; }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct {
    double cpuratio = 0, wallratio = 0, missns = 0, preadns = 0;
    int rounds = 0;
} misstimes;
int counted = 0;  // the misses of MissesForCounting's counted pass

void ReadAllThroughTheCache(benchmark::State& state) {
    project& p = filled();
    for (auto _ : state) everymiss(p);
    state.counters["records/s"] =
        benchmark::Counter(double(cards) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ReadAllThroughTheCache)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bytes of every record as the cache reads them, in the same order, with
// one pread each: what a read through the cache costs beyond the system call.
void PreadAllInTheSameOrder(benchmark::State& state) {
    project& p = filled();
    blockplaces places;
    if (!placeall(p, &places)) {
        state.SkipWithError("a record of the bench project cannot be placed");
        return;
    }
    for (auto _ : state) everypread(p, places);
    state.counters["records/s"] =
        benchmark::Counter(double(cards) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PreadAllInTheSameOrder)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One round: a pass of misses and a pass of preads, the misses first when
// missfirst; the times of each.
std::pair<clocks, clocks> oneround(project& p, blockplaces& places, bool missfirst) {
    clocks miss, read;
    for (int side = 0; side < 2; ++side) {
        const clocks start = clocks::now();
        if ((side == 0) == missfirst) {
            everymiss(p);
            miss = clocks::now() - start;
        } else {
            everypread(p, places);
            read = clocks::now() - start;
        }
    }
    return {miss, read};
}

// Misses against preads of the same bytes in interleaved rounds: each round
// runs a pass of each (which goes first alternates) and gives a ratio of
// their times; the medians of the rounds are reported. Processor time (user
// and system, of this thread) is the main figure: on a loaded machine the
// wall time also holds the time the thread waited for a core.
void MissAgainstPread(benchmark::State& state) {
    project& p = filled();
    blockplaces places;
    if (!placeall(p, &places)) {
        state.SkipWithError("a record of the bench project cannot be placed");
        return;
    }
    constexpr int rounds = 15;
    std::vector<double> cpuratios, wallratios, missns, preadns;
    for (auto _ : state) {
        everymiss(p);  // warms the page cache, the cache's table and the allocator
        everypread(p, places);
        for (int round = 0; round < rounds; ++round) {
            const auto [miss, read] = oneround(p, places, round % 2 == 0);
            cpuratios.push_back(miss.cpu / read.cpu);
            wallratios.push_back(miss.wall / read.wall);
            missns.push_back(miss.cpu / double(p.ids.size()));
            preadns.push_back(read.cpu / double(p.ids.size()));
        }
    }
    misstimes = {median(cpuratios), median(wallratios), median(missns), median(preadns), rounds};
    state.counters["cpu ratio"] = misstimes.cpuratio;
    state.counters["wall ratio"] = misstimes.wallratio;
    state.counters["miss ns"] = misstimes.missns;
    state.counters["pread ns"] = misstimes.preadns;
}
BENCHMARK(MissAgainstPread)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first pass of misses after the project is opened again, against a
// pass of preads: the file is mapped afresh, so each page's first copy
// faults it into the mapping (the file itself stays in the page cache). The
// median of interleaved rounds, as above.
void FirstMissesAfterOpening(benchmark::State& state) {
    project& p = filled();
    constexpr int rounds = 7;
    std::vector<double> ratios, missns;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            must(closevir(p.sf));
            p.sf = new starfile();
            must(openvir(p.place.vref, p.place.dirid, projectname, p.sf));
            blockplaces places;
            if (!placeall(p, &places)) {
                state.SkipWithError("a record of the bench project cannot be placed");
                return;
            }
            const auto [miss, read] = oneround(p, places, round % 2 == 0);
            ratios.push_back(miss.cpu / read.cpu);
            missns.push_back(miss.cpu / double(p.ids.size()));
        }
    }
    state.counters["cpu ratio"] = median(ratios);
    state.counters["miss ns"] = median(missns);
}
BENCHMARK(FirstMissesAfterOpening)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass of misses after a pass that fills the cache and warms the page
// cache (not named everymiss, so that callgrind leaves it out): what
// bench/storagemisses.sh counts.
void MissesForCounting(benchmark::State& state) {
    project& p = filled();
    for (auto _ : state) {
        for (SInt32 id : p.ids) {
            Handle h;
            must(getvir(p.sf, id, &h));
            must(putvir(p.sf, id));
        }
        everymiss(p);
        counted += int(p.ids.size());
    }
}
BENCHMARK(MissesForCounting)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadRandomIds(benchmark::State& state) {
    project& p = filled();
    std::mt19937 rng(7);
    for (auto _ : state) {
        for (int i = 0; i < cards; ++i) {
            SInt32 id = p.ids[rng() % p.ids.size()];
            Handle h;
            must(getvir(p.sf, id, &h));
            must(putvir(p.sf, id));
        }
    }
    state.counters["records/s"] =
        benchmark::Counter(double(cards) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ReadRandomIds)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void CachedRead(benchmark::State& state) {
    project& p = filled();
    SInt32 id = p.ids[1234];
    Handle h;
    must(getvir(p.sf, id, &h));  // keeps it cached
    for (auto _ : state) {
        Handle again;
        must(getvir(p.sf, id, &again));
        benchmark::DoNotOptimize(again);
        must(putvir(p.sf, id));
    }
    must(putvir(p.sf, id));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CachedRead);

void RawPreadOfTheSameBytes(benchmark::State& state) {
    project& p = filled();
    SInt32 id = p.ids[1234];
    UInt32 position, length;
    must(idtoffset(p.sf, id, &position));
    must(sizestar(p.sf, id, &length));
    std::vector<UInt8> buffer(length + 12);
    for (auto _ : state) {
        ssize_t got = pread(p.sf->fd, buffer.data(), buffer.size(), off_t(p.sf->head.baseoffset) + position);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RawPreadOfTheSameBytes);

void SaveAll(benchmark::State& state) {
    project& p = filled();
    for (auto _ : state) {
        for (SInt32 id : p.ids) {
            Handle h;
            must(getvir(p.sf, id, &h));
            cardrec r = loadrec<cardrec>(deref(h));
            r.long16 += 1;
            storerec(deref(h), r);
            must(changevir(p.sf, id));
            must(putvir(p.sf, id));
        }
        must(flushstar(p.sf));
    }
    state.counters["records/s"] =
        benchmark::Counter(double(cards) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SaveAll)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void CompactProject(benchmark::State& state) {
    project& p = filled();
    for (auto _ : state) {
        must(compactstar(p.sf));
        p.sf->changed = 1;
        must(flushstar(p.sf));
    }
    state.counters["file MB"] = double(p.sf->head.filelength) / 1e6;
}
BENCHMARK(CompactProject)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 100 MB file whose every other record is deleted, compacted: the live
// half (52 MB) is moved. It is timed against cp copying as many bytes (the
// compacted file: exactly what compaction moved, with its header and table),
// and against that cp followed by a sync of the copy. Each trial copies the
// 100 MB file (untimed), compacts the copy (timed), then copies the compacted
// copy with cp (timed) and again with cp and a sync (timed); the best of
// three of each is kept.
struct {
    double compaction = 0, cp = 0, cpsync = 0;
} compacttimes;

void CompactHundredMegabytes(benchmark::State& state) {
    folder place;
    must(createstar(place.vref, place.dirid, projectname));
    {
        starfile sf;
        must(openstar(place.vref, place.dirid, projectname, &sf));
        std::vector<SInt32> ids;
        Handle h = NewHandle(64 * 1024 - 12);
        std::memset(deref(h), 0xFF, std::size_t(GetHandleSize(h)));
        for (int i = 0; i < 1600; ++i) {
            SInt32 id;
            must(addstar(&sf, &id, h));
            ids.push_back(id);
        }
        DisposeHandle(h);
        for (std::size_t i = 0; i < ids.size(); i += 2) must(delstar(&sf, ids[i]));
        sf.changed = 1;
        must(flushstar(&sf));
        must(closestar(&sf));
    }
    const std::string path = place.path + "/bench.vl45", copy = place.path + "/copy";
    const unsigned char copyname[] = "\x04" "copy";
    double cp = 1e9, cpsync = 1e9, compaction = 1e9, live = 0;
    auto shell = [&](const std::string& command) {
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
    };
    for (auto _ : state) {
        for (int trial = 0; trial < 3; ++trial) {
            for (const char* name : {"/copy", "/moved", "/synced"}) std::filesystem::remove(place.path + name);
            shell("cp '" + path + "' '" + copy + "'");
            starfile sf;
            must(openstar(place.vref, place.dirid, copyname, &sf));
            auto start = std::chrono::steady_clock::now();
            must(compactstar(&sf));
            compaction = std::min(compaction, seconds(std::chrono::steady_clock::now() - start));
            must(closestar(&sf));
            live = double(std::filesystem::file_size(copy)) / 1e6;
            start = std::chrono::steady_clock::now();
            shell("cp '" + copy + "' '" + place.path + "/moved'");
            cp = std::min(cp, seconds(std::chrono::steady_clock::now() - start));
            start = std::chrono::steady_clock::now();
            shell("cp '" + copy + "' '" + place.path + "/synced' && sync '" + place.path + "/synced'");
            cpsync = std::min(cpsync, seconds(std::chrono::steady_clock::now() - start));
        }
    }
    state.counters["file MB"] = double(std::filesystem::file_size(path)) / 1e6;
    state.counters["moved MB"] = live;
    state.counters["cp MB/s"] = live / cp;
    state.counters["compact MB/s"] = live / compaction;
    state.counters["speed vs cp"] = cp / compaction;
    state.counters["speed vs cp+sync"] = cpsync / compaction;
    compacttimes = {compaction, cp, cpsync};
}
BENCHMARK(CompactHundredMegabytes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the ratios: a read through the cache (a miss) against a pread of
// the same bytes, a cache hit against one pread, compaction against cp of
// the bytes it moved and against that cp with a sync.
class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            double nanos = run.real_accumulated_time / double(run.iterations) * 1e9;
            if (run.benchmark_name() == "CachedRead") hit_ = nanos;
            if (run.benchmark_name() == "RawPreadOfTheSameBytes") pread_ = nanos;
            if (run.benchmark_name().rfind("ReadAllThroughTheCache", 0) == 0) miss_ = nanos / cards;
            if (run.benchmark_name().rfind("PreadAllInTheSameOrder", 0) == 0) preadall_ = nanos / cards;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (misstimes.rounds > 0)
            std::printf("miss vs pread, median of %d interleaved rounds: %.2f in processor time, %.2f in wall time"
                        " (a miss %.0f ns, a pread of the same bytes %.0f ns, processor time)\n",
                        misstimes.rounds, misstimes.cpuratio, misstimes.wallratio, misstimes.missns,
                        misstimes.preadns);
        if (counted > 0) std::printf("misses counted: %d\n", counted);
        if (miss_ > 0 && preadall_ > 0)
            std::printf("cache vs pread: %.2f (a record read through the cache: read, unpacked and inserted, %.0f ns;"
                        " a pread of the same bytes, every record in the same order, %.0f ns)\n",
                        miss_ / preadall_, miss_, preadall_);
        if (hit_ > 0 && pread_ > 0)
            std::printf("cache hit vs pread: %.3f (a cached record taken and given back %.0f ns; one pread %.0f ns)\n",
                        hit_ / pread_, hit_, pread_);
        if (compacttimes.compaction > 0)
            std::printf("compaction vs cp of the bytes it moved: %.2f; vs cp+sync: %.2f (compaction %.0f ms, cp %.0f ms,"
                        " cp+sync %.0f ms; above 1 is faster)\n",
                        compacttimes.cp / compacttimes.compaction, compacttimes.cpsync / compacttimes.compaction,
                        compacttimes.compaction * 1e3, compacttimes.cp * 1e3, compacttimes.cpsync * 1e3);
    }

private:
    double hit_ = 0, pread_ = 0, miss_ = 0, preadall_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
