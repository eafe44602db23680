// Velscript workloads (bench/scripts/*.vs): each file holds a handler
// "bench" in the script of card button 1 (or of the level its "--@ LEVEL"
// section names: card, background, window, project, shared, button). Every
// workload has an equivalent Tcl script beside it.
//
//   bench_velscript                 Google Benchmark over the workloads
//   bench_velscript --compare [N]   runs each workload and its Tcl script
//                                   N times (11) after one warm-up run and
//                                   prints their median times and the ratio
//   bench_velscript --run PREFIX    runs the first workload whose name
//                                   begins with PREFIX once (for profilers)
#include "platform/clock.h"
#include "platform/memory.h"
#include "script/hier.h"
#include "script/path.h"
#include "shell/mainglobals.h"
#include "shell/startup.h"
#include "storage/objects_standin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path scriptsfolder() {
    if (const char* top = std::getenv("VELMORA_SOURCE_DIR")) return fs::path(top) / "bench" / "scripts";
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        fs::path p = fs::path(std::string(self, std::size_t(n))).parent_path();
        for (int up = 0; up < 4; ++up, p = p.parent_path())
            if (fs::is_directory(p / "bench" / "scripts")) return p / "bench" / "scripts";
    }
    return fs::current_path() / "bench" / "scripts";
}

std::vector<fs::path> workloads() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(scriptsfolder()))
        if (entry.path().extension() == ".vs") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The scripts of a workload by level.
std::map<std::string, std::string> readscripts(const fs::path& file) {
    std::ifstream in(file);
    std::map<std::string, std::string> scripts;
    std::string level = "button", line;
    while (std::getline(in, line)) {
        if (line.rfind("--@", 0) == 0) {
            std::istringstream words(line.substr(3));
            words >> level;
            continue;
        }
        scripts[level] += line + "\r";
    }
    return scripts;
}

// A fresh engine with the workload's scripts in place.
void load(const std::map<std::string, std::string>& scripts) {
    standinworld::clear();
    releaseglobals();
    prepareglobals(0, nullptr);
    standinworld::reset();
    auto script = [&](const char* level) {
        auto found = scripts.find(level);
        return found == scripts.end() ? std::string() : found->second;
    };
    standinworld::addpart(false, 1, script("button").c_str());
    const std::pair<const char*, SInt32> levels[] = {
        {"card", hiercard}, {"background", hierback}, {"window", hierwind}, {"project", hierproj}, {"shared", hiershare}};
    for (auto [name, kind] : levels)
        if (scripts.count(name)) standinworld::setscript(kind, script(name).c_str());
}

OSErr runbench() {
    static const unsigned char message[] = "\005bench";
    return spotsend(0, standinworld::cardparts(), 0, message, standinworld::window());
}

void benchmarkworkload(benchmark::State& state, const fs::path& file) {
    load(readscripts(file));
    for (auto _ : state) {
        OSErr err = runbench();
        if (err) {
            state.SkipWithError(("the workload failed with error " + std::to_string(err)).c_str());
            break;
        }
    }
}

// Median seconds of n runs after a warm-up run; negative on a script error.
// The median, on both sides, keeps a run disturbed by the machine from
// moving the ratio.
double timevelscript(const fs::path& file, int n) {
    load(readscripts(file));
    if (OSErr err = runbench()) return -err;
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        auto start = std::chrono::steady_clock::now();
        runbench();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double timetcl(const fs::path& file, int n) {
    const std::string runs = std::to_string(n);
    std::string command = "tclsh <<'EOF'\nsource {" + file.string() + "}\nbench\nset times {}\n"
                          "for {set k 0} {$k < " + runs + "} {incr k} {lappend times [lindex [time bench 1] 0]}\n"
                          "puts [lindex [lsort -real $times] [expr {" + runs + " / 2}]]\nEOF\n";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return -1;
    char buffer[256] = {};
    bool read = std::fgets(buffer, sizeof buffer, out) != nullptr;
    pclose(out);
    return read ? std::atof(buffer) / 1e6 : -1;
}

int compare(int n) {
    std::printf("%-20s %12s %12s %8s\n", "workload", "Velscript", "Tcl", "ratio");
    for (const fs::path& file : workloads()) {
        double ours = timevelscript(file, n);
        fs::path tcl = file;
        tcl.replace_extension(".tcl");
        double theirs = fs::exists(tcl) ? timetcl(tcl, n) : -1;
        std::string name = file.stem().string();
        if (ours < 0) {
            std::printf("%-20s %12s %10.1fms %8s  (error %d)\n", name.c_str(), "failed", theirs * 1e3, "-", int(-ours));
            continue;
        }
        std::printf("%-20s %10.1fms %10.1fms %8.2f\n", name.c_str(), ours * 1e3, theirs * 1e3,
                    theirs > 0 ? ours / theirs : 0.0);
    }
    standinworld::clear();
    releaseglobals();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    velclock::setmode(velclock::Mode::real);
    if (argc > 1 && std::strcmp(argv[1], "--compare") == 0) return compare(argc > 2 ? std::max(1, std::atoi(argv[2])) : 11);
    if (argc > 2 && std::strcmp(argv[1], "--run") == 0) {
        // One run of one workload, for profilers.
        for (const fs::path& file : workloads())
            if (file.stem().string().rfind(argv[2], 0) == 0) {
                load(readscripts(file));
                OSErr err = runbench();
                standinworld::clear();
                releaseglobals();
                return err ? 1 : 0;
            }
        return 2;
    }
    for (const fs::path& file : workloads())
        benchmark::RegisterBenchmark(("velscript/" + file.stem().string()).c_str(),
                                     [file](benchmark::State& state) { benchmarkworkload(state, file); })
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    standinworld::clear();
    releaseglobals();
    return 0;
}
