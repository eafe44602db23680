// The build's player program run as a process of its own, as a user or
// another program runs it: started in a folder with its environment changed,
// its standard output read line by line, its ending waited for. Header only.
#pragma once

#include "tests/support/testsupport.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

inline std::filesystem::path playerprogram() { return binarydir() / "app" / "velmoraplayer"; }

// Starts the player in the folder with the environment changed (an empty
// value removes a variable); its standard output comes to *out, its
// standard error goes to the file errors names (nowhere when empty). A
// command given as first is run by /bin/sh in the process before it becomes
// the player, so that $$ in it is the player's pid. -1 when it cannot start.
inline pid_t startplayer(const std::filesystem::path& folder, const std::vector<std::string>& arguments, int* out,
                         const std::vector<std::pair<std::string, std::string>>& changes = {},
                         const std::filesystem::path& errors = {}, const std::string& first = {}) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(changes.begin(), changes.end(), [&](const auto& c) { return c.first == name; }))
            environment.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) environment.push_back(name + "=" + value);
    // The player ends by exiting with what it holds: no leak report for that.
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    const std::string self = playerprogram().string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        const int error = errors.empty() ? ::open("/dev/null", O_WRONLY)
                                         : ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(error, 2);
        if (::chdir(folder.c_str()) != 0) _exit(127);
        const std::string shell = "/bin/sh", script = first + "\nexec \"$0\" \"$@\"", option = "-c";
        std::vector<char*> argv, envp;
        if (!first.empty())
            for (const std::string* a : {&shell, &option, &script}) argv.push_back(const_cast<char*>(a->c_str()));
        argv.push_back(const_cast<char*>(self.c_str()));
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return -1;
    }
    *out = fds[0];
    return pid;
}

// Runs the player headless in the folder with the arguments (options,
// project files, statements; each passed as one word), ending when its
// steps are done: what it printed and "exit N" ("exit 124" when it did not
// end within two minutes).
inline std::string runheadless(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    auto quoted = [](const std::string& word) {
        std::string q = "'";
        for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string command = "cd " + quoted(folder.string()) + " && ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 " +
                          quoted(playerprogram().string()) + " --headless --quit";
    for (const std::string& a : arguments) command += " " + quoted(a);
    return runcommand(command + " 2>/dev/null; echo \"exit $?\"");
}

// Reads the output until a line that begins with the text comes: that line
// (without its end); empty when the output ends first or the seconds pass.
inline std::string waitforline(int fd, const std::string& start, int seconds = 60) {
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        if (::read(fd, &c, 1) != 1) return {};
        if (c != '\n') {
            seen += c;
        } else if (seen.compare(0, start.size(), start) == 0) {
            return seen;
        } else {
            seen.clear();
        }
    }
    return {};
}

// Waits until the process sleeps without a break for half a second: it has
// done what it was given and idles, or waits for the user. False when that
// does not come within a minute.
inline bool waitforidle(pid_t pid) {
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    int quiet = 0;
    for (int i = 0; i < 1200 && quiet < 10; ++i) {
        std::ifstream in(stat);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos || close + 2 >= text.size()) return false;
        quiet = text[close + 2] == 'S' ? quiet + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return quiet >= 10;
}

// How the process ended: "exit N" or "signal N"; "still running" when it did
// not end within the seconds (it is then killed).
inline std::string ending(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                     : "signal " + std::to_string(WTERMSIG(status));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return "still running";
}

} // namespace testsupport
