#include "platform/mappedfile.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::uint64_t leastmapping = std::uint64_t(1) << 20;

// Whether the file lies on a local file system whose mapped pages are the
// pages reads and writes go through. Network and user-space file systems
// (NFS, SMB, FUSE, 9p, virtiofs and the like) may keep them apart, so their
// files are read with system calls.
bool localpages(int fd) {
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0xCA451A4E:  // bcachefs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x794C7630:  // overlayfs
    case 0x4D44:      // msdos, vfat
    case 0x2011BAB0:  // exfat
    case 0x7366746E:  // ntfs3
    case 0x482B:      // hfsplus
    case 0x73717368:  // squashfs
    case 0x9660:      // iso9660
        return true;
    default: return false;
    }
}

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

std::uint64_t pagesize() {
    static const std::uint64_t page = std::uint64_t(::sysconf(_SC_PAGESIZE));
    return page;
}

} // namespace

void filemap::know(std::uint64_t size) {
    size_ = size;
    sure_ = size ? (size - 1) / pagesize() * pagesize() : 0;
}

// Learns the file's length again, and maps it when end lies past what is
// mapped; false when the file does not reach end or cannot be mapped.
bool filemap::refresh(int fd, std::uint64_t end) {
    fd_ = fd;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refused_ = true;
        return false;
    }
    know(std::uint64_t(st.st_size));
    if (end > size_) return false;
    if (end <= length_) return true;
    if (!bytes_ && !localpages(fd)) {
        refused_ = true;
        return false;
    }
    const std::uint64_t page = pagesize();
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
    // A range that reaches the last page known, or lies past it, is copied
    // only while the file still holds it: a file cut short inside that page
    // reads as zeros there.
    if ((end > sure_ || end > length_) && !refresh(fd, end)) return false;
    if (guardedcopy(to, bytes_ + offset, count)) return true;
    // The file is shorter than known: the next copy asks its length.
    know(0);
    return false;
}

bool filemap::maps(int fd) { return localpages(fd); }

void filemap::reset() {
    if (bytes_) ::munmap(const_cast<std::uint8_t*>(bytes_), length_);
    bytes_ = nullptr;
    length_ = 0;
    know(0);
    fd_ = -1;
    refused_ = false;
}

} // namespace platform
