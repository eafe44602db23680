// Runs a body in a child process whose address space may grow only a little
// past what it holds at the fork, so that allocations fail there as they do
// in a player short of memory. Not under the address sanitizer, whose
// shadow memory no such limit leaves room for.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>

namespace testsupport {

// The body's answer (0 for success), or -1 when the child did not end by
// itself (an uncaught exception aborts it; a signal kills it).
template <class Body> int withaddresslimit(std::size_t headroom, Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        char statm[128];
        const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        const ssize_t n = fd >= 0 ? ::read(fd, statm, sizeof statm) : -1;
        if (fd >= 0) ::close(fd);
        std::size_t pages = 0;
        if (n <= 0 || std::from_chars(statm, statm + n, pages).ec != std::errc()) ::_exit(100);
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + headroom;
        const rlimit r{limit, limit};
        if (::setrlimit(RLIMIT_AS, &r) != 0) ::_exit(101);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport
