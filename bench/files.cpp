// The file layer: copying 256 MB with fscopyfile against cp; decomposepath
// and FSMakeFSRef on 100,000 path texts; name lookups in a folder of 10,000
// files, exact and without regard to case.
#include "files/filelayer.h"
#include "files/paths.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch folder for the run, removed at the end.
struct scratch {
    fs::path path;
    scratch() {
        std::string pattern = (fs::temp_directory_path() / "velmora-bench-files-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in pattern itself, so path can be taken from
        // it only afterwards.
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~scratch() {
        // With an error code remove_all reports a failed removal instead of throwing, and an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Made at the first call and destroyed at program exit, so the files that bigfile, pathtexts and
// wide build in it last for all the benchmarks that share them.
scratch& folder() {
    static scratch s;
    return s;
}

std::string hfsof(const fs::path& p) {
    Handle h;
    const std::string text = p.string();
    (void)PtrToHand(text.data(), &h, Size(text.size()));
    // The conversion changes the text inside the handle, so the length below is read from the
    // handle and not from the POSIX text.
    posixutf2hfs(h);
    std::string out(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return out;
}

// Written once, by whichever copy benchmark asks first, and then read by both.
const fs::path& bigfile() {
    static fs::path file = [] {
        const fs::path p = folder().path / "big.bin";
        std::ofstream out(p, std::ios::binary);
        std::vector<char> block(1 << 20);
        // The value is taken modulo 256: index 0 gives 7, 1 gives 38, 9 gives 30. As 31 is odd,
        // every 256 bytes in a row hold each byte value once.
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = char(i * 31 + 7);
        for (int i = 0; i < 256; ++i) out.write(block.data(), std::streamsize(block.size()));
        return p;
    }();
    return file;
}

void BM_CopyFile256MB(benchmark::State& state) {
    // Asking for the file here, before the loop, keeps the writing of it out of the time.
    const std::string from = hfsof(bigfile()), to = hfsof(folder().path / "copy.bin");
    for (auto _ : state) {
        // The last pass's copy is removed off the clock, so every pass creates its target anew. On
        // the first pass there is nothing to remove, which is no error.
        state.PauseTiming();
        fs::remove(folder().path / "copy.bin");
        state.ResumeTiming();
        if (fscopyfile(from.c_str(), to.c_str())) state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * (SInt64(256) << 20));
}
BENCHMARK(BM_CopyFile256MB)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_CopyFile256MBWithCp(benchmark::State& state) {
    // The quotes let the shell accept paths with spaces. The time of this benchmark includes
    // starting the shell and cp.
    const std::string command = "cp '" + bigfile().string() + "' '" + (folder().path / "cp.bin").string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(folder().path / "cp.bin");
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(state.iterations() * (SInt64(256) << 20));
}
BENCHMARK(BM_CopyFile256MBWithCp)->Unit(benchmark::kMillisecond)->Iterations(4);

// 100 folders of 10 files; 100,000 path texts over them.
const std::vector<std::string>& pathtexts() {
    static std::vector<std::string> texts = [] {
        const fs::path tree = folder().path / "tree";
        for (int f = 0; f < 100; ++f) {
            fs::create_directories(tree / ("folder " + std::to_string(f)));
            for (int i = 0; i < 10; ++i)
                std::ofstream(tree / ("folder " + std::to_string(f)) / ("file " + std::to_string(i) + ".txt"));
        }
        // Only the folder's path is converted; the rest is added with colons, already in the form
        // the file layer takes.
        const std::string base = hfsof(tree);
        std::vector<std::string> out;
        // The folder changes at each step and the file at every hundredth: 1234 gives folder 34
        // and file 2. Each 1,000 texts in a row name all 1,000 files once, so each path comes up
        // 100 times.
        for (int n = 0; n < 100000; ++n)
            out.push_back(base + ":folder " + std::to_string(n % 100) + ":file " + std::to_string(n / 100 % 10) +
                          ".txt");
        return out;
    }();
    return texts;
}

void BM_DecomposePathAndMakeFSRef(benchmark::State& state) {
    const auto& texts = pathtexts();
    // The handles are made once and used again by every iteration, so decomposepath must leave
    // their text as it is.
    std::vector<Handle> handles;
    for (const std::string& t : texts) {
        Handle h;
        (void)PtrToHand(t.data(), &h, Size(t.size()));
        handles.push_back(h);
    }
    for (auto _ : state) {
        for (Handle h : handles) {
            Str255 name;
            SInt16 v = 0;
            SInt32 d = 0;
            FSRef ref;
            // FSMakeFSRef works on the name, volume and folder that decomposepath has just filled
            // in, so it runs only when that returned 0.
            if (decomposepath(h, name, &v, &d) || FSMakeFSRef(v, d, name, &ref)) state.SkipWithError("lookup failed");
        }
    }
    for (Handle h : handles) DisposeHandle(h);
    state.SetItemsProcessed(state.iterations() * SInt64(texts.size()));
}
BENCHMARK(BM_DecomposePathAndMakeFSRef)->Unit(benchmark::kMillisecond);

const fs::path& wide() {
    static fs::path p = [] {
        const fs::path w = folder().path / "wide";
        fs::create_directory(w);
        for (int i = 0; i < 10000; ++i) std::ofstream(w / ("Item " + std::to_string(i) + ".dat"));
        return w;
    }();
    return p;
}

void lookups(benchmark::State& state, bool folded) {
    const std::string dir = wide().string();
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        // Every tenth file starting with number 3, up to 9993, so the names are spread over the
        // folder and all of them exist.
        std::string n = "Item " + std::to_string(i * 10 + 3) + ".dat";
        // "Item 3.dat" becomes "ITEM 3.DAT", which no file is called, so only a lookup without
        // regard to case can find it. The UInt8 cast keeps toupper's argument from being negative.
        if (folded)
            for (char& c : n) c = char(std::toupper(UInt8(c)));
        names.push_back(n);
    }
    for (auto _ : state) {
        for (const std::string& n : names) {
            std::string actual;
            if (FSLookupName(dir, n, &actual)) state.SkipWithError("not found");
        }
    }
    state.SetItemsProcessed(state.iterations() * SInt64(names.size()));
}

void BM_LookupExact(benchmark::State& state) { lookups(state, false); }
void BM_LookupWithoutCase(benchmark::State& state) { lookups(state, true); }
BENCHMARK(BM_LookupExact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupWithoutCase)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
