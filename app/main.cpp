// velmoraplayer: the entry point. Takes the host's options, makes the host,
// and runs the player: start-up, the projects named on the command line (as
// the desktop's open-documents request), the statements after them once the
// first window is open, then the event loop.
#include "foundation/system.h"
#include "foundation/version.h"
#include "host/headless.h"
#include "host/host.h"
#include "platform/input.h"
#include "platform/largeblocks.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/screenstart.h"
#include "platform/termination.h"
#include "platform/textutils.h"
#include "appshell/eventloop.h"
#include "state/mainglobals.h"
#include "shell/messagebox.h"
#include "shell/project.h"
#include "appshell/startup.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: velmoraplayer [options] [project files...] [statements...]\n"
                 "\n"
                 "Opens the given project files and runs the given statements against the\n"
                 "current card once the first window is open.\n"
                 "\n"
                 "Options:\n"
                 "  --quit              headless: quit once the input steps are done\n"
                 "  --messages          print what the message box shows, a line each\n"
                 "  --program-name NAME the name other programs address this player by\n"
                 "  --help              show this text and exit\n"
                 "  --version           show the version and exit\n"
                 "%s",
                 velhost::optionshelp());
}

struct Options {
    bool quit = false;
    bool messages = false;
    std::vector<std::string> arguments;  // project files and statements
};

// 0 to go on (or, with exitnow, to end at once: help and version), else the exit status.
int parse(int argc, char** argv, Options& o, bool& exitnow) {
    exitnow = false;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!options || a.size() < 2 || a[0] != '-' || a[1] != '-') {
            o.arguments.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "--version") {
            std::printf("velmoraplayer %s\n", velmoraversion);
            exitnow = true;
            return 0;
        } else if (a == "--help") {
            usage(stdout);
            exitnow = true;
            return 0;
        } else if (a == "--quit") {
            o.quit = true;
        } else if (a == "--messages") {
            o.messages = true;
        } else if (a == "--program-name") {
            if (i + 1 >= argc || !*argv[i + 1]) {
                std::fprintf(stderr, "velmoraplayer: --program-name needs a name\n");
                return 2;
            }
            velprocess::setname(argv[++i]);
        } else {
            std::fprintf(stderr, "velmoraplayer: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    return 0;
}

// An argument that names no existing file but looks like a project file's
// path: it ends in ".vl45", or it is one word with a slash in it (a
// statement such as "put 6/3" has spaces).
bool lookslikeafile(const std::string& a) {
    auto endswith = [&](const char* tail) {
        const std::size_t n = std::strlen(tail);
        if (a.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(a[a.size() - n + i])) != tail[i]) return false;
        return true;
    };
    if (endswith(".vl45")) return true;
    return a.find('/') != std::string::npos && a.find_first_of(" \t") == std::string::npos;
}

// Sorts the arguments into project files and statements; false, with the
// reason on standard error, for an argument that names a folder, a missing
// file or a file that cannot be read.
bool sortarguments(std::vector<std::string>& arguments, std::vector<std::string>& files,
                   std::vector<char*>& statements) {
    for (std::string& a : arguments) {
        std::error_code ec;
        const fs::file_status status = fs::status(a, ec);
        if (fs::is_directory(status)) {
            std::fprintf(stderr, "velmoraplayer: %s is a folder, not a project file\n", a.c_str());
            return false;
        }
        if (fs::exists(status)) {
            const int fd = ::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) {
                std::fprintf(stderr, "velmoraplayer: cannot read %s: %s\n", a.c_str(), std::strerror(errno));
                return false;
            }
            ::close(fd);
            files.push_back(fs::absolute(a, ec).string());
        } else if (lookslikeafile(a)) {
            std::fprintf(stderr, "velmoraplayer: no such file: %s\n", a.c_str());
            return false;
        } else {
            statements.push_back(a.data());
        }
    }
    return true;
}

// The host lives until the process ends, however it ends (quitting ends it
// from deep inside the player, with std::quick_exit): a headless host writes
// its last screenshot then.
std::unique_ptr<velhost::Host>& host() {
    static std::unique_ptr<velhost::Host> kept;
    return kept;
}

// The command line's options; the files given on it, and the statements
// among its arguments (after the program's name: they point into the
// options' arguments).
Options commandline;
std::vector<std::string> files;
std::vector<char*> statements;

// Start-up found no memory: said on the terminal (a dialog would need more)
// and the process ends with status 1.
[[noreturn]] void startupnomemory() {
    static const char text[] = "velmoraplayer: There is not enough memory to run Velmora Player.\n";
    (void)!::write(STDERR_FILENO, text, sizeof text - 1);
    std::quick_exit(1);
}

