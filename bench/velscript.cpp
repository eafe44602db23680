// Velscript workloads (bench/scripts/*.vs): each file holds a handler
// "bench" in the script of card button 1 (or of the level its "--@ LEVEL"
// section names: card, background, window, project, shared, button). Every
// workload has an equivalent Tcl script beside it.
//
//   bench_velscript                 Google Benchmark over the workloads
//   bench_velscript --compare [N]   runs each workload and its Tcl script
//                                   N times (11) after one warm-up run and
//                                   prints their median times and ratios,
//                                   on the clock and on the processor
//   bench_velscript --run PREFIX [N]
//                                   runs the first workload whose name
//                                   begins with PREFIX N times (1), for
//                                   profilers: the difference between N = 2
//                                   and N = 1 is one warm run
//   bench_velscript --scale [N] [PREFIX]
//                                   runs the workloads of scripts/scale/ at
//                                   1k, 10k and 100k ($N in a script is the
//                                   size; the Tcl twin reads $::N) and prints
//                                   the medians of N runs (3), the ratio and
//                                   the growth factor per tenfold step
//   bench_velscript --runscale PREFIX SIZE
//                                   runs one scale workload once (profilers)
#include "platform/clock.h"
#include "platform/memory.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/path.h"
#include "state/mainglobals.h"
#include "appshell/startup.h"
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

#include <sys/resource.h>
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

