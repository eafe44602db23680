// The headless host: the screen lives in memory only, input comes from a
// script, and the clock is the run's own (velclock's manual mode): each pump
// delivers at most one step of the script and moves the clock one step (a
// tick by default); a pump that would wait for input when none is left
// moves the clock by the whole wait instead. A wait step of N ticks lets N
// ticks pass pump by pump (a pump moves the clock by its timeout, at least a
// tick, at most what is left of the wait), so the event loop runs meanwhile.
// Runs are therefore the same every time. When the script runs out while
// the mouse button or modifier keys are down, they are released, so that no
// tracking loop waits for ever. With a busy test set, no step is delivered
// while it answers true (the player's handlers are running and none waits
// for the user): the clock moves by the pump's timeout, the steps wait, and
// the cancel test takes in nothing either; only the release of a key whose
// press the player has taken comes meanwhile, as a key struck lets go
// whatever its handlers do. A release of the button right after a move of
// the held mouse comes one pump later, so that a tracking loop looks at the
// mouse's last place before it finds the button up.
// A player left open after its steps (the program without --quit) lets its
// clock follow real time from where it stands once they have run out
// (velclock's followed mode): a pump that may wait then sleeps that long in
// real time, or until it is woken (Host::wake: an event posted from
// elsewhere, a signal, a change of the mount table). Tests leave that off,
// so that their waits pass at once. A player still running once a quit
// began and its handlers ended (its project refused the quit) follows real
// time in the same way.
#pragma once

#include "platform/host.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velhost {

// One step of scripted input. Points are global (h, v). Modifiers are the
// classic bits (cmdKey, shiftKey, optionKey, controlKey) held during the step.
struct Step {
    enum class Kind { move, down, up, keydown, keyup, wheel, wait, screenshot, focus, drop, quit, call, compose, commit };
    Kind kind = Kind::wait;
    Point where{0, 0};
    UInt16 modifiers = 0;
    UInt16 button = 1;
    UInt8 code = 0;       // key code
    UInt8 character = 0;  // key character (Mac Roman)
    SInt32 amount = 0;    // wheel delta; wait ticks; focus 1 in front, 0 behind; compose caret
    UInt16 axis = 1;      // wheel axis: 1 vertical
    std::string text;     // screenshot file; composed or confirmed text (Mac Roman)
    std::vector<std::string> paths;
    std::function<void()> call;
};

class HeadlessHost : public Host {
public:
    // Sets the clock to manual mode; ticksperstep is how far one step moves it.
    explicit HeadlessHost(UInt32 ticksperstep = 1);
    ~HeadlessHost() override;

    void present(std::span<const Rect> rects) override;
    bool pump(UInt32 timeoutticks) override;
    std::string clipboardtext() override { return clipboard_; }
    void setclipboardtext(std::string_view utf8) override { setclipboard(utf8, {}); }
    void setclipboard(std::string_view utf8, std::vector<ClipboardForm> forms) override;
    std::vector<std::string> clipboardtypes() override;
    std::string clipboarddata(std::string_view type) override;
    // Another program takes the clipboard with a text and other forms (MIME
    // type and bytes), as a test gives them.
    void setforeignclipboard(std::string utf8, std::vector<std::pair<std::string, std::string>> forms);
    // A form the player offers, made as for a program that asks for it;
    // empty when the player offers no such form.
    std::string offered(std::string_view type);
    void settitle(std::string_view utf8) override { title_ = std::string(utf8); }
    void bringtofront() override;
    // No step is left but a quit.
    bool inputended() const override;
    bool quitplayed() const override { return quitplayed_ && script_.empty(); }
    void pollcancel() override;
    void wake() override;
    // Steps wait while busy() answers true.
    void setbusy(std::function<bool()> busy) { busy_ = std::move(busy); }
    // Whether the clock follows real time once the steps have run out.
    void setsleepwhenended(bool sleep);