// A write that would take a file past the process's size limit (prlimit
// --fsize, ulimit -f) fails with EFBIG, and is told as any failed write,
// instead of the signal ending the player with the change unsaved. Caught by
// a handler that does nothing rather than ignored: an ignored signal would
// stay ignored in the programs the player starts, a handler goes with exec.
void onfilesizelimit(int) {}

void catchfilesizelimit() {
    struct sigaction action{};
    action.sa_handler = onfilesizelimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

// Start-up up to the first window's wait: nothing when the player goes on,
// else the status it ends with.
std::optional<int> start(int argc, char** argv) {
    // Before anything else may take them (SDL takes the signals it finds
    // untouched): the reserve of memory, then a terminating signal ends the
    // player cleanly.
    if (!velmemory::keepreserve()) startupnomemory();
    veltermination::catchsignals();
    catchfilesizelimit();
    // The command line as given, before the host's options are taken out of
    // it: what the launchArguments property answers.
    velprocess::setarguments(std::vector<std::string>(argv + 1, argv + argc));
    velhost::Options hostoptions;
    std::string error;
    if (!velhost::parseoptions(argc, argv, hostoptions, &error)) {
        std::fprintf(stderr, "velmoraplayer: %s\n", error.c_str());
        usage(stderr);
        return 2;
    }
    Options& o = commandline;
    bool exitnow = false;
    if (int status = parse(argc, argv, o, exitnow)) return status;
    if (exitnow) return 0;

    host() = velhost::choose(hostoptions, &error);
    if (!host()) {
        std::fprintf(stderr, "velmoraplayer: %s\n", error.c_str());
        return 2;
    }
    if (auto* headless = dynamic_cast<velhost::HeadlessHost*>(host().get())) {
        // A step of the input script waits until the handlers of the one
        // before have finished, unless they wait for the user.
        headless->setbusy(handlersbusy);
        // Left open after its steps, the player sleeps while it idles.
        if (o.quit)
            headless->quit();
        else
            headless->setsleepwhenended(true);
    }
    std::at_quick_exit([] { host().reset(); });
    if (o.messages)
        setmessagelistener([](std::string_view line, bool status) {
            // Written whole: a line may hold NUL characters.
            const std::string text = std::string(status ? "status: " : "") + MacRomanToUtf8(line) + "\n";
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        });

    // Files go to the open-documents request; the rest are statements.
    statements.push_back(argv[0]);
    if (!sortarguments(o.arguments, files, statements)) {
        host().reset();
        return 2;
    }
    statements.push_back(nullptr);

    // Tests cap the bytes held in handles and blocks, to meet the failures
    // of every allocation on a path.
    if (const char* cap = std::getenv("VELMORA_MEMORY_LIMIT"); cap && *cap)
        SetMemoryLimitForTesting(std::strtoull(cap, nullptr, 10));
    if (!velscreen::open()) startupnomemory();
    if (!startplayer(int(statements.size() - 1), statements.data())) {
        host().reset();
        return 1;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    setstacktop(&argc);
    // Start-up that finds no memory (for the reserve, the screen's pixels, a
    // thread of the platform layer, the first tables) ends with a message
    // and a failure status; after it, a failed allocation is an error for
    // the command that made it.
    try {
        if (const std::optional<int> status = start(argc, argv)) return *status;
    } catch (const std::bad_alloc&) {
        startupnomemory();
    } catch (const std::system_error& e) {
        if (e.code() != std::errc::resource_unavailable_try_again) throw;
        startupnomemory();
    }
    veltermination::setprocedure([](int) { closeallandquit(false); });
    velinput::launched(files);
    // Statements run once the first window is open: a run that ends before
    // one opened (no project named, the project chooser cancelled, a
    // terminating signal) says that they never ran.
    static bool statementswait = launchargswaiting();
    std::at_quick_exit([] {
        if (!statementswait) return;
        static const char text[] = "velmoraplayer: No window was opened, so the statements given were not run.\n";
        (void)!::write(STDERR_FILENO, text, sizeof text - 1);
    });
    waitforfirstwindow();
    statementswait = false;
    // A headless run whose statements failed ends with a failure status.
    bool failed;
    try {
        failed = runlaunchargs() > 0;
    } catch (const std::bad_alloc&) {
        failed = true;  // a statement found no memory with the reserve spent
    }
    if (failed && dynamic_cast<velhost::HeadlessHost*>(host().get())) setquitstatus(1);
    eventloop();
}