std::vector<fs::path> workloads(const fs::path& folder = scriptsfolder()) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".vs") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The scripts of a workload by level; a size replaces each "$N".
std::map<std::string, std::string> readscripts(const fs::path& file, long size = 0) {
    std::ifstream in(file);
    std::map<std::string, std::string> scripts;
    std::string level = "button", line;
    while (std::getline(in, line)) {
        if (line.rfind("--@", 0) == 0) {
            std::istringstream words(line.substr(3));
            words >> level;
            continue;
        }
        for (std::size_t at; size > 0 && (at = line.find("$N")) != std::string::npos;)
            line.replace(at, 2, std::to_string(size));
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

// The time of one run, in seconds after a warm-up run: the median of n runs
// on the clock, and the mean time on the processor. The median keeps a run
// disturbed by the machine from moving the ratio; the processor time is the
// figure to compare on a machine that other work shares, where the clock
// also counts the time a run waited.
struct runtimes {
    double wall = -1, cpu = -1;  // negative: failed (wall holds the error)
};

double processseconds(int who) {
    rusage r{};
    getrusage(who, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

runtimes timevelscript(const fs::path& file, int n) {
    load(readscripts(file));
    if (OSErr err = runbench()) return {double(-err), -1};
    std::vector<double> times;
    const double cpu = processseconds(RUSAGE_SELF);
    for (int i = 0; i < n; ++i) {
        auto start = std::chrono::steady_clock::now();
        runbench();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double used = processseconds(RUSAGE_SELF) - cpu;
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], used / n};
}

// Runs that take longer than this are not repeated: the first one is the figure.
constexpr double longrun = 5.0;

struct timing {
    double median = -1, low = -1, high = -1;  // seconds; negative: failed
};

timing timescaled(const fs::path& file, long size, int n) {
    load(readscripts(file, size));
    timing t;
    std::vector<double> times;
    for (int i = 0; i <= n; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (OSErr err = runbench()) {
            t.median = -err;
            return t;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (i > 0 || seconds > longrun) times.push_back(seconds);  // the first run warms up
        if (seconds > longrun) break;
    }
    std::sort(times.begin(), times.end());
    t = {times[times.size() / 2], times.front(), times.back()};
    return t;
}

timing timetclscaled(const fs::path& file, long size, int n) {
    const std::string runs = std::to_string(n);
    std::string command = "tclsh <<'EOF'\nset ::N " + std::to_string(size) + "\nsource {" + file.string() +
                          "}\nset first [lindex [time bench 1] 0]\nset times {}\n"
                          "if {$first > " + std::to_string(longrun * 1e6) + "} {lappend times $first} else {\n"
                          "for {set k 0} {$k < " + runs + "} {incr k} {lappend times [lindex [time bench 1] 0]}}\n"
                          "set times [lsort -real $times]\n"
                          "puts \"[lindex $times [expr {[llength $times] / 2}]] [lindex $times 0] [lindex $times end]\"\nEOF\n";
    timing t;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return t;
    char buffer[256] = {};
    if (std::fgets(buffer, sizeof buffer, out)) {
        double m = 0, lo = 0, hi = 0;
        if (std::sscanf(buffer, "%lf %lf %lf", &m, &lo, &hi) == 3) t = {m / 1e6, lo / 1e6, hi / 1e6};
    }
    pclose(out);
    return t;
}

int scale(int n, const char* prefix) {
    const long sizes[] = {1000, 10000, 100000};
    std::printf("%-18s %7s %22s %22s %7s %7s %7s\n", "pattern", "N", "Velscript ms (range)", "Tcl ms (range)", "ratio",
                "growth", "Tcl gr.");
    for (const fs::path& file : workloads(scriptsfolder() / "scale")) {
        const std::string name = file.stem().string();
        if (prefix && name.rfind(prefix, 0) != 0) continue;
        fs::path tcl = file;
        tcl.replace_extension(".tcl");
        timing last{}, lasttcl{};
        for (long size : sizes) {
            const timing ours = timescaled(file, size, n);
            const timing theirs = timetclscaled(tcl, size, n);
            char a[64], b[64], grow[16] = "-", growtcl[16] = "-";
            if (ours.median < 0) std::snprintf(a, sizeof a, "error %d", int(-ours.median));
            else std::snprintf(a, sizeof a, "%.2f (%.2f-%.2f)", ours.median * 1e3, ours.low * 1e3, ours.high * 1e3);
            std::snprintf(b, sizeof b, "%.2f (%.2f-%.2f)", theirs.median * 1e3, theirs.low * 1e3, theirs.high * 1e3);
            if (last.median > 0 && ours.median > 0) std::snprintf(grow, sizeof grow, "%.1f", ours.median / last.median);
            if (lasttcl.median > 0 && theirs.median > 0)
                std::snprintf(growtcl, sizeof growtcl, "%.1f", theirs.median / lasttcl.median);
            std::printf("%-18s %7ld %22s %22s %7.2f %7s %7s\n", name.c_str(), size, a, b,
                        ours.median > 0 && theirs.median > 0 ? ours.median / theirs.median : 0.0, grow, growtcl);
            std::fflush(stdout);
            last = ours;
            lasttcl = theirs;
        }
    }
    standinworld::clear();
    releaseglobals();
    return 0;
}

// The Tcl twin, run by tclsh as a child: its processor time is that of a
// child running the warm-up and n runs less that of one running the warm-up
// alone.
runtimes timetcl(const fs::path& file, int n) {
    auto child = [&](int runs, double* wall) {
        const std::string count = std::to_string(runs);
        std::string command = "tclsh <<'EOF'\nsource {" + file.string() + "}\nbench\nset times {}\n"
                              "for {set k 0} {$k < " + count + "} {incr k} {lappend times [lindex [time bench 1] 0]}\n"
                              "puts [lindex [lsort -real $times] [expr {" + count + " / 2}]]\nEOF\n";
        const double before = processseconds(RUSAGE_CHILDREN);
        FILE* out = popen(command.c_str(), "r");
        if (!out) return -1.0;
        char buffer[256] = {};
        const bool read = std::fgets(buffer, sizeof buffer, out) != nullptr;
        pclose(out);
        if (wall) *wall = read ? std::atof(buffer) / 1e6 : -1;
        return read ? processseconds(RUSAGE_CHILDREN) - before : -1.0;
    };
    runtimes t;
    const double many = child(n, &t.wall), one = child(0, nullptr);
    if (many > 0 && one > 0) t.cpu = std::max(many - one, 0.0) / n;
    return t;
}

int compare(int n) {
    std::printf("%-20s %10s %10s %7s %10s %10s %7s\n", "workload", "Velscript", "Tcl", "ratio", "cpu Vs", "cpu Tcl",
                "ratio");
    for (const fs::path& file : workloads()) {
        const runtimes ours = timevelscript(file, n);
        fs::path tcl = file;
        tcl.replace_extension(".tcl");
        const runtimes theirs = fs::exists(tcl) ? timetcl(tcl, n) : runtimes{};
        std::string name = file.stem().string();
        if (ours.cpu < 0) {
            std::printf("%-20s %10s %8.1fms  (error %d)\n", name.c_str(), "failed", theirs.wall * 1e3, int(ours.wall));
            continue;
        }
        std::printf("%-20s %8.2fms %8.2fms %7.2f %8.2fms %8.2fms %7.2f\n", name.c_str(), ours.wall * 1e3,
                    theirs.wall * 1e3, theirs.wall > 0 ? ours.wall / theirs.wall : 0.0, ours.cpu * 1e3,
                    theirs.cpu * 1e3, theirs.cpu > 0 ? ours.cpu / theirs.cpu : 0.0);
        std::fflush(stdout);
    }
    standinworld::clear();
    releaseglobals();
    return 0;
}

// The built-in functions through the interpreter: the ticks and abs(x) in a
// loop of 100,000 calls (items per second, beside an empty loop), and the
// text functions over large texts (bytes per second): upper, digest, encode
// and stringToHex of 10 MB, replace over 1 MB, merge of 8,192 brackets and
// the number of words of a 582 KB text. A handler "prep" builds the texts in
// globals once; the handler "bench" is what is timed.
namespace functions {

const std::string texts = R"(on prep
  global big, mb, brackets, words
  put "0123456789" into big
  repeat 20
    put big after big
  end repeat
  put "abc-def-gh" into mb
  repeat 17
    put mb after mb
  end repeat
  put "[[1]]" into brackets
  repeat 13
    put brackets after brackets
  end repeat
  put "lorem ipsum dolor sit amet, consectetur adipisci" into words
  repeat 13
    put words after words
  end repeat
  put char 1 to 595968 of words into words
end prep
)";

OSErr sendbutton(const unsigned char* message) {
    return spotsend(0, standinworld::cardparts(), 0, message, standinworld::window());
}

void run(benchmark::State& state, const std::string& body, double bytes, double items) {
    std::string script = texts + "on bench\n  global big, mb, brackets, words\n" + body + "\nend bench\n";
    for (char& c : script)
        if (c == '\n') c = '\r';
    load({{"button", script}});
    static const unsigned char prep[] = "\004prep";
    if (OSErr err = sendbutton(prep); err || interp().variables.globals == Handle{}) {
        state.SkipWithError(("prep failed with " + std::to_string(err)).c_str());
        return;
    }
    for (auto _ : state) {
        if (OSErr err = runbench()) {
            state.SkipWithError(("bench failed with " + std::to_string(err)).c_str());
            break;
        }
    }
    if (bytes > 0) state.SetBytesProcessed(SInt64(double(state.iterations()) * bytes));
    if (items > 0) state.SetItemsProcessed(SInt64(double(state.iterations()) * items));
}

constexpr double calls = 100000;
constexpr double tenmb = 10485760;

void EmptyLoop(benchmark::State& state) { run(state, "  repeat 100000\n  end repeat", 0, calls); }
void Ticks(benchmark::State& state) { run(state, "  repeat 100000\n    get the ticks\n  end repeat", 0, calls); }
void Abs(benchmark::State& state) {
    run(state, "  put -3 into x\n  repeat 100000\n    get abs(x)\n  end repeat", 0, calls);
}
void Upper(benchmark::State& state) { run(state, "  get upper(big)", tenmb, 0); }
void Digest(benchmark::State& state) { run(state, "  get digest(big)", tenmb, 0); }
void Encode(benchmark::State& state) { run(state, "  get encode(big)", tenmb, 0); }
void StringToHex(benchmark::State& state) { run(state, "  get stringToHex(big)", tenmb, 0); }
void Replace(benchmark::State& state) { run(state, "  get replace(mb, \"-\", \"+=\")", 1310720, 0); }
void Merge(benchmark::State& state) { run(state, "  get merge(brackets)", 0, 8192); }
void NumberOfWords(benchmark::State& state) { run(state, "  get number(words of words)", 595968, 0); }

BENCHMARK(EmptyLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(Ticks)->Unit(benchmark::kMillisecond);
BENCHMARK(Abs)->Unit(benchmark::kMillisecond);
BENCHMARK(Upper)->Unit(benchmark::kMillisecond);
BENCHMARK(Digest)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(StringToHex)->Unit(benchmark::kMillisecond);
BENCHMARK(Replace)->Unit(benchmark::kMillisecond);
BENCHMARK(Merge)->Unit(benchmark::kMillisecond);
BENCHMARK(NumberOfWords)->Unit(benchmark::kMillisecond);

} // namespace functions

// The do command: a 10,000-line text beside the same 10,000 statements
// written in the handler (statements per second; the aim is do within twice
// the handler's time).
namespace commands {

std::string repeated(const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line;
    return out;
}

void Do(benchmark::State& state) {
    // The text is made once, on the first run; the timed runs only do it.
    functions::run(state,
                   "  global dotext\n  if dotext is empty then\n    repeat 10000\n"
                   "      put \"add 1 to x\" & return after dotext\n    end repeat\n  end if\n"
                   "  put 0 into x\n  do dotext",
                   0, 10000);
}
void Handler(benchmark::State& state) {
    functions::run(state, "  put 0 into x\n" + repeated("  add 1 to x\n", 10000), 0, 10000);
}
BENCHMARK(Do)->Unit(benchmark::kMillisecond);
BENCHMARK(Handler)->Unit(benchmark::kMillisecond);

} // namespace commands

} // namespace

int main(int argc, char** argv) {
    velclock::setmode(velclock::Mode::real);
    if (argc > 1 && std::strcmp(argv[1], "--compare") == 0) return compare(argc > 2 ? std::max(1, std::atoi(argv[2])) : 11);
    if (argc > 1 && std::strcmp(argv[1], "--scale") == 0)
        return scale(argc > 2 ? std::max(1, std::atoi(argv[2])) : 3, argc > 3 ? argv[3] : nullptr);
    if (argc > 3 && std::strcmp(argv[1], "--runscale") == 0) {
        // One run of one scale workload at one size, for profilers.
        for (const fs::path& file : workloads(scriptsfolder() / "scale"))
            if (file.stem().string().rfind(argv[2], 0) == 0) {
                load(readscripts(file, std::atol(argv[3])));
                OSErr err = runbench();
                standinworld::clear();
                releaseglobals();
                return err ? 1 : 0;
            }
        return 2;
    }
    if (argc > 2 && std::strcmp(argv[1], "--run") == 0) {
        // Runs of one workload, for profilers.
        const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
        for (const fs::path& file : workloads())
            if (file.stem().string().rfind(argv[2], 0) == 0) {
                load(readscripts(file));
                OSErr err = 0;
                for (int i = 0; i < runs && !err; ++i) err = runbench();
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
