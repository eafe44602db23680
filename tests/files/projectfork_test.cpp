// The fork calls of an open project: its identity kept in every form, reads
// and writes at the record's position, the retry of a read that meets an
// I/O error, and the 32-bit length's cap.
#include "files/filelayer.h"
#include "files/projectfile.h"
#include "platform/cfurl.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "storage/star.h"
#include "tests/support/namedpipe.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string textof(Handle h) {
    return h ? std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h))) : std::string();
}

std::string pascal(const UInt8* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

FSRef refof(const std::filesystem::path& path) {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    return ref;
}

struct forkfile {
    testsupport::TempDir dir;
    std::filesystem::path path;
    explicit forkfile(const std::string& leaf = "Fork.vl45", const std::string& bytes = "0123456789") {
        path = dir / leaf;
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

TEST(ProjectFork, TheIdentityInEveryFormWithItsShortCopies) {
    // A name over 31 characters in a folder that makes the path longer than 87.
    forkfile f(std::string(40, 'n') + ".vl45");
    const std::filesystem::path deep = f.dir / std::string(60, 'd');
    std::filesystem::create_directory(deep);
    const std::filesystem::path file = deep / f.path.filename();
    std::filesystem::rename(f.path, file);
    const std::string path = std::filesystem::canonical(file).string();
    ASSERT_GT(path.size(), 120u);

    struct {
        const char* how;
        SInt16 (*open)(const std::filesystem::path&, starfile*);
    } cases[] = {
        {"path", [](const std::filesystem::path& p, starfile* sf) {
             sf->path = p.string();
             return fsinit(nullptr, sf);
         }},
        {"reference", [](const std::filesystem::path& p, starfile* sf) {
             const FSRef ref = refof(p);
             return fsrefopenstar(&ref, sf);
         }},
        {"URL", [](const std::filesystem::path& p, starfile* sf) {
             CFURLRef url = CFURLCreateWithPosixPath(p.string(), false);
             const SInt16 err = furlopenstar(url, sf);
             CFRelease(url);
             return err;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        starfile sf;
        ASSERT_EQ(c.open(file, &sf), 0);
        EXPECT_EQ(sf.path, path);
        EXPECT_EQ(textof(sf.pathhandle), path);
        EXPECT_EQ(pascal(sf.pathtext), path.substr(0, 87));
        EXPECT_EQ(pascal(sf.name), file.filename().string());
        EXPECT_EQ(textof(sf.namehandle), file.filename().string());
        EXPECT_EQ(pascal(sf.shortname), file.filename().string().substr(0, 31));
        EXPECT_TRUE(FSRefIsValidNode(&sf.fsref));
        ASSERT_NE(sf.url, nullptr);
        EXPECT_EQ(CFURLPosixPath(sf.url), path);
        EXPECT_EQ(sf.position, 0);
        ASSERT_EQ(fsclosestar(&sf), 0);
        EXPECT_EQ(sf.fd, -1);
        EXPECT_EQ(sf.url, nullptr);
        EXPECT_FALSE(sf.namehandle);
        EXPECT_FALSE(sf.pathhandle);
    }
    // Nothing that names a file is no identity.
    starfile none;
    EXPECT_EQ(fsinit(nullptr, &none), 227);
    const FSRef stale{};
    EXPECT_EQ(fsrefopenstar(&stale, &none), 227);
    EXPECT_EQ(furlopenstar(nullptr, &none), 227);
}

TEST(ProjectFork, ReadsAndWritesMoveThePosition) {
    forkfile f;
    starfile sf;
    const FSRef ref = refof(f.path);
    ASSERT_EQ(fsrefopenstar(&ref, &sf), 0);
    char buffer[4] = {};
    sf.position = 2;
    ASSERT_EQ(fsreadstar(&sf, buffer, 3), 0);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(sf.position, 5);
    ASSERT_EQ(fswritestar(&sf, "ab", 2), 0);
    EXPECT_EQ(sf.position, 7);
    // A read past the end: the bytes there, then end of file.
    ASSERT_EQ(fsreadstar(&sf, buffer, 4), 227);
    EXPECT_EQ(lastsyserr, eofErr);
    EXPECT_EQ(sf.position, 10);
    ASSERT_EQ(fssetendofile(&sf, 6), 0);
    SInt64 length = 0;
    ASSERT_EQ(fsgetendofile(&sf, &length), 0);
    EXPECT_EQ(length, 6);
    ASSERT_EQ(fsflushstar(&sf), 0);
    ASSERT_EQ(fsclosestar(&sf), 0);
    const std::vector<unsigned char> bytes = testsupport::readfile(f.path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "01234a");

    // Read only: a write fails with the system's code and still moves on.
    CFURLRef url = CFURLCreateWithPosixPath(f.path.string(), false);
    ASSERT_EQ(furlopenreadonlystar(url, &sf), 0);
    CFRelease(url);
    ASSERT_EQ(fswritestar(&sf, "zz", 2), 227);
    EXPECT_NE(lastsyserr, 0);
    ASSERT_EQ(fsclosestar(&sf), 0);
}

// The system read fails with EIO this many times, then reads.
int failures = 0;
int attempts = 0;
int failing = EIO;
ssize_t flakyread(int fd, void* buffer, std::size_t count, off_t at) {
    ++attempts;
    if (failures > 0) {
        --failures;
        errno = failing;
        return -1;
    }
    return ::pread(fd, buffer, count, at);
}

TEST(ProjectFork, AnIOErrorIsReadAgainFiftyTimesInAll) {
    forkfile f;
    starfile sf;
    const FSRef ref = refof(f.path);
    ASSERT_EQ(fsrefopenstar(&ref, &sf), 0);
    starforkread = flakyread;
    struct {
        int fails, error;
        SInt16 answer;
        SInt32 code;
        int tries;
    } cases[] = {
        {0, EIO, 0, 0, 1},
        {49, EIO, 0, 0, 50},
        {50, EIO, 227, ioErr, 50},
        {1, EACCES, 227, permErr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fails);
        failures = c.fails;
        failing = c.error;
        attempts = 0;
        lastsyserr = 0;
        sf.position = 0;
        char buffer[3] = {};
        EXPECT_EQ(fsreadstar(&sf, buffer, 3), c.answer);
        EXPECT_EQ(attempts, c.tries);
        EXPECT_EQ(lastsyserr, c.code);
        if (c.answer == 0) {
            EXPECT_EQ(std::string(buffer, 3), "012");
            EXPECT_EQ(sf.position, 3);
        } else {
            EXPECT_EQ(sf.position, 0);
        }
    }
    starforkread = nullptr;
    ASSERT_EQ(fsclosestar(&sf), 0);
}

TEST(ProjectFork, TheLengthIsCappedIn32Bits) {
    forkfile f;
    starfile sf;
    const FSRef ref = refof(f.path);
    ASSERT_EQ(fsrefopenstar(&ref, &sf), 0);
    struct {
        SInt64 length;
        SInt32 capped;
    } cases[] = {{0, 0}, {0x7FFFFFFE, 0x7FFFFFFE}, {0x80000000LL, 0x7FFFFFFF}, {3LL << 30, 0x7FFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ASSERT_EQ(fssetendofile(&sf, c.length), 0);  // sparse: no disk space taken
        SInt32 capped = -1;
        SInt64 exact = -1;
        ASSERT_EQ(fsgetendofile(&sf, &capped), 0);
        ASSERT_EQ(fsgetendofile(&sf, &exact), 0);
        EXPECT_EQ(capped, c.capped);
        EXPECT_EQ(exact, c.length);
    }
    ASSERT_EQ(fsclosestar(&sf), 0);
}

// A project is opened only when it is a plain file, and nothing waits: a
// named pipe given as a project held the player in open() for ever when it
// was opened to read only (for writing, the open passed and the project
// read as damaged); a device or a folder is refused the same way, a missing
// file as ever. Every way of opening answers 227 with the system's code.
TEST(ProjectFork, OnlyAPlainFileOpensAsAProjectAndNothingWaits) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "Pipe.vl45").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "Folder.vl45");
    const struct {
        const char* what;
        std::filesystem::path path;
        OSErr code;  // in lastsyserr
    } cases[] = {
        {"a named pipe", dir / "Pipe.vl45", notAFileErr},
        {"a folder", dir / "Folder.vl45", notAFileErr},
        {"a device", "/dev/zero", notAFileErr},
        {"a missing file", dir / "Missing.vl45", fnfErr},
    };
    const struct {
        const char* how;
        SInt16 (*open)(CFURLRef, starfile*);
    } ways[] = {{"to read", furlopenreadonlystar}, {"to write", furlopenstar}};
    for (const auto& c : cases) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(c.what) + " " + w.how);
            CFURLRef url = CFURLCreateWithPosixPath(c.path.string(), false);
            starfile sf;
            SInt16 err = 0;
            lastsyserr = 0;
            EXPECT_TRUE(testsupport::returnswithoutwaiting(dir / "Pipe.vl45", [&] { err = w.open(url, &sf); }));
            CFRelease(url);
            EXPECT_EQ(err, 227);
            EXPECT_EQ(lastsyserr, c.code);
            EXPECT_EQ(sf.fd, -1);
            if (err == 0) (void)fsclosestar(&sf);
        }
    }
}

} // namespace
