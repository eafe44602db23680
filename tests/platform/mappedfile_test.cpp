// Copies through a file's mapping: the bytes within the file's length and
// nothing past it, a file that grows or shrinks through its descriptor or
// through another, a file cut short under the mapping (the copy answers
// false where a read would meet the end, the process goes on), and faults
// outside a copy still ending the process.
#include "platform/mappedfile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A temporary file of the given bytes, open for reading and writing.
struct tempfile {
    std::string path;
    int fd = -1;
    explicit tempfile(const std::vector<unsigned char>& bytes) {
        char pattern[] = "/tmp/velmora-map-XXXXXX";
        fd = ::mkstemp(pattern);
        path = pattern;
        put(0, bytes);
    }
    ~tempfile() {
        ::close(fd);
        ::unlink(path.c_str());
    }
    void put(std::uint64_t at, const std::vector<unsigned char>& bytes) const {
        EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(at)), ssize_t(bytes.size()));
    }
};

std::vector<unsigned char> pattern(std::size_t n, unsigned seed) {
    std::vector<unsigned char> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 31 + seed) ^ (i >> 9));
    return b;
}

// The bytes a copy gives, or nothing when it answers false.
std::vector<unsigned char> copied(platform::filemap& map, int fd, std::uint64_t at, std::size_t n, bool* ok) {
    std::vector<unsigned char> out(n);
    *ok = map.copy(fd, at, out.data(), n);
    return *ok ? out : std::vector<unsigned char>{};
}

// Files of the test folder's file system are read with system calls, never mapped.
#define SKIP_UNLESS_MAPPED(f)                                                        \
    if (!platform::filemap::maps((f).fd)) GTEST_SKIP() << "files under /tmp are not mapped here"

std::vector<unsigned char> slice(const std::vector<unsigned char>& b, std::size_t at, std::size_t n) {
    return {b.begin() + long(at), b.begin() + long(at + n)};
}

TEST(FileMap, CopiesOnlyTheBytesTheFileHolds) {
    const auto bytes = pattern(10000, 1);
    tempfile f(bytes);
    SKIP_UNLESS_MAPPED(f);
    platform::filemap map;
    const struct {
        std::uint64_t at;
        std::size_t n;
        bool ok;
    } cases[] = {
        {0, 12, true},     {4090, 12, true},     {9988, 12, true},  {0, 10000, true}, {9990, 11, false},
        {10000, 1, false}, {12000, 4, false},    {9999, 1, true},   {100, 0, true},   {UINT64_MAX - 3, 8, false},
    };
    for (const auto& c : cases) {
        bool ok = false;
        const auto got = copied(map, f.fd, c.at, c.n, &ok);
        EXPECT_EQ(ok, c.ok) << c.at << "+" << c.n;
        if (ok && c.n) {
            EXPECT_EQ(got, slice(bytes, std::size_t(c.at), c.n)) << c.at;
        }
    }
    bool ok = true;
    copied(map, -1, 0, 4, &ok);
    EXPECT_FALSE(ok);
    // A descriptor that is not a plain file is never mapped.
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    copied(map, pipes[0], 0, 1, &ok);
    EXPECT_FALSE(ok);
    ::close(pipes[0]);
    ::close(pipes[1]);
    // And the first descriptor maps again.
    EXPECT_EQ(copied(map, f.fd, 5000, 8, &ok), slice(bytes, 5000, 8));
}

