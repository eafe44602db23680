// The interface of the host, the only code that talks to a real window
// system. The platform layer composes the whole desktop into the screen's
// pixels and asks the host to present changed rectangles; the host turns its
// input into the platform's input calls (velevents::input...). The backends
// (host/: HeadlessHost, SdlHost) sit on top of the platform layer and are
// installed here at start; the platform sees only this interface.
#pragma once

#include "platform/mactypes.h"

#include <span>
#include <string>
#include <string_view>

namespace velhost {

class Host {
public:
    virtual ~Host() = default;
    // Shows rectangles (global) of the screen's composed pixels.
    virtual void present(std::span<const Rect> rects) = 0;
    // Delivers waiting input to the platform. With a timeout (ticks) waits at
    // most that long for input when none is waiting; returns at once as soon
    // as something was delivered. True when input was delivered.
    virtual bool pump(UInt32 timeoutticks) = 0;
    // Ends a wait in pump (events posted meanwhile); called on the main
    // thread and on others (through wakecurrent), so it must be safe on any.
    virtual void wake() {}
    // The text clipboard, UTF-8.
    virtual std::string clipboardtext() = 0;
    virtual void setclipboardtext(std::string_view utf8) = 0;
    // The title of the host window (UTF-8).
    virtual void settitle(std::string_view utf8) = 0;
    // Asks for the focus (the host reports it through velinput::focus).
    virtual void bringtofront() = 0;
    // Moves the pointer to a global point of the screen. By default the
    // platform's mouse moves there at once (the headless host); a host with a
    // window also moves the system's pointer inside it.
    virtual void warppointer(Point where);
    // True when no input will ever come again (a headless script that ran
    // out): loops that wait for a click give up.
    virtual bool inputended() const { return false; }
    // Takes in a command-period typed by now, for the cancel test of running
    // scripts; a host whose input comes in order (a headless script) takes
    // in nothing else. By default all waiting input is taken in.
    virtual void pollcancel() { pump(0); }
};

// The host the platform talks to; null before one is installed (unit tests
// run without any: nothing is presented and nothing waits).
Host* current();
void install(Host* host);
// Wakes the installed host's wait, from any thread; a host being installed
// or uninstalled (the last step of its destructor) is never woken half-made.
void wakecurrent();

// How hosts map their modifier keys onto the player's: by default Ctrl is
// the command key, Alt the option key and the Super (logo) key the control
// key; with VELMORA_CMD_KEY=super the Super key is command and Ctrl control.
enum class Modifier { command, option, control, shift, none };
struct ModifierMap {
    Modifier ctrl = Modifier::command;
    Modifier alt = Modifier::option;
    Modifier super = Modifier::control;
};
ModifierMap modifiermap();

} // namespace velhost
