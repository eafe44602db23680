// The player as a whole process, as a person starts it.
//
//   bench_process startup [N]   runs "velmoraplayer --headless --quit Demo.vl45"
//                               N times (21) and prints the median, the range
//                               and the shared libraries the process maps
//   bench_process idle [S]      opens the demo headless, then in a window under
//                               a virtual X server (Xvfb), and counts over S
//                               seconds (10) after it settles the player's
//                               wake-ups (voluntary context switches: returns
//                               from sleeps, not preemptions by other load)
//                               and its CPU time
//
// Without an argument both run. The player and the demo are found beside
// this program's build folder (app/velmoraplayer, demo/Demo.vl45).
#include "bench/democopy.h"
#include "tests/support/xvfbserver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where the runs keep their copy of the demo.
fs::path scratch() { return fs::temp_directory_path() / ("velmora-bench-process-" + std::to_string(getpid())); }

fs::path buildfolder() {
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? fs::path(std::string(self, std::size_t(n))).parent_path().parent_path() : fs::current_path();
}

// Starts a program with its output sent to /dev/null; 0 when it cannot start.
pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The environment with some variables set or removed (an empty value removes).
std::vector<std::string> environmentwith(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(changes.begin(), changes.end(), [&](const auto& c) { return c.first == name; }))
            out.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) out.push_back(name + "=" + value);
    return out;
}

struct spread {
    double median, low, high;
};

spread summarize(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

int startup(int runs) {
    const fs::path build = buildfolder();
    const std::string player = (build / "app" / "velmoraplayer").string();
    const std::string demo = benchdemo::copy(build / "demo" / "Demo.vl45", scratch()).string();
    const auto environment = environmentwith({{"VELMORA_HOST", ""}});
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        const auto begin = Clock::now();
        const pid_t pid = start({player, "--headless", "--quit", demo}, environment);
        int status = 0;
        if (!pid || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the player failed to start and end: %s\n", player.c_str());
            return 1;
        }
        if (i > 0) times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    const spread s = summarize(times);
    std::printf("headless start-up to the end (velmoraplayer --headless --quit Demo.vl45), %d runs: median %.1f ms "
                "(%.1f-%.1f)\n",
                runs, s.median, s.low, s.high);
    // The shared libraries a headless run loads, as the dynamic loader
    // reports them (LD_DEBUG=files): those it needs and those it opens.
    const fs::path report = fs::temp_directory_path() / ("velmora-bench-loads-" + std::to_string(getpid()));
    auto debugging = environment;
    debugging.push_back("LD_DEBUG=files");
    debugging.push_back("LD_DEBUG_OUTPUT=" + report.string());
    const pid_t pid = start({player, "--headless", "--quit", demo}, debugging);
    if (pid) waitpid(pid, nullptr, 0);
    std::vector<std::string> libraries;
    const std::string prefix = report.filename().string() + ".";
    for (const auto& entry : fs::directory_iterator(report.parent_path())) {
        if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const std::size_t at = line.find("file=");
            if (at == std::string::npos) continue;
            libraries.push_back(line.substr(at + 5, line.find_first_of(" \t[", at + 5) - at - 5));
        }
        fs::remove(entry.path());
    }
    std::sort(libraries.begin(), libraries.end());
    libraries.erase(std::unique(libraries.begin(), libraries.end()), libraries.end());
    std::printf("shared libraries a headless run loads: %zu\n", libraries.size());
    return 0;
}

// Voluntary context switches of every thread of a process, and its CPU
// time in seconds.
struct usage {
    long voluntary = 0;
    double cpu = 0;
};

usage readusage(pid_t pid) {
    usage u;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) u.voluntary += std::atol(line.c_str() + 24);
        }
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int k = 3; k <= 15 && fields >> field; ++k) {
            if (k == 14) utime = std::atol(field.c_str());
            if (k == 15) stime = std::atol(field.c_str());
        }
        u.cpu = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    return u;
}

// Wake-ups of an idle player over some seconds after it settled: the
// voluntary context switches of all its threads (each a return from a
// sleep), not the preemptions that other load on the machine causes.
struct idlefigures {
    long wakeups = 0;
    double cpu = 0;
};

bool measureidle(pid_t pid, int seconds, idlefigures* out) {
    std::this_thread::sleep_for(std::chrono::seconds(3));  // opens its window and settles
    if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
    const usage before = readusage(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const usage after = readusage(pid);
    // A player that ignores the signal is stopped for good after a while.
    kill(pid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    out->wakeups = after.voluntary - before.voluntary;
    out->cpu = after.cpu - before.cpu;
    return true;
}

void printidle(const char* what, int seconds, const idlefigures& f) {
    std::printf("idle %s, %d s: %ld wake-ups (%.1f a second), CPU %.0f ms (%.2f%%)\n", what, seconds, f.wakeups,
                double(f.wakeups) / seconds, f.cpu * 1e3, f.cpu * 100.0 / seconds);
}

int idle(int seconds) {
    const fs::path build = buildfolder();
    const std::string player = (build / "app" / "velmoraplayer").string();
    const std::string demo = benchdemo::copy(build / "demo" / "Demo.vl45", scratch()).string();
    int status = 0;
    // Headless, left open after start-up: it has nothing to do but wait.
    {
        const pid_t pid = start({player, "--headless", demo}, environmentwith({{"VELMORA_HOST", ""}}));
        idlefigures f;
        if (!pid || !measureidle(pid, seconds, &f)) {
            std::printf("idle: the headless player ended before it was measured\n");
            status = 1;
        } else {
            printidle("headless player (the demo)", seconds, f);
        }
    }
    testsupport::XvfbServer server("1280x1024x24");
    if (server.display().empty()) {
        std::printf("idle: a window is skipped, Xvfb cannot start\n");
        return status;
    }
    const pid_t pid = start({player, demo}, environmentwith({{"DISPLAY", server.display()},
                                                              {"VELMORA_HOST", "sdl"},
                                                              {"WAYLAND_DISPLAY", ""},
                                                              {"SDL_AUDIODRIVER", "dummy"}}));
    idlefigures f;
    if (!pid || !measureidle(pid, seconds, &f)) {
        std::printf("idle: the player with a window ended before it was measured\n");
        return 1;
    }
    printidle("player with a window (the demo under Xvfb)", seconds, f);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    const int n = argc > 2 ? std::max(1, std::atoi(argv[2])) : 0;
    int status = 0;
    if (what.empty() || what == "startup") status |= startup(n ? n : 21);
    if (what.empty() || what == "idle") status |= idle(n ? n : 10);
    fs::remove_all(scratch());
    return status;
}
