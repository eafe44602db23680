// Start-up of the whole player, as a person starts it: a new process
// (posix_spawn of the built player) to its exit, headless, to the event loop
// and quit (no project), and to the first card of the demo project and quit.
// The time is the wall time of the process; the counters give its CPU time
// (user and system), the page faults it took without reading the disk and
// its largest resident size (the kernel clears every page a process touches
// first, and on a virtual machine that is much of a start's system time),
// and the shared libraries it loaded, by the loader's own account
// (LD_DEBUG=files, one more run). The runs have a cache folder of
// their own, started once before they are timed (the first start ever asks
// fontconfig and keeps its answers). Aims: the first card within 30 ms on
// an idle machine, at most 30 libraries.
//
// VELMORA_BENCH_PLAYER names another player to measure (a build of another
// version, to compare). An idle pass of the event loop, in this process,
// shows what the loop costs when nothing happens.
#include "appshell/startup.h"
#include "host/headless.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/screen.h"
#include "platform/timemanager.h"
#include "platform/windows.h"
#include "appshell/eventloop.h"
#include "storage/objects_standin.h"
#include "bench/democopy.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path scratch() {
    return fs::temp_directory_path() / ("velmora-bench-startup-" + std::to_string(::getpid()));
}

struct finished {
    double seconds = 0, user = 0, system = 0;
    double minorfaults = 0, residentkb = 0;
    bool ok = false;
};

double secondsof(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

const char* player() {
    const char* other = std::getenv("VELMORA_BENCH_PLAYER");
    return other && *other ? other : VELMORA_PLAYER;
}

// Runs the player with the arguments and the extra variables, to its exit.
finished run(const std::vector<std::string>& arguments, const std::vector<std::string>& variables) {
    std::vector<std::string> environment = variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& v : variables)
            replaced = replaced || v.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) environment.push_back(entry);
    }
    std::vector<char*> argv{const_cast<char*>(player())}, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    finished f;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, player(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            f.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            f.user = secondsof(usage.ru_utime);
            f.system = secondsof(usage.ru_stime);
            f.minorfaults = double(usage.ru_minflt);
            f.residentkb = double(usage.ru_maxrss);
            f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return f;
}

// The libraries one run loads: the loader writes what it maps to a file of
// the process's number.
int librariesloaded(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& variables) {
    const fs::path account = scratch() / "loader";
    std::vector<std::string> counted = variables;
    counted.push_back("LD_DEBUG=files");
    counted.push_back("LD_DEBUG_OUTPUT=" + account.string());
    if (!run(arguments, counted).ok) return -1;
    int count = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(scratch())) {
        if (e.path().filename().string().rfind("loader.", 0) != 0) continue;
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);)
            if (line.find("generating link map") != std::string::npos) ++count;
        fs::remove(e.path());
    }
    return count;
}

void WholeProcess(benchmark::State& state, std::vector<std::string> arguments) {
    fs::create_directories(scratch() / "cache");
    const std::vector<std::string> variables{"XDG_CACHE_HOME=" + (scratch() / "cache").string()};
    for (std::string& a : arguments)
        if (fs::path(a).extension() == ".vl45") a = benchdemo::copy(a, scratch() / "project").string();
    arguments.insert(arguments.begin(), {"--headless", "--quit"});
    if (!run(arguments, variables).ok) {
        state.SkipWithError("the player did not start and quit");
        return;
    }
    double user = 0, system = 0, faults = 0, resident = 0;
    for (auto _ : state) {
        const finished f = run(arguments, variables);
        if (!f.ok) state.SkipWithError("the player did not start and quit");
        state.SetIterationTime(f.seconds);
        user += f.user;
        system += f.system;
        faults += f.minorfaults;
        resident = std::max(resident, f.residentkb);
    }
    const double n = double(state.iterations());
    state.counters["user_ms"] = user / n * 1e3;
    state.counters["system_ms"] = system / n * 1e3;
    state.counters["minor_faults"] = faults / n;
    state.counters["max_resident_kb"] = resident;
    state.counters["libraries"] = librariesloaded(arguments, variables);
    fs::remove_all(scratch());
}
BENCHMARK_CAPTURE(WholeProcess, to_the_event_loop, std::vector<std::string>{})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeProcess, to_the_first_card, std::vector<std::string>{VELMORA_DEMO_PROJECT})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

char program[] = "velmoraplayer";
char* arguments[] = {program, nullptr};

void IdlePass(benchmark::State& state) {
    velscreen::configure(1024, 768);
    static velhost::HeadlessHost host;
    velhost::install(&host);
    startplayer(1, arguments);
    looppass pass;
    pass.hadevent = false;
    for (auto _ : state) {
        pass.hadevent = true; // no sleep: the work of a pass alone
        eventpass(pass);
    }
    standinworld::clear();
    releaseglobals();
    velwindows::reset();
    velmenus::reset();
    velhandlers::reset();
    veltimers::reset();
    velevents::reset();
}
BENCHMARK(IdlePass)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
