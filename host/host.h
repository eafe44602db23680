// Choosing and starting the host: the backends (HeadlessHost, SdlHost) that
// stand behind the platform's host interface (platform/host.h), and the
// host's part of the command line.
#pragma once

#include "platform/host.h"
#include "platform/mactypes.h"

#include <memory>
#include <string>

namespace velhost {

// The host's part of the command line: --headless, --screenshot FILE (the
// headless host writes the screen there as the player begins to quit, its
// windows still up), --script FILE (input steps for the headless host, see
// HeadlessHost::load), --screen WxH (the screen's size, 1024x768 by default)
// and --scale N (the SDL window shows every pixel N x N, N at most the scale
// at which it fits the display).
struct Options {
    bool headless = false;
    std::string screenshot;
    std::string script;
    SInt16 width = 0, height = 0;  // 0: the default
    int scale = 1;
};
// Takes the host's options out of argv (argc changes); false with a message
// when one is malformed.
bool parseoptions(int& argc, char** argv, Options& out, std::string* error);
// The lines of --help that describe them.
const char* optionshelp();

// Sizes the screen and chooses the host: --headless, else VELMORA_HOST=
// headless|sdl, else the SDL host when a display is there (DISPLAY or
// WAYLAND_DISPLAY) and it starts, else headless. The host is installed.
std::unique_ptr<Host> choose(const Options& options, std::string* error);

} // namespace velhost
