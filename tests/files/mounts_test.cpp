// Mount points met by the file layer, with real mounts: recursive deletion
// stops at a volume mounted inside the folder, and ejecting a volume unmounts
// it or names the process that holds it. The mounts are made in a mount
// namespace of a child process, where a user namespace gives the rights to
// mount a memory file system without the machine's own; where the system
// allows no such namespace the tests are skipped.
#include "files/deletefolder.h"
#include "platform/files.h"
#include "platform/host.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int nonamespace = 99;

bool writeto(const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// Runs fn in a child process of its own user and mount namespaces (root in
// them); fn's answer, nonamespace when the system refuses the namespaces.
int inmountnamespace(const std::function<int()>& fn) {
    std::fflush(nullptr);
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const pid_t pid = ::fork();
    if (pid < 0) return nonamespace;
    if (pid == 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(nonamespace);
        writeto("/proc/self/setgroups", "deny");
        if (!writeto("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeto("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            ::_exit(nonamespace);
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        ::_exit(fn());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return nonamespace;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

bool memorymount(const fs::path& at) { return ::mount("velmora", at.c_str(), "tmpfs", 0, "size=1m") == 0; }

FSRef refof(const fs::path& path) {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    return ref;
}

} // namespace

TEST(Mounts, DeletingAFolderStopsAtAVolumeMountedInIt) {
    testsupport::TempDir dir;
    fs::create_directories(dir / "outer" / "inner");
    const int answer = inmountnamespace([&] {
        if (!memorymount(dir / "outer" / "inner")) return int(nonamespace);
        std::ofstream(dir / "outer" / "inner" / "kept") << "on the other volume";
        const FSRef outer = refof(dir / "outer");
        if (FSDeleteContainerContents(&outer) != fBsyErr) return 1;
        if (FSDeleteContainer(&outer) != fBsyErr) return 2;
        if (!fs::exists(dir / "outer" / "inner" / "kept")) return 3;
        ::umount((dir / "outer" / "inner").c_str());
        return 0;
    });
    if (answer == nonamespace) GTEST_SKIP() << "no user and mount namespaces here";
    EXPECT_EQ(answer, 0);
}

TEST(Mounts, EjectingUnmountsOrNamesTheHolder) {
    testsupport::TempDir dir;
    fs::create_directories(dir / "stick");
    const int answer = inmountnamespace([&] {
        if (!memorymount(dir / "stick")) return int(nonamespace);
        // The file layer sees the memory file system as a removable volume.
        SetMountTableForTesting("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                "50 22 0:99 / " + (dir / "stick").string() + " rw - vfat stick rw\n");
        SInt16 stick = 0;
        for (const FSMountedVolume& v : FSMountedVolumes())
            if (v.mountpoint == (dir / "stick").string()) stick = v.vRefNum;
        if (!stick) return 1;
        // A process working in it holds it: the eject names that process.
        int pipefd[2];
        if (::pipe(pipefd) != 0) return 2;
        const pid_t holder = ::fork();
        if (holder == 0) {
            char c;
            if (::chdir((dir / "stick").c_str()) != 0) ::_exit(1);
            ::close(pipefd[1]);
            while (::read(pipefd[0], &c, 1) < 0 && errno == EINTR) {}
            ::_exit(0);
        }
        ::close(pipefd[0]);
        for (int i = 0; i < 100; ++i) {  // until the holder is in the folder
            char target[4096];
            const ssize_t n = ::readlink(("/proc/" + std::to_string(holder) + "/cwd").c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, size_t(n)) == (dir / "stick").string()) break;
            ::usleep(10000);
        }
        SInt32 who = 0;
        const OSErr busy = FSEjectVolume(stick, &who);
        ::close(pipefd[1]);
        ::waitpid(holder, nullptr, 0);
        if (busy != fBsyErr) return 3;
        if (who != SInt32(holder)) return 4;
        // Let go, it unmounts.
        if (FSEjectVolume(stick, &who) != noErr) return 5;
        struct stat mounted, parent;
        if (::stat((dir / "stick").c_str(), &mounted) != 0 || ::stat(dir.path().c_str(), &parent) != 0) return 6;
        if (mounted.st_dev != parent.st_dev) return 7;
        SetMountTableForTesting("");
        return 0;
    });
    if (answer == nonamespace) GTEST_SKIP() << "no user and mount namespaces here";
    EXPECT_EQ(answer, 0);
}

// The mount table is read again only when the system marks a change: calls
// in between read nothing, and a mount or an unmount wakes the host's wait
// (through the watcher thread), after which the table is read once.
TEST(Mounts, TheTableIsReadOnlyWhenItChanges) {
    testsupport::TempDir dir;
    fs::create_directories(dir / "spot");
    const int answer = inmountnamespace([&] {
        struct wakinghost : velhost::Host {
            std::atomic<int> wakes = 0;
            void present(std::span<const Rect>) override {}
            bool pump(UInt32) override { return false; }
            std::string clipboardtext() override { return {}; }
            void setclipboardtext(std::string_view) override {}
            void settitle(std::string_view) override {}
            void bringtofront() override {}
            void wake() override { ++wakes; }
        } host;
        velhost::install(&host);
        // Until the watcher thread has woken the host (at most ten seconds).
        auto woken = [&](int before) {
            for (int i = 0; i < 10000 && host.wakes == before; ++i) ::usleep(1000);
            return host.wakes > before;
        };
        auto deliver = [](int times) {
            for (int i = 0; i < times; ++i) FSDeliverVolumeEvents();
        };
        deliver(1);
        const std::size_t first = FSMountTableReads();
        deliver(100);
        if (FSMountTableReads() != first) return 1;
        int before = host.wakes;
        if (!memorymount(dir / "spot")) return int(nonamespace);
        if (!woken(before)) return 2;
        deliver(100);
        if (FSMountTableReads() != first + 1) return 3;
        before = host.wakes;
        if (::umount((dir / "spot").c_str()) != 0) return 4;
        if (!woken(before)) return 5;
        deliver(100);
        if (FSMountTableReads() != first + 2) return 6;
        velhost::install(nullptr);
        return 0;
    });
    if (answer == nonamespace) GTEST_SKIP() << "no user and mount namespaces here";
    EXPECT_EQ(answer, 0);
}
