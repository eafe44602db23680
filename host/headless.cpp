/*
 * Plays a scripted user without a real screen or input devices. Steps wait in one queue, filled by
 * the methods that name an action or by load from a text; pump takes them from the front, moves a
 * manual clock on and has deliver turn each into input events. When the queue is empty, pump lets
 * go of held buttons and modifier keys, and then either moves the clock by itself or, if the run
 * is left open, sleeps in real time until woken. Clipboard contents stay in memory, and
 * screenshots are written from the screen's pixels.
 */
#include "host/headless.h"

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/textservices.h"
#include "platform/textutils.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <new>
#include <sstream>

namespace velhost {

namespace {

// The modifier keys held for each modifier bit.
constexpr std::pair<UInt16, UInt8> modifierkeys[] = {
    {cmdKey, kKeyCommand}, {shiftKey, kKeyShift}, {optionKey, kKeyOption}, {controlKey, kKeyControl}};

// Sends key events only for modifiers whose state differs from the wanted one, so repeating the
// same modifiers sends nothing. A key's bit is found by its code: code 55 would be bit 7 of byte
// 6.
void holdmodifiers(UInt16 modifiers) {
    KeyMap keys;
    GetKeys(keys);
    for (auto [bit, code] : modifierkeys) {
        bool held = (keys[code >> 3] >> (code & 7)) & 1;
        bool want = modifiers & bit;
        if (held != want) velinput::key(code, 0, want);
    }
}

// The words are views into the line and live no longer than it does. Runs of blanks give no empty
// words, which is why load may look at the first character of a word unchecked.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The text of a step (UTF-8, as the script is written) in Mac Roman, as a
// keyboard gives it and as the Mac Roman text of a paste or a drop holds
// it: a character Mac Roman lacks is one "?", never the bytes of its UTF-8.
std::string steptext(std::string_view utf8) {
    std::string macroman;
    Utf8ToMacRoman(utf8, macroman, '?');
    return macroman;
}

// A number of a script; points and amounts stay within 16 bits.
bool number(std::string_view word, int& out) {
    // The whole word must be read: "12x" and "+5" are refused. 40000 is read and becomes 32767,
    // while a value too large for an int is refused, not clamped.
    auto [end, err] = std::from_chars(word.data(), word.data() + word.size(), out);
    if (err != std::errc() || end != word.data() + word.size()) return false;
    out = std::clamp(out, -32768, 32767);
    return true;
}

} // namespace

// A step of 0 becomes 1; otherwise a pump with no timeout would leave the clock standing and a
// wait would never run out.
HeadlessHost::HeadlessHost(UInt32 ticksperstep) : step_(ticksperstep ? ticksperstep : 1) {
    velclock::setmode(velclock::Mode::manual);
}

// The final screenshot is written here only if quitting() did not manage it. Another host
// installed since then is left in place.
HeadlessHost::~HeadlessHost() {
    if (!finalshot_.empty() && !finalwritten_) {
        velscreen::update();
        writescreenshot(finalshot_);
    }
    if (current() == this) install(nullptr);
}

// quitbegun_ is set before the early return because followifleftopen needs it whether or not a
// final screenshot is wanted. A failed write leaves finalwritten_ false, so the destructor tries
// again.
void HeadlessHost::quitting() {
    quitbegun_ = true;
    if (finalshot_.empty()) return;
    velscreen::update();
    finalwritten_ = writescreenshot(finalshot_);
}

// The rectangles are added to those of earlier calls. When memory runs out, the swap gives back
// the storage itself, which clear() would keep.
void HeadlessHost::present(std::span<const Rect> rects) {
    try {
        presented_.insert(presented_.end(), rects.begin(), rects.end());
    } catch (const std::bad_alloc&) {
        // No memory to note what was shown: the notes start again.
        std::vector<Rect>().swap(presented_);
    }
}

// Returns true when input was delivered, a step or a release, and false when only time passed. One
// call does one thing: with an empty script the button goes up first, the modifiers on the next
// call, and only then does the host idle.
bool HeadlessHost::pump(UInt32 timeoutticks) {
    followifleftopen();
    if (script_.empty()) {
        // What the script left held is let go.
        if (velevents::buttondown()) {
            velclock::advance(step_);
            velinput::mousebutton(false, 1);
            return true;
        }
        if (GetCurrentKeyModifiers() & (cmdKey | shiftKey | optionKey | controlKey)) {
            velclock::advance(step_);
            holdmodifiers(0);
            return true;
        }
        // Left open, the clock follows real time: the pump sleeps as long as
        // it may wait.
        if (following_) {
            if (timeoutticks > 0) sleep(timeoutticks);
            return false;
        }
        // The clock jumps over the whole time the caller would have waited, with no real delay: a
        // step of 1 and a timeout of 10 move it by 10.
        velclock::advance(std::max(step_, timeoutticks));
        return false;
    }
    // While handlers run, the next step is held back, but time still moves so that a handler
    // waiting for ticks can go on.
    if (busy_ && busy_() && !playablewhilebusy()) {
        velclock::advance(std::max(step_, timeoutticks));
        return false;
    }
    Step& front = script_.front();
    if (front.kind == Step::Kind::wait) {
        // The wait passes in ticks, the loop running between them.
        const UInt32 left = UInt32(std::max(0, front.amount));
        // The rest of the wait is kept in the step itself, so it lasts over several pumps and
        // never overshoots. A wait of 100 with a step of 1 and a timeout of 30 leaves 70, 40, 10
        // and then 0, when the step is removed.
        const UInt32 now = std::min(left, std::max(step_, timeoutticks));
        velclock::advance(now);
        front.amount = SInt32(left - now);
        if (front.amount <= 0) script_.pop_front();
        followifleftopen();
        return false;
    }
    if (front.kind == Step::Kind::up && moved_ && velevents::buttondown()) {
        // The hand lets go where it moved to: the look after the move still
        // finds the button down.
        moved_ = false;
        // moved_ is now false, so the next pump passes this test and delivers the release.
        velclock::advance(step_);
        return false;
    }
    // The step leaves the queue before it is delivered: a call step may add steps or pump again,
    // and must not find itself still at the front.
    Step s = std::move(front);
    script_.pop_front();
    velclock::advance(step_);
    moved_ = s.kind == Step::Kind::move && velevents::buttondown();
    deliver(s);
    followifleftopen();
    return true;
}

// Needs a script that is not empty, which pump has checked before it asks.
bool HeadlessHost::playablewhilebusy() const {
    // A key struck lets go once the player has taken its press, whatever
    // the handlers the press started do meanwhile (a listKey repeats while
    // the key is held).
    const Step& front = script_.front();
    return front.kind == Step::Kind::keyup && !velevents::waiting(keyDownMask | autoKeyMask);
}

// A quit left alone in the queue counts as the end, since no more input for the player comes
// before it.
bool HeadlessHost::inputended() const {
    return script_.empty() || (script_.size() == 1 && script_.front().kind == Step::Kind::quit);
}

void HeadlessHost::setsleepwhenended(bool sleep) {
    sleepwhenended_ = sleep;
    if (!sleep && following_) {
        // Back to the run's own clock, from where real time took it.
        following_ = false;
        velclock::setmode(velclock::Mode::manual);
    }
    // This may start following real time again at once, if a quit has begun and no handler is
    // busy.
    followifleftopen();
}

// Fits the clock to the queue: manual while steps remain, real time once it is empty and the run
// is left open. Pump calls it on entry and after removing a step, so the mode changes as soon as
// the last step is gone. With no busy_ function set, the player counts as not busy.
void HeadlessHost::followifleftopen() {
    if (following_ && !script_.empty()) {
        // Steps came (a test gives more): they play on the run's own clock.
        following_ = false;
        velclock::setmode(velclock::Mode::manual);
    }
    if (following_ || !script_.empty()) return;
    // A quit that began keeps the run's clock while its handlers run; a
    // player still running after them was kept open.
    if (!sleepwhenended_ && !(quitbegun_ && !(busy_ && busy_()))) return;
    following_ = true;
    velclock::setmode(velclock::Mode::followed);
}

// The flag is set under the lock and stays set until the next sleep, so a wake that comes before
// the sleep is not lost. Several wakes before one sleep count as one.
void HeadlessHost::wake() {
    {
        std::lock_guard guard(wakelock_);
        wakes_ = true;
    }
    woken_.notify_all();
}

// Returns at once if a wake is already noted; a wakeup without the flag goes back to waiting. The
// flag is cleared after a timeout too.
void HeadlessHost::sleep(UInt32 ticks) {
    std::unique_lock guard(wakelock_);
    woken_.wait_for(guard, tickduration * ticks, [this] { return wakes_; });
    wakes_ = false;
}

void HeadlessHost::pollcancel() {
    // A command-period is a step like any other: it comes once the handlers
    // of the step before have finished, or while they wait for the user.
    if (script_.empty() || (busy_ && busy_())) return;
    const Step& s = script_.front();
    // Only the press of a command-period at the very front is taken out of turn. Its release stays
    // in the queue for pump.
    if (s.kind != Step::Kind::keydown || !(s.modifiers & cmdKey) || s.character != '.') return;
    Step cancel = std::move(script_.front());
    script_.pop_front();
    velclock::advance(step_);
    deliver(cancel);
}

// An empty script is not enough: after one that ends with "down", pump must still let go of the
// button, and of any modifiers, before the run is finished.
bool HeadlessHost::finished() const {
    return script_.empty() && !velevents::buttondown() &&
           !(GetCurrentKeyModifiers() & (cmdKey | shiftKey | optionKey | controlKey));
}

// Takes effect at once, unlike focus(), which queues a step.
void HeadlessHost::bringtofront() {
    velinput::focus(true);
}

void HeadlessHost::deliver(Step& s) {
    using K = Step::Kind;
    // The modifiers are set before the event, so that it arrives with them held. The other kinds
    // leave the keys as they are: a wait or a screenshot between two command clicks does not
    // release the command key.
    if (s.kind == K::move || s.kind == K::down || s.kind == K::up || s.kind == K::keydown || s.kind == K::keyup ||
        s.kind == K::wheel)
        holdmodifiers(s.modifiers);
    switch (s.kind) {
    case K::move:
        velinput::mousemoved(s.where);
        break;
    case K::down:
        // The pointer moves first so that the press lands at the step's place. A release has no
        // place of its own and happens where the pointer is.
        velinput::mousemoved(s.where);
        velinput::mousebutton(true, s.button);
        break;
    case K::up:
        velinput::mousebutton(false, s.button);
        break;
    case K::keydown:
        velinput::key(s.code, s.character, true);
        break;
    case K::keyup:
        velinput::key(s.code, s.character, false);
        break;
    case K::wheel:
        velinput::mousemoved(s.where);
        velinput::wheel(s.axis, s.amount);
        break;
    case K::wait:
        break;
    case K::screenshot:
        // Pending drawing is brought to the screen first, because writescreenshot takes the pixels
        // as they stand.
        velscreen::update();
        writescreenshot(s.text);
        break;
    case K::focus:
        velinput::focus(s.amount != 0);
        break;
    case K::drop:
        velinput::drop(std::move(s.paths), std::move(s.text));
        break;
    case K::quit:
        quitplayed_ = true;
        velinput::quit();
        break;
    case K::call:
        if (s.call) s.call();
        break;
    case K::compose:
        (void)veltextservices::compose(s.text, s.amount);  // without an active document the text goes nowhere
        break;
    case K::commit:
        // Text that no active document takes is typed instead, a press and a release for each
        // character. All of it falls within this one step, on the same tick of the manual clock,
        // and no modifier is pressed for it.
        if (veltextservices::commit(s.text)) break;
        for (char c : s.text) {
            const auto k = keyboard::keyfor(UInt8(c));
            velinput::key(k.code, UInt8(c), true);
            velinput::key(k.code, UInt8(c), false);
        }
        break;
    }
}

// Like the methods after it that name an action, this only queues a step; the player sees nothing
// until pump delivers it.
void HeadlessHost::move(Point where, UInt16 modifiers) {
    Step s;
    s.kind = Step::Kind::move;
    s.where = where;
    s.modifiers = modifiers;
    add(std::move(s));
}

void HeadlessHost::down(Point where, UInt16 modifiers, UInt16 button) {
    Step s;
    s.kind = Step::Kind::down;
    s.where = where;
    s.modifiers = modifiers;
    s.button = button;
    add(std::move(s));
}

void HeadlessHost::up(UInt16 modifiers) {
    Step s;
    s.kind = Step::Kind::up;
    s.modifiers = modifiers;
    add(std::move(s));
}

void HeadlessHost::click(Point where, UInt16 modifiers, UInt16 button) {
    down(where, modifiers, button);
    // The release is built here and not by up(), which takes no button, so that the button let go
    // is the one pressed.
    Step s;
    s.kind = Step::Kind::up;
    s.modifiers = modifiers;
    s.button = button;
    add(std::move(s));
}

void HeadlessHost::drag(Point from, Point to, int steps, UInt16 modifiers) {
    // At least one move is made, so that the pointer reaches the end point before the button goes
    // up.
    if (steps < 1) steps = 1;
    down(from, modifiers);
    for (int i = 1; i <= steps; ++i) {
        Step s;
        s.kind = Step::Kind::move;
        s.modifiers = modifiers;
        // Multiplying before dividing spreads the rounding, and the last move lands exactly on the
        // end point. From 10 to 13 in 2 steps gives 11 and then 13.
        s.where = Point{SInt16(from.v + (to.v - from.v) * i / steps), SInt16(from.h + (to.h - from.h) * i / steps)};
        add(std::move(s));
    }
    up(modifiers);
}

// An unknown name queues nothing and returns false. A key that needs shift for its character adds
// it to the modifiers given.
bool HeadlessHost::key(std::string_view name, UInt16 modifiers) {
    auto k = keyboard::keynamed(name);
    if (!k) return false;
    if (k->shift) modifiers |= shiftKey;
    Step s;
    s.kind = Step::Kind::keydown;
    s.code = k->code;
    s.character = k->character;
    // Shift held gives the key's shifted character, as the keyboard gives it
    // (with the command key too); a character no key has stays as named.
    if (modifiers & shiftKey)
        if (const UInt8 shifted = keyboard::characterof(k->code, true)) s.character = shifted;
    s.modifiers = modifiers;
    // The press is queued as a copy and the same record then becomes the release, so both have the
    // same code, character and modifiers.
    add(s);
    s.kind = Step::Kind::keyup;
    add(std::move(s));
    return true;
}

// Each character is looked up as a key name of its own; one that no key answers to adds no step.
void HeadlessHost::type(std::string_view macroman) {
    for (char c : macroman) key(std::string_view(&c, 1));
}

void HeadlessHost::compose(std::string_view macroman, SInt32 caret) {
    Step s;
    s.kind = Step::Kind::compose;
    s.text = std::string(macroman);
    s.amount = caret;
    add(std::move(s));
}

void HeadlessHost::commit(std::string_view macroman) {
    Step s;
    s.kind = Step::Kind::commit;
    s.text = std::string(macroman);
    add(std::move(s));
}

void HeadlessHost::wheel(Point where, SInt32 delta, UInt16 axis, UInt16 modifiers) {
    Step s;
    s.kind = Step::Kind::wheel;
    s.where = where;
    s.amount = delta;
    s.axis = axis;
    s.modifiers = modifiers;
    add(std::move(s));
}

void HeadlessHost::wait(UInt32 ticks) {
    Step s;
    s.kind = Step::Kind::wait;
    // The amount is signed, so a longer wait is cut to the largest value it can hold instead of
    // turning negative.
    s.amount = SInt32(std::min<UInt32>(ticks, 0x7FFFFFFF));
    add(std::move(s));
}

void HeadlessHost::screenshot(std::string path) {
    Step s;
    s.kind = Step::Kind::screenshot;
    s.text = std::move(path);
    add(std::move(s));
}

void HeadlessHost::focus(bool front) {
    Step s;
    s.kind = Step::Kind::focus;
    s.amount = front ? 1 : 0;
    add(std::move(s));
}

void HeadlessHost::drop(std::vector<std::string> paths) {
    Step s;
    s.kind = Step::Kind::drop;
    s.paths = std::move(paths);
    add(std::move(s));
}

// Shares the step kind of drop(): deliver hands over both paths and text, and here the paths are
// left empty.
void HeadlessHost::droptext(std::string text) {
    Step s;
    s.kind = Step::Kind::drop;
    s.text = std::move(text);
    add(std::move(s));
}

void HeadlessHost::quit() {
    Step s;
    s.kind = Step::Kind::quit;
    add(std::move(s));
}

void HeadlessHost::call(std::function<void()> fn) {
    Step s;
    s.kind = Step::Kind::call;
    s.call = std::move(fn);
    add(std::move(s));
}

// Loads all or nothing. The queue is set aside and the lines are read into an empty one by the
// same methods a caller would use; a bad line puts the old queue back, so nothing of the lines
// before it remains. Relative screenshot paths are taken from base, and error may be null.
bool HeadlessHost::load(std::string_view text, const std::filesystem::path& base, std::string* error) {
    std::deque<Step> saved = std::exchange(script_, {});
    int lineno = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineno) + ": " + why;
        script_ = std::move(saved);
        return false;
    };
    std::size_t pos = 0;
    // The test includes the end of the text so that a last line without a newline is read. For
    // "quit", end is 4 and pos becomes 5, which ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineno;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        std::string_view verb = w[0];
        // Trailing modifier words; a key's name is never one ("key right" is
        // the right arrow, not the secondary button).
        UInt16 mods = 0, button = 1;
        std::size_t n = w.size();
        const std::size_t first = verb == "key" ? 2 : 1;
        // Afterwards n counts the words without the modifiers: "click 10 20 shift right" leaves 3,
        // with shift held and button 2. The type, compose and commit verbs take their text from
        // the line itself, so such words remain part of it.
        while (n > first) {
            std::string_view m = w[n - 1];
            if (m == "cmd") mods |= cmdKey;
            else if (m == "shift") mods |= shiftKey;
            else if (m == "option") mods |= optionKey;
            else if (m == "control") mods |= controlKey;
            else if (m == "right") button = 2;
            else break;
            --n;
        }
        std::vector<int> nums;
        auto numbers = [&](std::size_t from, std::size_t count) {
            nums.clear();
            if (n < from + count) return false;
            for (std::size_t i = from; i < from + count; ++i) {
                int v;
                if (!number(w[i], v)) return false;
                nums.push_back(v);
            }
            return true;
        };
        // A script gives the horizontal value first, while a Point holds the vertical one first.
        auto pt = [](int h, int v) { return Point{SInt16(v), SInt16(h)}; };
        if (verb == "move" && n == 3 && numbers(1, 2)) {
            move(pt(nums[0], nums[1]), mods);
        } else if (verb == "click" && n == 3 && numbers(1, 2)) {
            click(pt(nums[0], nums[1]), mods, button);
        } else if (verb == "down" && n == 3 && numbers(1, 2)) {
            down(pt(nums[0], nums[1]), mods, button);
        } else if (verb == "up" && n == 1) {
            up(mods);
        } else if (verb == "drag" && (n == 5 || n == 7) && numbers(1, 4)) {
            std::vector<int> p = nums;
            int steps = 8;
            if (n == 7 && (w[5] != "steps" || !number(w[6], steps))) return fail("bad drag");
            drag(pt(p[0], p[1]), pt(p[2], p[3]), steps, mods);
        } else if (verb == "key" && n == 2) {
            if (!key(w[1], mods)) return fail("unknown key " + std::string(w[1]));
        } else if (verb == "type") {
            // The text is cut from the line, not joined from words, to keep its spaces. One space
            // after the verb separates and is dropped; a second one is typed.
            std::size_t at = line.find("type") + 4;
            if (at < line.size() && line[at] == ' ') ++at;
            type(steptext(line.substr(at)));
        } else if (verb == "compose" && w.size() >= 2 && number(w[1], nums.emplace_back())) {
            // The search for the number begins behind the verb, and the text follows it: "compose
            // 2 ab" gives the text "ab" and the amount 2.
            std::size_t at = line.find(w[1], line.find("compose") + 7) + w[1].size();
            if (at < line.size() && line[at] == ' ') ++at;
            compose(steptext(line.substr(at)), nums.back());
        } else if (verb == "commit") {
            std::size_t at = line.find("commit") + 6;
            if (at < line.size() && line[at] == ' ') ++at;
            commit(steptext(line.substr(at)));
        } else if (verb == "wheel" && (n == 4 || n == 5) && numbers(1, 3)) {
            if (n == 5 && w[4] != "horizontal") return fail("bad wheel");
            wheel(pt(nums[0], nums[1]), nums[2], n == 5 ? 0 : 1, mods);
        } else if (verb == "wait" && n == 2) {
            // A wait is as long as written, up to the longest a wait can be.
            SInt64 ticks = -1;
            // Read apart from number(), which would cut it to 16 bits: a wait of 60000 stays
            // 60000.
            const auto [end, err] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), ticks);
            if (err != std::errc() || end != w[1].data() + w[1].size() || ticks < 0 || ticks > 0x7FFFFFFF)
                return fail("a wait is 0 to 2147483647 ticks: \"" + std::string(line) + "\"");
            wait(UInt32(ticks));
        } else if (verb == "screenshot" && n == 2) {
            std::filesystem::path p(w[1]);
            screenshot((p.is_relative() ? base / p : p).string());
        } else if (verb == "focus" && n == 2 && (w[1] == "on" || w[1] == "off")) {
            focus(w[1] == "on");
        } else if (verb == "droptext" && n >= 2) {
            std::size_t at = line.find("droptext") + 8;
            if (at < line.size() && line[at] == ' ') ++at;
            droptext(std::string(line.substr(at)));
        } else if (verb == "drop" && n >= 2) {
            std::vector<std::string> paths;
            for (std::size_t i = 1; i < n; ++i) paths.emplace_back(w[i]);
            drop(std::move(paths));
        } else if (verb == "quit" && n == 1) {
            quit();
        } else {
            return fail("cannot read \"" + std::string(line) + "\"");
        }
    }
    // The new steps go behind those already queued, so loading during a run adds to its end.
    for (auto& s : script_) saved.push_back(std::move(s));
    script_ = std::move(saved);
    return true;
}

