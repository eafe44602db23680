#include "platform/mappedfile.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::uint64_t leastmapping = std::uint64_t(1) << 20;

// The jump point of the copy under way on this thread, null outside one.
thread_local sigjmp_buf* copyjump = nullptr;
struct sigaction before {};

// A fault inside a copy jumps back to it; any other goes where it went
// before this handler was installed.
extern "C" void onbus(int signal, siginfo_t* info, void* context) {
    if (sigjmp_buf* jump = copyjump) {
        copyjump = nullptr;
        siglongjmp(*jump, 1);
    }
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) before.sa_sigaction(signal, info, context);
        return;
    }
    if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
        return;
    }
    // The default: the signal again, which ends the process.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
    raise(signal);
}

void catchfaults() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = onbus;
        sigemptyset(&action.sa_mask);
        // Not deferred: the jump out leaves the signal mask as it was.
        action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        return sigaction(SIGBUS, &action, &before) == 0;
    }();
    (void)installed;
}

// memcpy that answers false when reading from stops with a bus fault.
[[gnu::noinline]] bool guardedcopy(void* to, const void* from, std::size_t count) {
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0) return false;
    copyjump = &jump;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(to, from, count);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    copyjump = nullptr;
    return true;
}

} // namespace

// Learns the file's length again, and maps it when end lies past what is
// mapped; false when the file does not reach end or cannot be mapped.
bool filemap::refresh(int fd, std::uint64_t end) {
    fd_ = fd;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refused_ = true;
        return false;
    }
    size_ = std::uint64_t(st.st_size);
    if (end > size_) return false;
    if (end <= length_) return true;
    const std::uint64_t page = std::uint64_t(::sysconf(_SC_PAGESIZE));
    std::uint64_t want = std::max({2 * size_, end, leastmapping});
    want = (want + page - 1) / page * page;
    if (bytes_) ::munmap(const_cast<std::uint8_t*>(bytes_), length_);
    bytes_ = nullptr;
    length_ = 0;
    void* at = want <= std::uint64_t(SIZE_MAX) ? ::mmap(nullptr, std::size_t(want), PROT_READ, MAP_SHARED, fd, 0)
                                                : MAP_FAILED;
    if (at == MAP_FAILED) {
        refused_ = true;
        return false;
    }
    catchfaults();
    bytes_ = static_cast<const std::uint8_t*>(at);
    length_ = std::size_t(want);
    return true;
}

bool filemap::copy(int fd, std::uint64_t offset, void* to, std::size_t count) {
    if (count == 0) return true;
    if (fd < 0) return false;
    if (fd != fd_) reset();
    if (refused_) return false;
    const std::uint64_t end = offset + count;
    if (end < offset) return false;
    if ((end > size_ || end > length_) && !refresh(fd, end)) return false;
    return guardedcopy(to, bytes_ + offset, count);
}

void filemap::reset() {
    if (bytes_) ::munmap(const_cast<std::uint8_t*>(bytes_), length_);
    bytes_ = nullptr;
    length_ = 0;
    size_ = 0;
    fd_ = -1;
    refused_ = false;
}

} // namespace platform
