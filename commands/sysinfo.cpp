/*
 * Answers questions about the machine and system from three sources: Gestalt queries, the text
 * printed by a profiler program, and the kernel's /proc and /sys files. Version numbers pass from
 * feature through versiontext, which turns packed digits into text. hardware_profiler is the entry
 * for the machine profile: selector 3 searches the profiler's output, while 4 to 12 go to
 * machineitem. Both routes leave the caller's buffer untouched when nothing is found, so it must
 * hold a default beforehand. The profiler's text and the environment name are kept between calls,
 * and a failed attempt is not remembered, so the next call tries again.
 */
#include "commands/sysinfo.h"

#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "platform/files.h"
#include "platform/gestalt.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "platform/userreach.h"
#include "state/mainglobals.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// A failed query and a true value of 0 look the same to callers; through versiontext both come out
// as "0.00".
SInt32 feature(OSType selector) {
    SInt32 v = 0;
    return Gestalt(selector, &v) == noErr ? v : 0;
}

// Writes a Pascal string: the length in the first byte, then the characters with no terminator.
// The length byte limits the text to 255, so out needs room for 256 bytes, and a text of 300
// characters loses its last 45.
void putout(const std::string& s, StringPtr out) {
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, s.data(), n);
}

// An item of the application's own string list 1016, which names the
// profiler and what it is asked. Never a project's: the project's resource
// fork stands before the application's resources in the chain.
std::string stringitem(SInt16 index) {
    // The current resource file is shared state, so it is saved here and put back before
    // returning; otherwise later resource calls would start their search at the application's
    // file.
    const SInt16 current = CurResFile();
    UseResFile(ApplicationResFile());
    Str255 s;
    s[0] = 0;
    GetIndString(s, 1016, index);
    UseResFile(current);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// The text the profiler command prints, read once for the run.
std::string profiletext;
// Kept apart from the text so that a profiler that printed nothing still counts as read and is not
// run again.
bool profileread = false;

// Runs the profiler, the system's program of list item 1, with item 2 as its
// one argument (no shell), its output read to its end. False when it cannot
// be started.
bool runprofiler(std::string* text) {
    const std::string name = stringitem(1), argument = stringitem(2);
    const std::string program = systemprogram(name);
    int pipe[2];
    // Close-on-exec keeps the child from inheriting the pipe's own descriptors. The copy made on
    // descriptor 1 does not carry that flag, so it survives as the child's standard output.
    if (program.empty() || ::pipe2(pipe, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    // Input comes from the null device, so a program that reads it meets the end at once instead
    // of waiting on the player's own input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The argument vector takes pointers to writable characters, hence these copies of the const
    // strings.
    std::string arg0 = name, arg1 = argument;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    systemenvironment environment;
    pid_t child = -1;
    const bool started =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environment.get()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    // The parent's writing end had to be closed first: while it stayed open, read would never
    // report the end of the output, even after the child exited.
    if (started) {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text->append(buffer, std::size_t(n));
        }
        // Waiting comes after reading, because a child blocked on a full pipe could never exit.
        // The wait also reaps the child; its exit status is not looked at, so true means started,
        // not succeeded.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(pipe[0]);
    return started;
}

SInt16 readprofile() {
    if (profileread) return 0;
    std::string text;
    if (!runprofiler(&text)) return errnoprofiler;
    // hardware_profiler ends a value at a carriage return, so line feeds must be converted before
    // the text is kept.
    std::replace(text.begin(), text.end(), '\n', '\r');
    profiletext = std::move(text);
    profileread = true;
    return 0;
}

// A file of the kernel's tables: opened as a plain file without waiting (a
// named pipe or a device put in its place is refused), read to its end,
// since these files tell no size, and no further than a megabyte. Empty
// when it cannot be read.
std::string readfile(const char* path) {
    constexpr std::size_t most = std::size_t(1) << 20;
    OSErr err = noErr;
    const int fd = FSOpenPlainFile(path, O_RDONLY, &err);
    if (fd < 0) return {};
    std::string t;
    char buffer[16384];
    while (t.size() < most) {
        // The request shrinks to what is left below the limit, so the text can never grow past it.
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, most - t.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        t.append(buffer, std::size_t(n));
    }
    ::close(fd);
    while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
    return t;
}

// The value after "key" and a colon on a line of a key-value text.
std::string keyvalue(const std::string& text, const std::string& key, int* count = nullptr) {
    // The first value that is not empty wins. With count given, every line with the key is
    // counted, which is why the scan goes on after a value is found.
    std::string found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string k = line.substr(0, colon);
        while (!k.empty() && (k.back() == ' ' || k.back() == '\t')) k.pop_back();
        // The key must match whole, after the blanks and tabs before the colon are cut: "cpu MHz"
        // followed by two tabs and a colon still matches "cpu MHz".
        if (k != key) continue;
        if (count) ++*count;
        if (!found.empty()) continue;
        std::size_t v = colon + 1;
        while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
        found = line.substr(v);
    }
    return found;
}

// The machine profile of this system, read from the kernel's own tables.
std::string machineitem(SInt16 selector) {
    // Selectors without a case, 5 and 10 among them, give an empty text, which leaves the caller's
    // default standing.
    switch (selector) {
    case 4: {
        std::string name = readfile("/sys/class/dmi/id/product_name");
        if (name.empty()) {
            utsname u{};
            if (uname(&u) == 0) name = u.machine;
        }
        return name;
    }
    case 6: return keyvalue(readfile("/proc/cpuinfo"), "model name");
    case 7: {
        // Counts the "processor" lines instead of reading their values; a table without such lines
        // yields an empty text, not "0".
        int n = 0;
        keyvalue(readfile("/proc/cpuinfo"), "processor", &n);
        return n ? std::to_string(n) : std::string();
    }
    case 8: {
        const std::string mhz = keyvalue(readfile("/proc/cpuinfo"), "cpu MHz");
        if (mhz.empty()) return {};
        char text[32];
        // The kernel gives megahertz, so "2400.000" becomes "2.40 GHz".
        std::snprintf(text, sizeof text, "%.2f GHz", std::atof(mhz.c_str()) / 1000.0);
        return text;
    }
    case 9: {
        const std::string kb = keyvalue(readfile("/proc/meminfo"), "MemTotal");
        if (kb.empty()) return {};
        char text[32];
        // MemTotal is in units of 1024 bytes and the result is rounded to a whole number: 16384000
        // is 15.625, shown as "16 GB".
        std::snprintf(text, sizeof text, "%.0f GB", std::atof(kb.c_str()) / (1024.0 * 1024.0));
        return text;
    }
    case 11: return readfile("/sys/class/dmi/id/bios_version");
    // The kernel normally lets only root read the serial number; for other users the read fails
    // and the default stays.
    case 12: return readfile("/sys/class/dmi/id/product_serial");
    default: return {};
    }
}

} // namespace

std::string versiontext(UInt16 w) {
    char text[16];
    const SInt16 upper = SInt16(w) >> 8;
    // An upper byte below 0x10 is printed as one number, so 0x0A05 gives "10.05". From 0x10 to
    // 0x7F each half of the byte is a digit of its own, so 0x2530 gives "25.30".
    if (w < 0x1000 || upper < 0x10)
        std::snprintf(text, sizeof text, "%d.%d%d", int(upper), (w >> 4) & 15, w & 15);
    else
        std::snprintf(text, sizeof text, "%d%d.%d%d", (w >> 12) & 15, (w >> 8) & 15, (w >> 4) & 15, w & 15);
    return text;
}

std::string getverstring(OSType selector, bool upper) {
    // One value can hold two version words: 0x07100701 gives "7.10" for the upper half and "7.01"
    // for the lower.
    const UInt32 v = UInt32(feature(selector));
    return versiontext(UInt16(upper ? v >> 16 : v & 0xFFFF));
}

std::string getsystemverstring() {
    char text[48];
    std::snprintf(text, sizeof text, "%d.%d.%d", int(feature(FOUR_CHAR_CODE("sys1"))),
                  int(feature(FOUR_CHAR_CODE("sys2"))), int(feature(FOUR_CHAR_CODE("sys3"))));
    return text;
}

std::string soundmgrverstr() {
    // Only the upper 16 bits count: 0x03600000 gives "3.60".
    const UInt32 v = mainglobals.soundversion;
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d%d", int(v >> 24), int((v >> 20) & 15), int((v >> 16) & 15));
    return text;
}

SInt16 has32bitaddr() { return gestaltbit(FOUR_CHAR_CODE("addr"), 1) ? 1 : 0; }
SInt16 hasalias() { return 1; }

SInt32 quicktimeversion() { return mainglobals.hasqt ? feature(FOUR_CHAR_CODE("qtim")) : 0; }

void hasoundinput(SInt16* manager, SInt16* device) {
    *manager = gestaltbit(FOUR_CHAR_CODE("snd "), 3) ? 1 : 0;
    *device = gestaltbit(FOUR_CHAR_CODE("snd "), 5) ? 1 : 0;
}

SInt16 buildevices(Handle lines) {
    static const UInt8 none[] = "\004none";
    if (!gestaltbit(FOUR_CHAR_CODE("snd "), 3)) return appendstringtohand(none, lines);
    bool first = true;
    for (const std::string& name : velsound::soundinput().devices) {
        Str255 line;
        // The separator goes before every name but the first, so the list has no trailing return.
        // Cutting names at 254 characters leaves room for it within the 255 a Pascal string can
        // hold.
        const std::string text = (first ? "" : "\r") + name.substr(0, 254);
        line[0] = UInt8(text.size());
        std::memcpy(line + 1, text.data(), text.size());
        if (SInt16 err = appendstringtohand(line, lines)) return err;
        first = false;
    }
    // No device was listed if first is still true, so the answer is "none" even though the input
    // manager is present.
    return first ? appendstringtohand(none, lines) : SInt16(0);
}

std::string environmentname(OSType signature) {
    if (signature == FOUR_CHAR_CODE("ZIZi")) return "Velmora";
    if (signature == FOUR_CHAR_CODE("vlPx")) return "Velmora Player";
    return "Standalone Application";
}

std::string getenvironment() {
    static std::string cached;
    if (cached.empty()) {
        ProcessSerialNumber psn{};
        if (GetCurrentProcess(&psn) != noErr) return {};
        // The process query serves only as a success check; the signature is fixed, so the answer
        // here is "Velmora Player".
        cached = environmentname(FOUR_CHAR_CODE("vlPx"));
    }
    return cached;
}

SInt16 hardware_profiler(SInt16 selector, StringPtr out) {
    if (selector == 3) {
        if (SInt16 err = readprofile()) return err;
        const std::string key = stringitem(3);
        // An empty key would match at position 0 and return the profile's first line, so it counts
        // as not found.
        const std::size_t at = key.empty() ? std::string::npos : profiletext.find(key);
        if (at == std::string::npos) return 0;
        std::size_t v = at + key.size();
        while (v < profiletext.size() && (profiletext[v] == ' ' || profiletext[v] == '\t')) ++v;
        // The value runs to the end of its line, or of the text on the last line. With the key
        // "Model:", the text "Model: ABC" gives v as 7 and the value "ABC".
        const std::size_t end = profiletext.find('\r', v);
        putout(profiletext.substr(v, end == std::string::npos ? std::string::npos : end - v), out);
        return 0;
    }
    if (selector < 4 || selector > 12) return 0;
    // What the system does not tell leaves the caller's default.
    const std::string value = machineitem(selector);
    if (!value.empty()) putout(value, out);
    return 0;
}
