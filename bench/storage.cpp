// Project storage: a project of 10,000 cards written, read through the record
// cache in order and at random, saved and compacted; reading every record
// through the cache (a miss: read, unpack, insert) against a pread of the
// same bytes of every record in the same order, and a cache hit against one
// pread; compacting a 100 MB file of which half is live against cp of the
// same bytes (the live records compaction moves: a file of the compacted
// size) and against that cp followed by a sync of the copy (compaction
// leaves its file durable, cp alone does not).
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
#include <string>
#include <unistd.h>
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


void CreateProject(benchmark::State& state) {
    project& p = shared();
    for (auto _ : state) {
        for (int n = 0; n < cards; ++n) {
            SInt32 id;
            must(addvir(p.sf, &id, makecard(n)));
            p.ids.push_back(id);
        }
        must(flushstar(p.sf));
    }
    state.counters["records/s"] = benchmark::Counter(double(cards), benchmark::Counter::kIsRate);
    state.counters["file MB"] = double(p.sf->head.filelength) / 1e6;
}
BENCHMARK(CreateProject)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadAllThroughTheCache(benchmark::State& state) {
    project& p = shared();
    for (auto _ : state) {
        for (SInt32 id : p.ids) {
            Handle h;
            must(getvir(p.sf, id, &h));
            benchmark::DoNotOptimize(h);
            must(putvir(p.sf, id));
        }
    }
    state.counters["records/s"] =
        benchmark::Counter(double(cards) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ReadAllThroughTheCache)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bytes of every record as the cache reads them, in the same order, with
// one pread each: what a read through the cache costs beyond the system call.
void PreadAllInTheSameOrder(benchmark::State& state) {
    project& p = shared();
    std::vector<std::pair<off_t, std::size_t>> places;
    std::size_t largest = 0;
    for (SInt32 id : p.ids) {
        UInt32 position = 0, length = 0;
        if (idtoffset(p.sf, id, &position) != noErr || sizestar(p.sf, id, &length) != noErr) {
            state.SkipWithError("a record of the bench project cannot be placed");
            return;
        }
        places.push_back({off_t(p.sf->head.baseoffset) + position, std::size_t(length) + 12});
        largest = std::max(largest, std::size_t(length) + 12);
    }
    std::vector<UInt8> buffer(largest);
    for (auto _ : state) {
        for (const auto& [offset, length] : places) {
            ssize_t got = pread(p.sf->fd, buffer.data(), length, offset);
            benchmark::DoNotOptimize(got);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.counters["records/s"] =
        benchmark::Counter(double(cards) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PreadAllInTheSameOrder)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadRandomIds(benchmark::State& state) {
    project& p = shared();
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
    project& p = shared();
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
    project& p = shared();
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
    project& p = shared();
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
    project& p = shared();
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
