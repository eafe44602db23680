#include "platform/termination.h"

#include "platform/host.h"
#include "platform/wakeups.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace veltermination {

volatile std::sig_atomic_t noted = 0;

namespace {

constexpr int signals[] = {SIGTERM, SIGINT, SIGHUP};

int wakepipe[2] = {-1, -1};
procedure ending = nullptr;
bool ended = false;

// Async-signal-safe: a flag and a byte for the watcher thread.
void onsignal(int signal) {
    if (!noted) noted = signal;
    const int saved = errno;
    const char byte = 1;
    if (wakepipe[1] >= 0) (void)!::write(wakepipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void catchsignals() {
    if (wakepipe[0] < 0) {
        if (::pipe2(wakepipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        velwakeups::watch(wakepipe[0], POLLIN, [] {
            char bytes[16];
            while (::read(wakepipe[0], bytes, sizeof bytes) > 0) {}
        });
    }
    struct sigaction action{};
    action.sa_handler = onsignal;
    sigemptyset(&action.sa_mask);
    // A second signal of the kind while the first is being handled ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int s : signals) sigaction(s, &action, nullptr);
}

void setprocedure(procedure p) { ending = p; }

void check() {
    const int signal = noted;
    if (!signal || ended) return;
    ended = true;
    if (ending) ending(signal);
    // Nothing to close yet: the signal ends the process as it would have.
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    _exit(128 + signal);
}

void simulate(int signal) {
    noted = signal;
    ended = false;
    if (signal) velhost::wakecurrent();
}

} // namespace veltermination
