// The interface of the host, the only code that talks to a real window
// system. The platform layer composes the whole desktop into the screen's
// pixels and asks the host to present changed rectangles; the host turns its
// input into the platform's input calls (velevents::input...). The backends
// (host/: HeadlessHost, SdlHost) sit on top of the platform layer and are
// installed here at start; the platform sees only this interface.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velhost {

// A form of the clipboard other than text, offered to other programs: its
// MIME type ("image/png") and how to make its bytes, run when a program asks
// for them (on the main thread, from pump).
struct ClipboardForm {
    std::string type;
    std::function<std::string()> make;
};

class Host {
public:
    virtual ~Host() = default;
    // Shows rectangles (global) of the screen's composed pixels.
    virtual void present(std::span<const Rect> rects) = 0;
    // Delivers waiting input to the platform. With a timeout (ticks) waits at
    // most that long for input when none is waiting; returns at once as soon
    // as something was delivered. True when input was delivered.
    virtual bool pump(UInt32 timeoutticks) = 0;
    // Answers what other programs asked of the player meanwhile (the
    // clipboard it holds) and takes in no input; never waits. For a wait
    // that must not take input, on another program the player started.
    virtual void serveothers() {}
    // Ends a wait in pump (events posted meanwhile); called on the main
    // thread and on others (through wakecurrent), so it must be safe on any.
    virtual void wake() {}
    // The text clipboard, UTF-8.
    virtual std::string clipboardtext() = 0;
    virtual void setclipboardtext(std::string_view utf8) = 0;
    // A count that moves whenever the clipboard may hold something new
    // (another program set it, or the player did), so that a reader knows
    // the clipboard is unchanged without reading it; 0 when the host cannot
    // tell (the clipboard must then be read to be known).
    virtual std::uint64_t clipboardchanges() { return 0; }
    // The clipboard in other forms. setclipboard sets it to a text (may be
    // empty) and other forms; a host that carries text only sets the text,
    // and leaves the clipboard alone when there is only another form.
    // clipboardtypes answers the MIME types another program offers now
    // (empty while the clipboard is the player's own, or on a text-only
    // host) and clipboarddata the bytes of one of them (empty when refused).
    virtual void setclipboard(std::string_view utf8, std::vector<ClipboardForm> forms) {
        if (!utf8.empty() || forms.empty()) setclipboardtext(utf8);
    }
    virtual std::vector<std::string> clipboardtypes() { return {}; }
    virtual std::string clipboarddata(std::string_view) { return {}; }
    // A drag of the player's, each pass while the button is held: a host
    // that can carry it to other programs offers it, in the forms given at
    // the first pass, to the program under the pointer when the pointer is
    // outside the player. True while it is over one that takes drags (the
    // player's windows then hear nothing of it).
    virtual bool dragoutside(const std::vector<ClipboardForm>&) { return false; }
    // The drag has ended (dropped when the button went up): true when a
    // program outside took it.
    virtual bool enddragoutside(bool) { return false; }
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
    // True once the input has ended with a quit (a headless run told to quit
    // after its steps, every one of them played): the run is over but for
    // the handlers still running, and a script that waits for the user
    // waits for nothing.
    virtual bool quitplayed() const { return false; }
    // The player begins to quit, its windows still up (before any closes).
    virtual void quitting() {}
    // Takes in a command-period typed by now, for the cancel test of running
    // scripts; a host whose input comes in order (a headless script) takes
    // in nothing else. By default all waiting input is taken in.
    virtual void pollcancel() { pump(0); }
};

// The host the platform talks to; null before one is installed (unit tests
// run without any: nothing is presented and nothing waits).
Host* current();
void install(Host* host);
// True when no input can come any more: no host is installed, or its input
// has ended (a headless script that ran out).
bool noinputtocome();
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
