// Opening project files: a sound file of 20,000 records against damaged
// headers of the same file, and a sparse file of 4 KiB on disk whose header
// claims an id table of almost 4 GiB. A damaged header must cost at most
// milliseconds more than the sound file: it is refused before anything in
// proportion to its claims is read.
#include "files/filelayer.h"
#include "platform/memory.h"
#include "storage/star.h"
#include "storage/swap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr int records = 20000;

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

std::vector<UInt8> readall(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

void writeall(const std::string& path, const std::vector<UInt8>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void put32(std::vector<UInt8>& b, std::size_t at, UInt32 v) { byteswap::putbe32(b.data() + at, v); }

// The sound file, written once, and its bytes.
struct files {
    folder place;
    std::vector<UInt8> sound;
    files() {
        Str255 name;
        std::memcpy(name, "\x0A" "sound.vl45", 11);
        starfile sf;
        if (createstar(place.vref, place.dirid, name) != noErr || openstar(place.vref, place.dirid, name, &sf) != noErr)
            throw std::runtime_error("the bench project cannot be made");
        std::vector<UInt8> data(120, 0xFF);
        for (int i = 0; i < records; ++i) {
            Handle h;
            (void)PtrToHand(data.data(), &h, Size(data.size()));
            SInt32 id;
            const OSErr added = addstar(&sf, &id, h);
            DisposeHandle(h);
            if (added != noErr) throw std::runtime_error("a record of the bench project cannot be added");
        }
        // A few deleted records give the free list and the recycled chain entries.
        for (SInt32 id = 100; id < 120; id += 2)
            if (delstar(&sf, id) != noErr) throw std::runtime_error("a record of the bench project cannot be deleted");
        sf.changed = 1;
        if (flushstar(&sf) != noErr || closestar(&sf) != noErr) throw std::runtime_error("the bench project cannot be written");
        sound = readall(place.path + "/sound.vl45");
    }
};

files& shared() {
    static files f;
    return f;
}

// Opens and closes the file of the given bytes (written once) at each iteration.
void opening(benchmark::State& state, const std::vector<UInt8>& bytes, off_t sparse = 0) {
    files& f = shared();
    const std::string leaf = "open.vl45";
    const std::string path = f.place.path + "/" + leaf;
    writeall(path, bytes);
    if (sparse && ::truncate(path.c_str(), sparse) != 0) state.SkipWithError("truncate failed");
    Str255 name;
    name[0] = UInt8(leaf.size());
    std::memcpy(name + 1, leaf.data(), leaf.size());
    OSErr result = noErr;
    for (auto _ : state) {
        starfile sf;
        result = openstar(f.place.vref, f.place.dirid, name, &sf);
        if (result == noErr) result = closestar(&sf);
    }
    state.counters["error"] = result;
    state.counters["MB on disk"] = double(bytes.size()) / 1e6;
}

void SoundFile(benchmark::State& state) { opening(state, shared().sound); }
BENCHMARK(SoundFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void FreeEntryOverALiveBlock(benchmark::State& state) {
    std::vector<UInt8> b = shared().sound;
    // The first free entry moved back by one block: it covers a live record.
    put32(b, 512, byteswap::be32(b.data() + 512) - 192);
    opening(state, b);
}
BENCHMARK(FreeEntryOverALiveBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BlockSizeOverItsNeighbour(benchmark::State& state) {
    std::vector<UInt8> b = shared().sound;
    const UInt32 last = byteswap::be32(b.data() + 1024 + 4 * (records - 1));
    const UInt32 first = byteswap::be32(b.data() + 1024);
    put32(b, first + 8, 256);
    benchmark::DoNotOptimize(last);
    opening(state, b);
}
BENCHMARK(BlockSizeOverItsNeighbour)->Unit(benchmark::kMillisecond)->UseRealTime();

void IdCapacityFarBeyondNextId(benchmark::State& state) {
    std::vector<UInt8> b = shared().sound;
    put32(b, 16, 0x00100000);
    put32(b, 4, UInt32(b.size()) + 0x00400000);
    b.resize(b.size() + 0x00400000, 0);
    opening(state, b);
}
BENCHMARK(IdCapacityFarBeyondNextId)->Unit(benchmark::kMillisecond)->UseRealTime();

// 4 KiB on disk: a table of almost 4 GiB, every id recycled, in a sparse file.
void SparseTableOfFourGigabytes(benchmark::State& state) {
    std::vector<UInt8> b(shared().sound.begin(), shared().sound.begin() + 4096);
    const UInt32 capacity = 0x3FFFF000;
    const UInt32 length = 1024 + 4 * capacity + 640;
    put32(b, 4, length);
    put32(b, 8, 0);
    put32(b, 12, 0);
    put32(b, 16, capacity);
    put32(b, 20, capacity);
    put32(b, 24, capacity - 4);
    put32(b, 28, 7);
    opening(state, b, off_t(length));
}
BENCHMARK(SparseTableOfFourGigabytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