TEST(FileMap, FollowsWritesAndLengthChanges) {
    auto bytes = pattern(100, 2);
    tempfile f(bytes);
    SKIP_UNLESS_MAPPED(f);
    platform::filemap map;
    bool ok = false;
    EXPECT_EQ(copied(map, f.fd, 0, 100, &ok), bytes);
    // Written through the descriptor and told: far past the first mapping.
    const auto more = pattern(3 << 20, 3);
    f.put(100, more);
    map.wrote(f.fd, 100 + more.size());
    EXPECT_EQ(copied(map, f.fd, 100 + (2 << 20), 64, &ok), slice(more, 2 << 20, 64));
    EXPECT_EQ(copied(map, f.fd, 0, 100, &ok), bytes);
    // Cut short and told: nothing past the new length.
    ASSERT_EQ(::ftruncate(f.fd, 50), 0);
    map.resized(f.fd, 50);
    copied(map, f.fd, 40, 20, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(copied(map, f.fd, 0, 50, &ok), slice(bytes, 0, 50));
    // Grown by another descriptor, untold: the length is asked again.
    const int other = ::open(f.path.c_str(), O_WRONLY);
    ASSERT_GE(other, 0);
    const auto tail = pattern(5000, 4);
    EXPECT_EQ(::pwrite(other, tail.data(), tail.size(), 50), ssize_t(tail.size()));
    ::close(other);
    EXPECT_EQ(copied(map, f.fd, 50, 5000, &ok), tail);
}

TEST(FileMap, AFileCutShortUnderTheMappingAnswersFalse) {
    const auto bytes = pattern(3 << 20, 5);
    tempfile f(bytes);
    SKIP_UNLESS_MAPPED(f);
    platform::filemap map;
    bool ok = false;
    EXPECT_EQ(copied(map, f.fd, 2 << 20, 16, &ok), slice(bytes, 2 << 20, 16));
    // Another program empties the file; this reader is not told.
    ASSERT_EQ(::truncate(f.path.c_str(), 0), 0);
    for (int i = 0; i < 3; ++i) {
        copied(map, f.fd, 2 << 20, 16, &ok);
        EXPECT_FALSE(ok);
    }
    // Written again, the same range reads.
    f.put(0, bytes);
    EXPECT_EQ(copied(map, f.fd, 2 << 20, 16, &ok), slice(bytes, 2 << 20, 16));
}

// Another program cuts the file short, untold: whatever the mapping still
// shows, a copy gives the bytes the file holds and answers false wherever a
// read would meet its end. A cut inside the last page leaves the rest of that
// page readable as zeros; a cut before it makes the pages past the cut fault,
// after which the length is asked again for the page the cut lies in.
TEST(FileMap, AFileCutShortByAnotherProgramAnswersAsAReadDoes) {
    const std::uint64_t page = std::uint64_t(::sysconf(_SC_PAGESIZE));
    struct range {
        std::uint64_t at;
        std::size_t n;
    };
    const struct {
        const char* what;
        std::uint64_t size, cut;
        std::vector<range> ranges;  // copied in turn after the cut
    } cases[] = {
        {"inside the last page", 3 * page + 100, 3 * page + 40,
         {{0, 16}, {3 * page + 10, 30}, {3 * page + 30, 20}, {3 * page + 50, 10}, {3 * page - 8, 48}, {3 * page + 90, 10}}},
        {"inside the last page of a whole number of pages", 4 * page, 4 * page - 100,
         {{4 * page - 120, 20}, {4 * page - 60, 8}, {4 * page - 110, 20}, {4 * page - 8, 8}}},
        {"at a page boundary", 3 * page + 100, 3 * page,
         {{3 * page + 10, 10}, {3 * page - 16, 16}, {3 * page - 8, 16}, {3 * page, 1}}},
        {"pages before the last", 3 * page + 100, page + 40,
         {{2 * page, 8}, {page + 50, 10}, {page + 30, 10}, {page + 30, 20}, {3 * page + 10, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = pattern(std::size_t(c.size), 7);
        tempfile f(bytes);
        SKIP_UNLESS_MAPPED(f);
        platform::filemap map;
        bool ok = false;
        EXPECT_EQ(copied(map, f.fd, c.size - 16, 16, &ok), slice(bytes, std::size_t(c.size - 16), 16));
        ASSERT_EQ(::truncate(f.path.c_str(), off_t(c.cut)), 0);
        for (const range& r : c.ranges) {
            const bool held = r.at + r.n <= c.cut;
            std::vector<unsigned char> read(r.n);
            ASSERT_EQ(::pread(f.fd, read.data(), r.n, off_t(r.at)) == ssize_t(r.n), held) << r.at << "+" << r.n;
            const auto got = copied(map, f.fd, r.at, r.n, &ok);
            EXPECT_EQ(ok, held) << r.at << "+" << r.n;
            if (ok) {
                EXPECT_EQ(got, slice(bytes, std::size_t(r.at), r.n)) << r.at << "+" << r.n;
            }
        }
    }
}

TEST(FileMapDeathTest, AFaultOutsideACopyStillEndsTheProcess) {
    const auto bytes = pattern(1 << 16, 6);
    tempfile f(bytes);
    SKIP_UNLESS_MAPPED(f);
    platform::filemap map;
    bool ok = false;
    copied(map, f.fd, 0, 8, &ok);  // the copies' handler is in place
    ASSERT_TRUE(ok);
#if defined(__SANITIZE_ADDRESS__) || defined(VELMORA_SANITIZE)
    // The sanitizers' handler, which was there first, reports the fault and ends the process.
    const auto endedbythefault = [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); };
#else
    const auto endedbythefault = ::testing::KilledBySignal(SIGBUS);
#endif
    auto* raw = static_cast<volatile unsigned char*>(::mmap(nullptr, 1 << 16, PROT_READ, MAP_SHARED, f.fd, 0));
    ASSERT_NE(raw, MAP_FAILED);
    EXPECT_EXIT(
        {
            (void)::ftruncate(f.fd, 0);
            (void)raw[1 << 15];
            std::_Exit(0);
        },
        endedbythefault, "");
    ::munmap(const_cast<unsigned char*>(raw), 1 << 16);
}

} // namespace