    // --- the script -----------------------------------------------------------------
    void add(Step step) { script_.push_back(std::move(step)); }
    void move(Point where, UInt16 modifiers = 0);
    // Button down and up at a point (a double click: two clicks).
    void click(Point where, UInt16 modifiers = 0, UInt16 button = 1);
    void down(Point where, UInt16 modifiers = 0, UInt16 button = 1);
    void up(UInt16 modifiers = 0);
    // Down at from, moves in steps straight to to, up there.
    void drag(Point from, Point to, int steps = 8, UInt16 modifiers = 0);
    // A key by name or character (see keyboard::keynamed), down and up.
    bool key(std::string_view name, UInt16 modifiers = 0);
    // Every character of Mac Roman text as a key press.
    void type(std::string_view macroman);
    // The input method composes Mac Roman text, unconfirmed, with the caret
    // that many bytes into it (empty text: the composition is dropped).
    void compose(std::string_view macroman, SInt32 caret);
    // The input method confirms text: the running composition becomes it;
    // without one it is typed as key presses.
    void commit(std::string_view macroman);
    void wheel(Point where, SInt32 delta, UInt16 axis = 1, UInt16 modifiers = 0);
    void wait(UInt32 ticks);
    // Writes the screen as PNG when the script reaches it.
    void screenshot(std::string path);
    void focus(bool front);
    // Files (POSIX paths) or a text (UTF-8) dropped from another program
    // over the window under the pointer.
    void drop(std::vector<std::string> paths);
    void droptext(std::string text);
    void quit();
    // Runs a function when reached (tests look at the state mid-script).
    void call(std::function<void()> fn);

    // A script as text, one step a line: "move H V [mods]", "click H V
    // [mods]", "down H V [mods]", "up [mods]", "drag H1 V1 H2 V2 [steps N]
    // [mods]", "key NAME [mods]", "type TEXT", "compose CARET TEXT", "commit
    // TEXT", "wheel H V DELTA [horizontal] [mods]", "wait TICKS", "screenshot
    // FILE", "focus on|off", "drop PATH...", "droptext TEXT", "quit"; mods
    // are words cmd, shift, option, control (held for the step: a step of
    // the mouse or keys without them lets them go), right (the secondary
    // button). Blank lines and lines starting with # are skipped. Relative
    // screenshot paths are taken from base. False with a message in error.
    bool load(std::string_view text, const std::filesystem::path& base, std::string* error);

    // Where the screen is written as PNG at the end (empty: nowhere): when the
    // player begins to quit, with its windows still up (each quit it begins
    // writes it again), or else when the host goes.
    void setfinalscreenshot(std::string path) { finalshot_ = std::move(path); }
    void quitting() override;

    // True when every step was delivered and nothing is left held down.
    bool finished() const;
    std::size_t stepsleft() const { return script_.size(); }
    const std::string& title() const { return title_; }
    // The rectangles presented since the last call.
    std::vector<Rect> takepresented() { return std::exchange(presented_, {}); }

private:
    void deliver(Step& step);
    // Whether the front step may come while the player is busy.
    bool playablewhilebusy() const;
    // Once the steps have run out in a player left open, the clock follows real time.
    void followifleftopen();
    // Sleeps at most that many ticks, less when woken.
    void sleep(UInt32 ticks);
    static constexpr auto tickduration =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(1000000000 / 60));
    UInt32 step_;
    std::deque<Step> script_;
    std::string clipboard_;
    std::vector<ClipboardForm> offers_;                          // the player's other forms
    std::vector<std::pair<std::string, std::string>> foreign_;  // another program's
    std::string title_;
    std::vector<Rect> presented_;
    std::string finalshot_;
    bool finalwritten_ = false;  // a quit wrote it: the host's end leaves it
    std::function<bool()> busy_;
    bool sleepwhenended_ = false;
    // A quit began: a player still running after it was kept open (its
    // project refused the quit) and sleeps as one left open does.
    bool quitbegun_ = false;
    bool quitplayed_ = false;  // a quit step was played
    bool following_ = false;   // the clock follows real time
    bool moved_ = false;       // the last step played moved the held mouse
    std::mutex wakelock_;
    std::condition_variable woken_;
    bool wakes_ = false;  // a wake came since the last sleep
};

// The composed screen as a PNG file; false when it cannot be written.
bool writescreenshot(const std::filesystem::path& path);

} // namespace velhost
