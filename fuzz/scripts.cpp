// Random bytes as Velscript through the whole interpreter: the input is the
// script of a card button of the stand-in world, after "on fuzz" (so the
// input is the body of handler "fuzz" and may define further handlers after
// its "end fuzz"), and "fuzz" is sent to the button. No crash, no sanitizer
// report, every run ends within a bounded time, and the run state is back at
// rest afterwards.
//
// Bounded time: the harness installs a host of its own, which the abort poll
// asks for input (CheckEventQueueForUserCancel pumps the host). Once a run has
// lasted longer than its allowance the host posts command-period at every
// poll, as a held key repeats, and turns "allowInterrupts" back on, so the
// poll stops the run with error 48 as it would a user's cancel. The clock
// stays real: loops see it move.
//
// Outside effects: every run starts in an empty private folder (the current
// and default folder). Most commands with outside effects (launch, quit,
// open file, write, print, dial ...) are still stand-ins without any. Those
// that do touch files ("new folder", "new project", "compact") may be given
// any path, so the process is confined with Landlock before the first run:
// it may create, change or remove files only beneath the private folder, the
// current folder (libFuzzer's crash files), the folders named on the command
// line (its corpus) and /dev/null. Without Landlock (an older kernel) inputs
// that could reach those commands are skipped. Standard input is /dev/null,
// so a path naming it reads nothing instead of waiting.
#include "fuzz/confinement.h"
#include "platform/host.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/keywords.h"
#include "script/path.h"
#include "state/mainglobals.h"
#include "appshell/startup.h"
#include "storage/objects_standin.h"
#include "storage/vir.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/scriptrun.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>


namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

constexpr std::size_t maxinput = 4096;
// How long one run may last before the harness cancels it.
constexpr auto allowance = std::chrono::milliseconds(300);

// The host of the fuzz runs: no screen, no input but the cancel of a run
// that has lasted too long. Waits pass as time, cut short at the deadline.
class watchdog final : public velhost::Host {
public:
    void start() {
        deadline_ = steady::now() + allowance;
        cancelled_ = false;
        nextkey_ = {};
    }
    bool cancelled() const { return cancelled_; }
    void present(std::span<const Rect>) override {}
    bool pump(UInt32 timeoutticks) override {
        const auto now = steady::now();
        if (now >= deadline_) {
            // Command-period held down: the run may turn "allowInterrupts"
            // off again, which makes the poll take a press and only record
            // it, so the key repeats until the run has ended. A quarter of
            // a second passes between repeats: a modal dialog (the alert of
            // the error that stopped the run) answers for the user only
            // after two idle passes in a row.
            if (now < nextkey_) return false;
            nextkey_ = now + std::chrono::milliseconds(250);
            mainglobals.allowinterrupts = 1;
            EventRecord e{};
            e.what = cancelled_ ? autoKey : keyDown;
            cancelled_ = true;
            e.message = '.';
            e.when = TickCount();
            e.modifiers = cmdKey;
            velevents::postrecord(e);
            return true;
        }
        if (timeoutticks > 0) {
            const auto wait = std::min<steady::duration>(std::chrono::microseconds(UInt64(timeoutticks) * 1000000 / 60),
                                                         deadline_ - now);
            std::this_thread::sleep_for(wait);
        }
        return false;
    }
    std::string clipboardtext() override { return clipboard_; }
    void setclipboardtext(std::string_view utf8) override { clipboard_ = utf8; }
    void settitle(std::string_view) override {}
    void bringtofront() override {}
    bool inputended() const override { return true; }

private:
    steady::time_point deadline_{};
    bool cancelled_ = false;
    steady::time_point nextkey_{};
    std::string clipboard_;
};

struct harness {
    scriptrun::tempfolder folder;
    watchdog host;
    bool confined = false;
};
harness* world = nullptr;


// Without confinement: inputs naming the commands that change files, or
// running text as script, are skipped.
bool risky(std::string_view input) {
    std::string s(input);
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"new", "compact", "do", "send", "value"})
        if (s.find(word) != std::string::npos) return true;
    return false;
}

// The leak check finds blocks only through pointers at 8-byte boundaries, and
// the packed globals keep some at 2-byte ones: a copy of every 8 bytes from
// each 2-byte offset of the globals shows it those blocks as still held.
std::array<void*, sizeof(mainglobals) / 2> heldpointers;
void notepointers() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&mainglobals);
    for (std::size_t i = 0; i + sizeof(void*) <= sizeof(mainglobals); i += 2)
        std::memcpy(&heldpointers[i / 2], bytes + i, sizeof(void*));
}

