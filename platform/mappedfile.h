// A read-only view of a file's bytes through a shared mapping, for a reader
// that copies many small pieces of one large file (the project file's
// records): a copy from the mapping costs no system call.
//
// The mapping reaches past the file's end (twice the file's size when it is
// made, at least 1 MB), so that a file growing by writes through its own
// descriptor stays readable without mapping it again; writes through the
// descriptor are seen at once (one page cache). Only bytes within the file's
// length are copied: the owner tells of the writes and length changes it
// makes through the descriptor, and a range past the length known is asked
// of the system again. So is a range that reaches the page holding the
// file's last byte: another program that cut the file short inside that
// page left its end readable as zeros, with no fault to tell. A copy that
// faults (another program cut the file short before that page, or its
// volume failed) answers false instead of ending the process, and the next
// copy asks the length again; so does a range past the file's end or a file
// that cannot be mapped: the caller then reads with a system call, which
// reports what is wrong. Files on network and user-space file systems are
// never mapped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class filemap {
public:
    filemap() = default;
    ~filemap() { reset(); }
    filemap(const filemap&) = delete;
    filemap& operator=(const filemap&) = delete;

    // Copies count bytes at offset of the file open on fd into to; false
    // when they cannot be had from a mapping (to may then hold anything).
    // A descriptor other than the last one's is mapped afresh.
    bool copy(int fd, std::uint64_t offset, void* to, std::size_t count);
    // The file open on fd was written through it up to end, or given this
    // length.
    void wrote(int fd, std::uint64_t end) {
        if (fd == fd_ && end > size_) know(end);
    }
    void resized(int fd, std::uint64_t length) {
        if (fd == fd_) know(length);
    }
    // Unmaps; the next copy maps again. Call it before the descriptor closes.
    void reset();
    // Whether files of the file system fd's file lies on are mapped.
    static bool maps(int fd);

private:
    bool refresh(int fd, std::uint64_t end);
    void know(std::uint64_t size);

    const std::uint8_t* bytes_ = nullptr;
    std::size_t length_ = 0;  // bytes mapped
    std::uint64_t size_ = 0;  // the file's length as known
    std::uint64_t sure_ = 0;  // copies ending at or below it need no look at the length: the start of the last page
    int fd_ = -1;
    bool refused_ = false;  // fd_ cannot be mapped: every copy answers false
};

} // namespace platform
