// xclip run as the other program of the clipboard tests, its input and
// output on files ("" for none); it runs while the player answers the
// display, and is ended (if it has not ended) with the object. It runs on
// the display the test's environment names, or on the one given.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace testsupport {

class Xclip {
public:
    Xclip(std::vector<std::string> args, const std::string& in, const std::string& out,
          const std::string& display = "") {
        args.insert(args.begin(), "xclip");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment;
        if (!display.empty()) environment.push_back("DISPLAY=" + display);
        for (char** e = environ; *e; ++e)
            if (display.empty() || std::string(*e).rfind("DISPLAY=", 0) != 0) environment.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "xclip", &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Xclip() {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Xclip(const Xclip&) = delete;
    Xclip& operator=(const Xclip&) = delete;
    bool started() const { return pid_ > 0; }
    // Whether it has ended (its status then in status()).
    bool ended() {
        if (done_ || pid_ <= 0) return true;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
        return done_;
    }
    int status() const { return status_; }

private:
    pid_t pid_ = 0;
    bool done_ = false;
    int status_ = -1;
};

} // namespace testsupport