// Traps when a run left the interpreter's stacks away from rest.
void checkatrest() {
    if (interp().messages.leveltop != -1) __builtin_trap();
    if (interp().stacks.repeattop != -1) __builtin_trap();
    if (interp().stacks.switchtop != -1) __builtin_trap();
    if (interp().stacks.exprdepth != -1) __builtin_trap();
    if (interp().stacks.trydepth != 0) __builtin_trap();
}

} // namespace

namespace {

// The folders libFuzzer writes to: the current folder, the artifact prefix's
// and the corpus folders named on the command line.
std::vector<fs::path> fuzzerfolders;

// The world is made in the processes that run inputs: with -jobs, -workers
// or -fork the first process only starts others, and its confinement would
// be theirs.
void makeworld() {
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in >= 0) {
        ::dup2(in, 0);
        ::close(in);
    }
    prepareglobals(0, nullptr);
    // A script may ask for any amount ("item 1000000000 of t"): blocks past
    // this fail as memory that is short, which scripts are told of.
    SetMemoryLimitForTesting(std::uint64_t(256) << 20);
    world = new harness;
    if (world->folder.path().empty() || projectbuilder::usefolder(world->folder.path()) != noErr) std::abort();
    std::vector<fs::path> writable = fuzzerfolders;
    writable.push_back("/dev/null");
    writable.push_back(world->folder.path());
    // libFuzzer reads and writes relative to the folder it started in.
    std::error_code ec;
    fs::current_path(fuzzerfolders.front(), ec);
    world->confined = fuzzconfinement::confine(writable);
    if (!world->confined) std::fprintf(stderr, "fuzz_scripts: no Landlock; inputs that may change files are skipped\n");
    mainglobals.creator = FOUR_CHAR_CODE("ZIZi");
    velhost::install(&world->host);
    notepointers();
    std::atexit([] {
        velhost::install(nullptr);
        standinworld::clear();
        releaseglobals();
        delete world;
        world = nullptr;
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::error_code ec;
    bool parent = false;
    fuzzerfolders.push_back(fs::current_path(ec));
    for (int i = 1; i < *argc; ++i) {
        std::string_view a = (*argv)[i];
        if (a.starts_with("-artifact_prefix="))
            fuzzerfolders.push_back(fs::absolute(fs::path(a.substr(17)).parent_path(), ec));
        else if (!a.starts_with("-") && fs::is_directory(a, ec))
            fuzzerfolders.push_back(fs::absolute(a, ec));
        if (a.starts_with("-jobs=") || a.starts_with("-workers=") || a.starts_with("-fork=")) parent = true;
    }
    if (!parent) makeworld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > maxinput) return 0;
    if (!world) return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.find('\0') != std::string_view::npos) return 0;  // the stand-in world takes C strings
    if (!world->confined && risky(input)) return 0;
    const std::string script = "on fuzz\r" + std::string(input);

    scriptrun::resetrun();
    world->folder.empty();
    projectbuilder::usefolder(world->folder.path());
    velevents::reset();
    // The script cache knows levels by kind and name, which stay the same
    // from run to run: it is emptied so that the new script is read.
    while (cleanhier()) {
    }
    standinworld::reset();
    standinworld::addpart(false, 1, script.c_str());
    mainglobals.allowinterrupts = 1;
    world->host.start();
    const OSErr err = spotsend(0, mainglobals.curwind.cardspots, 0, reinterpret_cast<const unsigned char*>("\004fuzz"),
             mainglobals.curwind.window);
    // FUZZ_SCRIPTS_VERBOSE=1 shows how each run ended (for seeds that should run through).
    static const bool verbose = std::getenv("FUZZ_SCRIPTS_VERBOSE") != nullptr;
    if (verbose)
        std::fprintf(stderr, "run: error %d at %d%s handles %zu\n", int(err), int(interp().errors.offset),
                     world->host.cancelled() ? " (cancelled)" : "", HandleCount());
    checkatrest();
    scriptrun::closeopened();
    while (mainglobals.projlist) (void)closevir(mainglobals.projlist);
    notepointers();
    return 0;
}