// The caller brings the screen up to date first. The file is opened only after the image is
// encoded, so a failed encoding leaves an existing file untouched.
bool writescreenshot(const std::filesystem::path& path) {
    images::PixelView view(velscreen::pixels(), velscreen::width(), velscreen::height());
    std::vector<UInt8> bytes;
    if (images::writepng(view, bytes) != noErr) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// The player's own contents replace foreign ones. The forms are kept as functions, and their data
// is made only when offered() asks.
void HeadlessHost::setclipboard(std::string_view utf8, std::vector<ClipboardForm> forms) {
    clipboard_ = std::string(utf8);
    offers_ = std::move(forms);
    foreign_.clear();
}

std::vector<std::string> HeadlessHost::clipboardtypes() {
    std::vector<std::string> types;
    for (const auto& f : foreign_) types.push_back(f.first);
    return types;
}

// A type that is not there gives an empty string, the same answer as a form with no data.
std::string HeadlessHost::clipboarddata(std::string_view type) {
    for (const auto& f : foreign_)
        if (f.first == type) return f.second;
    return {};
}

// The counterpart of setclipboard: contents from elsewhere come with their data ready, and the
// player's own offers are dropped so that the two never mix.
void HeadlessHost::setforeignclipboard(std::string utf8, std::vector<std::pair<std::string, std::string>> forms) {
    clipboard_ = std::move(utf8);
    offers_.clear();
    foreign_ = std::move(forms);
}

// The data is made anew on each call; a form without a function gives an empty string.
std::string HeadlessHost::offered(std::string_view type) {
    for (const ClipboardForm& f : offers_)
        if (f.type == type) return f.make ? f.make() : std::string();
    return {};
}

} // namespace velhost
