#include "platform/wakeups.h"

#include "platform/host.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velwakeups {

namespace {

std::atomic<unsigned> woken = 0;  // wakes of the host so far

struct watched {
    int fd;
    short events;
    std::function<void()> note;
    bool once = false;  // disarmed when noted, until rearm
    bool armed = true;
};

// Lives as long as the process (the thread never ends), so it is never
// destroyed: the thread may still use it while static objects are.
struct watcher {
    std::mutex lock;
    std::vector<watched> list;
    int control[2] = {-1, -1};  // a byte written here makes the thread look at the list again
    bool started = false;

    void poke() {
        const char byte = 0;
        while (::write(control[1], &byte, 1) < 0 && errno == EINTR) {}
    }

    void run() {
        std::vector<pollfd> fds;
        for (;;) {
            fds.clear();
            try {
                fds.push_back(pollfd{control[0], POLLIN, 0});
                std::lock_guard guard(lock);
                for (const watched& w : list)
                    if (w.armed) fds.push_back(pollfd{w.fd, w.events, 0});
            } catch (const std::bad_alloc&) {
                // The list grew and the memory is exhausted: a moment on the
                // control pipe alone, then the list again (an allocation
                // failure on this thread would end the process).
                pollfd alone{control[0], POLLIN, 0};
                (void)::poll(&alone, 1, 100);
                continue;
            }
            if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) continue;  // EINTR: a signal came to this thread
            if (fds[0].revents) {
                char bytes[64];
                while (::read(control[0], bytes, sizeof bytes) > 0) {}
            }
            bool woke = false;
            {
                std::lock_guard guard(lock);
                for (std::size_t i = 1; i < fds.size(); ++i) {
                    if (!fds[i].revents) continue;
                    // Only a descriptor still watched is noted (unwatch may have come meanwhile).
                    for (watched& w : list) {
                        if (w.fd != fds[i].fd || !w.armed) continue;
                        if (w.once) w.armed = false;
                        if (w.note) w.note();
                        woke = true;
                        break;
                    }
                }
            }
            if (woke) {
                ++woken;
                velhost::wakecurrent();
            }
        }
    }
};

watcher* current = nullptr;

// A child made by fork has none of its parent's threads: it starts afresh,
// with no watches (the parent's lock may have been held when it forked).
void forked() {
    if (!current) return;
    if (current->control[0] >= 0) ::close(current->control[0]);
    if (current->control[1] >= 0) ::close(current->control[1]);
    current = new watcher;
}

watcher& state() {
    if (!current) {
        current = new watcher;
        ::pthread_atfork(nullptr, nullptr, forked);
    }
    return *current;
}

} // namespace

namespace {
void add(watched entry) {
    watcher& w = state();
    std::lock_guard guard(w.lock);
    if (!w.started) {
        if (::pipe2(w.control, O_CLOEXEC | O_NONBLOCK) != 0) return;
        std::thread([&w] { w.run(); }).detach();
        w.started = true;
    }
    w.list.push_back(std::move(entry));
    w.poke();
}
} // namespace

void watch(int fd, short events, std::function<void()> note) { add(watched{fd, events, std::move(note)}); }

void watchonce(int fd, short events, std::function<void()> note) {
    add(watched{fd, events, std::move(note), true});
}

void rearm(int fd) {
    watcher& w = state();
    std::lock_guard guard(w.lock);
    bool changed = false;
    for (watched& x : w.list) {
        if (x.fd != fd || x.armed) continue;
        x.armed = true;
        changed = true;
    }
    if (changed) w.poke();
}

unsigned wakes() { return woken.load(); }

void wakesoon() {
    ++woken;
    velhost::wakecurrent();
}

bool watching(int fd) {
    watcher& w = state();
    std::lock_guard guard(w.lock);
    return std::any_of(w.list.begin(), w.list.end(), [fd](const watched& x) { return x.fd == fd; });
}

void unwatch(int fd) {
    watcher& w = state();
    std::lock_guard guard(w.lock);
    std::erase_if(w.list, [fd](const watched& x) { return x.fd == fd; });
    if (w.started) w.poke();
}

} // namespace velwakeups
