/*
 * Turns command-line words into an Options value and, from that, builds the one host the program
 * runs on. parseoptions only checks and stores; choose then acts on the result, first sizing the
 * screen, then picking a backend, then installing it and setting the matching file chooser. An SDL
 * host that does not start is dropped and the headless one takes its place, so the script is read
 * only on the headless path.
 */
#include "host/host.h"

#include "host/headless.h"
#include "host/sdlhost.h"
#include "platform/clock.h"
#include "platform/navigation.h"
#include "platform/screen.h"
#include "platform/screenstart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace velhost {

namespace {
// A variable that is set but empty counts as no display.
bool hasdisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}
} // namespace

bool parseoptions(int& argc, char** argv, Options& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Words not taken here are moved down over the taken ones, from index 1 as argv[0] stays:
    // "prog --scale 2 film" leaves "prog film" and argc 2. After a failure argc is unchanged,
    // though argv may already be partly shifted.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Advances i past the value, so the loop does not see it as an option; the next word is
        // taken even if it starts with dashes.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return fail("--screenshot needs a file");
        } else if (a == "--script") {
            if (!value(out.script)) return fail("--script needs a file");
        } else if (a == "--screen") {
            std::string v;
            int w = 0, h = 0;
            if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 4094 || h > 4094)
                return fail("--screen needs WIDTHxHEIGHT, each from 64 to 4094");
            // The range check above makes the narrowing to SInt16 lossless.
            out.width = SInt16(w);
            out.height = SInt16(h);
        } else if (a == "--scale") {
            std::string v;
            if (!value(v) || (v != "1" && v != "2" && v != "3" && v != "4")) return fail("--scale needs 1, 2, 3 or 4");
            out.scale = v[0] - '0';
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

const char* optionshelp() {
    return "  --headless          no window: the screen stays in memory\n"
           "  --screen WxH        the size of the screen (1024x768)\n"
           "  --scale N           show every screen pixel N x N (1 to 4; at most the\n"
           "                      scale at which the window fits the display)\n"
           "  --screenshot FILE   headless: write the screen as PNG as the player quits\n"
           "  --script FILE       headless: input steps to play\n";
}

std::unique_ptr<Host> choose(const Options& options, std::string* error) {
    // Width alone tells whether a size was given, as parseoptions sets both or neither.
    if (options.width && !velscreen::open(options.width, options.height)) {
        if (error) *error = "no memory for a screen of " + std::to_string(options.width) + "x" +
                            std::to_string(options.height);
        return nullptr;
    }
    const char* env = std::getenv("VELMORA_HOST");
    // --headless beats the variable. VELMORA_HOST=sdl skips the display test, so SDL is tried even
    // without one; any other value but headless counts as unset.
    bool headless = options.headless || (env && std::strcmp(env, "headless") == 0) ||
                    (!(env && std::strcmp(env, "sdl") == 0) && !hasdisplay());
    std::unique_ptr<Host> host;
    if (!headless) {
        auto sdl = std::make_unique<SdlHost>(options.scale);
        if (sdl->started()) host = std::move(sdl);
    }
    if (!host) {
        auto h = std::make_unique<HeadlessHost>();
        // The run's own clock starts with the run, so that one run is like the next.
        velclock::set(0);
        h->setfinalscreenshot(options.screenshot);
        if (!options.script.empty()) {
            std::ifstream in(options.script);
            std::stringstream text;
            text << in.rdbuf();
            std::string why;
            // The stream is tested after reading; relative screenshot paths in the script start
            // from the script's own folder.
            if (!in || !h->load(text.str(), std::filesystem::path(options.script).parent_path(), &why)) {
                if (error) *error = options.script + ": " + (in ? why : "cannot be read");
                return nullptr;
            }
        }
        host = std::move(h);
    }
    // Installed by bare pointer: the caller owns the host and must keep it while it is in use.
    install(host.get());
    // The file choosers show our chooser window when input can answer it; a
    // headless run without a script gets the scripted chooser, which cancels.
    velnav::setbackend(dynamic_cast<HeadlessHost*>(host.get()) && options.script.empty() ? velnav::Backend::scripted
                                                                                        : velnav::Backend::chooser);
    return host;
}

} // namespace velhost
