// velmoraplayer: the entry point. Reads the host options, makes the host,
// and runs the player: start-up, the projects named on the command line (as
// the desktop's open-documents request), the statements after them once the
// first window is open, then the event loop.
#include "app/version.h"
#include "foundation/system.h"
#include "host/headless.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/textutils.h"
#include "shell/eventloop.h"
#include "shell/messagebox.h"
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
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
                 "  --headless         run without a window (the screen lives in memory)\n"
                 "  --screen WxH       the size of the screen (1024x768 by default)\n"
                 "  --screenshot FILE  write the screen as PNG when the player ends\n"
                 "  --input FILE       scripted input for the headless player, one step a line\n"
                 "  --quit             quit once the scripted input is done\n"
                 "  --messages         print what the message box shows, one line each\n"
                 "  --help             show this text and exit\n"
                 "  --version          show the version and exit\n");
}

struct Options {
    bool headless = false;
    SInt16 width = 1024;
    SInt16 height = 768;
    std::string screenshot;
    std::string input;
    bool quit = false;
    bool messages = false;
    std::vector<std::string> arguments;  // project files and statements
};

bool parsesize(const char* text, SInt16* width, SInt16* height) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text, "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    *width = SInt16(w);
    *height = SInt16(h);
    return true;
}

// 0 to go on (or, with exitnow, to end at once: help and version), else the exit status.
int parse(int argc, char** argv, Options& o, bool& exitnow) {
    exitnow = false;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "velmoraplayer: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (!options || a.size() < 2 || a[0] != '-' || a[1] != '-') {
            o.arguments.push_back(a);
            continue;
        }
        if (a == "--") {
            options = false;
        } else if (a == "--version") {
            std::printf("velmoraplayer %s\n", VELMORA_VERSION);
            exitnow = true;
            return 0;
        } else if (a == "--help") {
            usage(stdout);
            exitnow = true;
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--quit") {
            o.quit = true;
        } else if (a == "--messages") {
            o.messages = true;
        } else if (a == "--screen") {
            const char* v = value("--screen");
            if (!v || !parsesize(v, &o.width, &o.height)) {
                std::fprintf(stderr, "velmoraplayer: --screen wants WIDTHxHEIGHT\n");
                return 2;
            }
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) return 2;
            o.screenshot = v;
        } else if (a == "--input") {
            const char* v = value("--input");
            if (!v) return 2;
            o.input = v;
        } else {
            std::fprintf(stderr, "velmoraplayer: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    return 0;
}

std::string screenshotpath;

void writescreenshotatexit() {
    if (!screenshotpath.empty() && !velhost::writescreenshot(screenshotpath))
        std::fprintf(stderr, "velmoraplayer: cannot write %s\n", screenshotpath.c_str());
}

bool displayavailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv) {
    setstacktop(&argc);
    Options o;
    bool exitnow = false;
    if (int status = parse(argc, argv, o, exitnow)) return status;
    if (exitnow) return 0;

    velscreen::configure(o.width, o.height);
    const char* chosen = std::getenv("VELMORA_HOST");
    bool headless = o.headless || (chosen && std::strcmp(chosen, "headless") == 0) || !displayavailable();
    if (!headless) {
        // Nobody can give a headless player input but a script: without one it ends.
        std::fprintf(stderr, "velmoraplayer: this build has no windowed host yet; running headless\n");
        if (o.input.empty()) o.quit = true;
    }
    auto host = std::make_unique<velhost::HeadlessHost>();
    velhost::install(host.get());
    if (!o.input.empty()) {
        std::ifstream in(o.input);
        if (!in) {
            std::fprintf(stderr, "velmoraplayer: cannot read %s\n", o.input.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!host->load(text.str(), fs::path(o.input).parent_path(), &error)) {
            std::fprintf(stderr, "velmoraplayer: %s: %s\n", o.input.c_str(), error.c_str());
            return 2;
        }
    }
    if (o.quit) host->quit();
    screenshotpath = o.screenshot;
    std::atexit(writescreenshotatexit);
    if (o.messages)
        setmessagelistener([](std::string_view line, bool status) {
            std::printf("%s%s\n", status ? "status: " : "", MacRomanToUtf8(line).c_str());
            std::fflush(stdout);
        });

    // Files go to the open-documents request; the rest are statements.
    std::vector<std::string> files;
    std::vector<char*> statements{argv[0]};
    for (std::string& a : o.arguments) {
        std::error_code ec;
        if (fs::is_regular_file(a, ec))
            files.push_back(fs::absolute(a, ec).string());
        else
            statements.push_back(a.data());
    }
    statements.push_back(nullptr);

    if (!startplayer(int(statements.size() - 1), statements.data())) return 0;
    velinput::openfiles(files);
    waitforfirstwindow();
    runlaunchargs();
    eventloop();
}
