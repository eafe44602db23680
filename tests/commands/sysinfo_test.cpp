// The system information routines: version words, the environment, the
// capabilities noted at start and the machine profile.
#include "commands/capabilities.h"
#include "commands/sysinfo.h"
#include "platform/memory.h"
#include "platform/sound.h"
#include "appshell/startup.h"
#include "state/mainglobals.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(SysInfo, VersionWords) {
    const struct {
        UInt16 word;
        const char* text;
    } cases[] = {
        {0x0701, "7.01"}, {0x1163, "11.63"}, {0x1125, "11.25"}, {0x0773, "7.73"},
        {0x1060, "10.60"}, {0x0000, "0.00"}, {0x8123, "-127.23"},  // the upper byte read signed
    };
    for (const auto& c : cases) EXPECT_EQ(versiontext(c.word), c.text) << std::hex << c.word;
}

TEST(SysInfo, SystemAnswers) {
    EXPECT_EQ(getverstring(FOUR_CHAR_CODE("sysv"), false), "10.60");
    EXPECT_EQ(getverstring(FOUR_CHAR_CODE("qtim"), true), "7.73");
    EXPECT_EQ(getverstring(FOUR_CHAR_CODE("none"), false), "0.00");  // an unknown selector reads 0
    EXPECT_EQ(getsystemverstring(), "10.6.0");
    EXPECT_EQ(environmentname(FOUR_CHAR_CODE("ZIZi")), "Velmora");
    EXPECT_EQ(environmentname(FOUR_CHAR_CODE("vlPx")), "Velmora Player");
    EXPECT_EQ(environmentname(FOUR_CHAR_CODE("abcd")), "Standalone Application");
    EXPECT_EQ(getenvironment(), "Velmora Player");

    mainglobals.soundversion = 0;
    EXPECT_EQ(hasfileplay(), 1);
    EXPECT_EQ(mainglobals.soundversion >> 24, 3u);
    EXPECT_EQ(soundmgrverstr(), "3.80");

}

// Sound input follows SDL's audio driver: none when its audio cannot start,
// the one capture device of the disk driver otherwise.
TEST(SysInfo, SoundInputFollowsTheAudioDriver) {
    const struct {
        const char* driver;
        SInt16 manager, device;
        const char* devices;
    } cases[] = {
        {"nosuchdriver", 0, 0, "none"},
        {"disk", 1, 1, "System audio capture device"},
    };
    for (const auto& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        velsound::forgetsoundinput();
        SInt16 manager = -1, device = -1;
        hasoundinput(&manager, &device);
        EXPECT_EQ(manager, c.manager) << c.driver;
        EXPECT_EQ(device, c.device) << c.driver;
        Handle h = NewHandle(0);
        ASSERT_EQ(buildevices(h), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h))), c.devices)
            << c.driver;
        DisposeHandle(h);
    }
    unsetenv("SDL_AUDIODRIVER");
    velsound::forgetsoundinput();
}

TEST(SysInfo, ProfileKeepsDefaults) {
    // Selectors outside the profile leave the caller's default.
    Str255 out = "\003abc";
    EXPECT_EQ(hardware_profiler(2, out), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out + 1), out[0]), "abc");
    EXPECT_EQ(hardware_profiler(13, out), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out + 1), out[0]), "abc");
    // The processor count is that of the kernel's processor table.
    int processors = 0;
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("processor", 0) == 0) ++processors;
    Str255 count = "\0011";
    EXPECT_EQ(hardware_profiler(7, count), 0);
    if (processors) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(count + 1), count[0]), std::to_string(processors));
    }
}

// The machine profile reads the kernel's tables without waiting. In a mount
// namespace of its own, where a named pipe stands for /proc/cpuinfo and a
// device for /proc/meminfo, every item leaves the caller's default at once;
// the pipe held the player in open() for ever, and the device was read
// without end.
TEST(SysInfo, ProfileReadsTheKernelTablesWithoutWaiting) {
    testsupport::TempDir dir;
    const std::string pipe = (dir / "cpuinfo").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    constexpr int nonamespace = 77;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Nothing mounted here reaches the rest of the system.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(pipe.c_str(), "/proc/cpuinfo", nullptr, MS_BIND, nullptr) != 0 ||
            ::mount("/dev/zero", "/proc/meminfo", nullptr, MS_BIND, nullptr) != 0)
            _exit(nonamespace);
        ::alarm(20);  // a read that waits ends the child by the signal
        for (const SInt16 selector : {6, 7, 8, 9}) {
            Str255 out = "\003abc";
            if (hardware_profiler(selector, out) != 0 || out[0] != 3 || std::memcmp(out + 1, "abc", 3) != 0)
                _exit(selector);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == nonamespace) GTEST_SKIP() << "no mount namespace can be made here";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the item of this selector changed";
}

// The long machine description comes from the profiler that the
// application's own string list 1016 names. A project's resource fork, once
// open, stands before the application's resources, and a list 1016 of its
// own named a command that the player ran through the shell; now the
// player reads the application's list alone, and runs its program with an
// argument vector.
TEST(SysInfo, AProjectsOwnProfilerIsNeverRun) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    projectbuilder::window w;
    w.id = 100;
    w.backs = {{200, "", "", {}}};
    w.cards = {{300, "", "", 0, {}, {}}};
    p.windows = {w};
    ASSERT_EQ(projectbuilder::write(dir / "P.vl45", p), noErr);
    releaseglobals();
    const fs::path mark = dir / "ran";
    ResourceItem list;
    list.type = FOUR_CHAR_CODE("STR#");
    list.id = 1016;
    list.data = {0, 3};
    for (const std::string& item : {std::string("/usr/bin/touch"), mark.string(), std::string("model name")}) {
        list.data.push_back(UInt8(item.size()));
        list.data.insert(list.data.end(), item.begin(), item.end());
    }
    ASSERT_EQ(projectbuilder::writefork(dir / "P.vl45", {list}), noErr);
    // What the application's own profiler tells this test.
    Str255 machine = "\007Unknown";
    ASSERT_EQ(hardware_profiler(3, machine), 0);
    const fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
    EXPECT_EQ(testsupport::runcommand("cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
                                      player.string() +
                                      "' --headless --quit --messages P.vl45 'open resources' 'put machine(long)'"
                                      " 2>/dev/null; echo \"exit $?\""),
              std::string(reinterpret_cast<const char*>(machine + 1), machine[0]) + "\nexit 0\n");
    EXPECT_FALSE(fs::exists(mark));
}

} // namespace
