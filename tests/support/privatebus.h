// A private message bus for a test: a session dbus-daemon of its own,
// stopped when the object goes. An empty address means none could start.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>

class privatebus {
public:
    privatebus() {
        FILE* p = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!p) return;
        char line[512];
        if (std::fgets(line, sizeof line, p)) address_ = line;
        if (std::fgets(line, sizeof line, p)) pid_ = std::atol(line);
        pclose(p);
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
    }
    ~privatebus() {
        if (pid_ > 0) kill(pid_t(pid_), SIGTERM);
    }
    privatebus(const privatebus&) = delete;
    privatebus& operator=(const privatebus&) = delete;
    const std::string& address() const { return address_; }

private:
    std::string address_;
    long pid_ = 0;
};
