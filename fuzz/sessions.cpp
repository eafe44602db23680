// Handlers and input steps together: a small project whose objects' handlers
// change the world under the sessions that input opens (painting, paint
// selections, part drags and resizes, text editing and text drags, the
// wheel, field objects, popups and dialogs, movies, effects, sound), run as
// `velmoraplayer --headless --quit --script STEPS PROJECT STATEMENTS` runs
// it: the player's own start-up, the open-documents request, the statements
// once the window is open, then the event loop until the steps and the quit
// at their end have played. No sanitizer report, no crash, and every run
// ends within its budget.
//
// The input is read as a structure, so that nearly every input is a
// meaningful session (see `decode`): a few handlers of the world's objects,
// each a few statements drawn from a vocabulary of changes, the statements
// run at launch, and the input steps. FUZZ_SESSIONS_SHOW=FOLDER writes each
// run's project source, steps and statements there (show.txt, show.steps,
// show.statements) in the forms velmora_makedemo and the player take, to
// replay a finding outside the fuzzer.
//
// Budget: the host counts its pumps and the abort polls. Once a run has
// used its allowance the host posts command-period at every few pumps or
// polls, as a held key repeats, and turns "allowInterrupts" back on; a run
// that goes on for four times its allowance after that is a hang, and so is
// one that lasts longer than a wall-clock limit.
//
// Each run starts the player afresh in this process: start-up, and at the
// end the quit the last step asks for, whose end of process is turned into a
// return here; the global record and the platform are then emptied for the
// next run. (A process forked for each run would cost the same start-up and
// hide the run's coverage from libFuzzer.) FUZZ_SESSIONS_VERBOSE=1 tells
// how each run went and where its time went.
//
// Tool choices: the player has no palette a person could click, so tools
// are chosen as its users' projects choose them, by statements: at launch,
// and in handlers (an "idle" handler whose guard waits for its n-th run
// chooses a tool between two steps).
//
// Outside effects: files are changed only beneath the run's private folder
// (the project is written back there as it closes), the current folder, the
// folders libFuzzer names (corpus, artifacts, fork mode's own) and the
// FUZZ_SESSIONS_SHOW folder: the process is confined with Landlock as
// fuzz_scripts is. Without Landlock the target still runs, as its
// vocabulary names no other file.
#include "appshell/eventloop.h"
#include "fuzz/confinement.h"
#include "appshell/startup.h"
#include "host/headless.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/drag.h"
#include "platform/helptags.h"
#include "platform/textservices.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/menus.h"
#include "platform/movies/media.h"
#include "platform/navigation.h"
#include "platform/process.h"
#include "platform/screenstart.h"
#include "platform/timemanager.h"
#include "platform/windows.h"
#include "script/context.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/vir.h"
#include "tests/support/cardnavigation.h"
#include "tools/makedemo/demobuilder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>


namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

constexpr std::size_t maxinput = 2048;
// Pumps and polls a run may use before it is cancelled, and how many more
// it may use after that before it counts as a hang.
constexpr long allowance = 40000;
constexpr long hangafter = 4 * allowance;
// Real time a run may take at most (a loop that neither pumps nor polls is
// caught by libFuzzer's own -timeout).
constexpr auto walllimit = std::chrono::seconds(60);

// --- reading the input ------------------------------------------------------------

class reader {
public:
    reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // The next byte; 0 once the input is used up.
    unsigned take() { return at_ < size_ ? data_[at_++] : 0; }
    bool done() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

template <std::size_t N> const char* pick(const char* const (&words)[N], unsigned byte) { return words[byte % N]; }

// The objects a statement names (graphics have no names: the bitmap, the
// polygon and the text graphic are card graphics 1, 2 and 3).
constexpr const char* objects[] = {
    "the target",
    "me",
    "card field \"F\"",
    "card field \"S\"",
    "card field \"L\"",
    "background field \"N\"",
    "card button \"Push\"",
    "card button \"Check\"",
    "card button \"Pop\"",
    "card graphic 1",
    "card graphic 2",
    "card graphic 3",
    "background button \"Go\"",
    "card part 1",
    "card part 3",
    "card field 1",
};

// The objects whose scripts hold handlers: the project, the window, the
// background, the first two cards and parts of the first card.
constexpr const char* owners[] = {"project", "window", "background", "C1", "C2",     "F",
                                  "S",       "L",      "Push",       "Pop", "Paint", "Label"};
constexpr std::size_t ownercount = std::size(owners);

constexpr const char* messages[] = {
    "openPaint",    "closePaint",    "mouseDown",       "mouseStillDown",   "mouseUp",
    "mouseWithin",  "mouseWheel",    "mouseDrop",       "dragEnter",        "idle",
    "keyDown",      "arrowKey",      "returnInField",   "openField",        "closeField",
    "openCard",     "closeCard",     "pointerDown",     "newFieldObject",   "clickFieldObject",
    "doubleClickFieldObject",        "mouseEnter",      "mouseLeave",       "enterInField",
    "tabKey",       "selectionChanged", "dragLeave",    "closeWindow",      "openWindow",
};

constexpr const char* styles[] = {"rectangle", "scrolling", "list",     "scrollingList", "transparent", "opaque",
                                  "shadow",    "checkBox",  "radioButton", "popupMenu",  "roundRect",   "bevel",
                                  "polygon",   "oval",      "text",     "bitmap"};
constexpr const char* texts[] = {
    "empty",
    "\"Hello\"",
    "\"one\" & return & \"two\" & return & \"three\" & return & \"four\" & return & \"five\" & return & \"six\"",
    "\"A,B,C\"",
    "\"a long line of words to wrap and to scroll in a narrow field of the card\"",
    "\"x\"",
    "line 1 to 3 of card field \"S\"",
    "\"Alpha;Beta;Gamma\"",
};
constexpr const char* textstyles[] = {"bold", "italic", "plain", "link", "underline", "group", "outline", "shadow"};
constexpr const char* tools[] = {"browse", "pointer",  "button",    "field",           "select",  "lasso",
                                 "pencil", "brush",    "eraser",    "line",            "spray",   "rectangle",
                                 "bucket", "oval",     "curve",     "paint text",      "polygon", "regular polygon",
                                 "round rectangle",    "magic wand", "draw rectangle", "draw text", "draw line"};
constexpr const char* goes[] = {"next card",  "previous card", "card 1", "card 2",
                                "card 3",     "first card",    "back",   "last card"};
constexpr const char* sent[] = {"mouseUp", "mouseDown", "openField", "closeField", "returnInField",
                                "openCard", "closePaint", "idle"};
constexpr const char* keys[] = {"a", "b", "x", "1", "return", "enter", "tab", "delete",
                                "left", "right", "up", "down", "home", "end", "pageup", "escape"};
constexpr const char* finds[] = {"\"Hello\"", "\"o\"", "whole \"line one\"", "chars \"wor\"", "\"2\"", "\"zz\""};

// A point of the window's content (local): 0..255 across, 0..255 down.
std::string point(unsigned a, unsigned b) { return std::to_string(a) + "," + std::to_string(b); }

// One statement of the vocabulary, over one or a few lines.
std::string statement(unsigned op, unsigned objbyte, unsigned p, unsigned q, const char* message) {
    const std::string obj = pick(objects, objbyte);
    const bool yes = p & 1;
    const char* truth = yes ? "true" : "false";
    switch (op % 40) {
    case 0: return "set the loc of " + obj + " to " + point(p, q);
    case 1: {
        // Low four bits: where it begins, in steps of 16; high four: its size.
        const unsigned left = (p & 15) * 16, top = (q & 15) * 16;
        return "set the rect of " + obj + " to " + point(left, top) + "," + point(left + 8 + (p >> 4) * 16, top + 8 + (q >> 4) * 16);
    }
    case 2: return "set the style of " + obj + " to " + pick(styles, p);
    case 3: return std::string("set the visible of ") + obj + " to " + truth;
    case 4: return "put " + std::string(pick(texts, p)) + " into " + obj;
    case 5: return "set the textStyle of char " + std::to_string(p % 12 + 1) + " to " + std::to_string(p % 12 + 1 + q % 20) +
                   " of " + obj + " to " + pick(textstyles, q);
    case 6:
        switch (p % 4) {
        case 0: return "set the picture of " + obj + " to reference \"pic.png\"";
        case 1: return "set the picture of " + obj + " to clipBoard";
        case 2: return "set the picture of " + obj + " to empty";
        default: return "set the pictureData of " + obj + " to file \"pic.png\"";
        }
    case 7: return std::string("set the hilite of ") + obj + " to " + truth;
    case 8: return std::string("set the allowObjects of ") + obj + " to " + truth;
    case 9: return "delete " + obj;
    case 10: return "cut " + obj;
    case 11: return "clone " + obj + (yes ? "" : " at " + point(q, p));
    case 12: return "select " + obj + "\r  " + (yes ? "bringFront" : "sendBack");
    case 13: return std::string("go ") + pick(goes, p);
    case 14: return yes ? "close window" : "clear window";
    case 15: return std::string("choose ") + pick(tools, p) + " tool";
    case 16:
        switch (p % 5) {
        case 0: return "select " + obj;
        case 1: return "select text of " + obj;
        case 2: return "select char " + std::to_string(q % 10 + 1) + " to " + std::to_string(q % 10 + 1 + p / 5 % 20) + " of " + obj;
        case 3: return "select line " + std::to_string(q % 6 + 1) + " of " + obj;
        default: return "select empty";
        }
    case 17: return std::string("find ") + pick(finds, p) + (yes ? " in " + obj : "");
    case 18: return yes ? "sort lines of " + obj + (q & 1 ? " descending" : "") : "sort cards by the short name of this card";
    case 19:
        switch (p % 3) {
        case 0: return "lock screen";
        case 1: return "unlock screen";
        default: return "unlock screen with visual effect dissolve very fast";
        }
    case 20: return std::string("send \"") + pick(sent, p) + "\" to " + obj;
    case 21: return "listKey " + obj + ", \"" + pick(keys, p) + "\"";
    case 22:
        return yes ? "popUp menu \"Fuzz\" at " + point(q, q / 2) + " with item " + std::to_string(p / 2 % 2 + 1)
                   : std::string("doMenu \"") + (p & 2 ? "Next" : "Close") + "\"";
    case 23:
        switch (p % 4) {
        case 0: return "answer \"Go on?\" with \"No\" or \"Yes\"";
        case 1: return "ask \"Name?\" with \"Ann\"";
        case 2: return "ask list line 1 to " + std::to_string(q % 20 + 1) + " of card field \"S\"";
        default: return "ask list the text of " + obj;
        }
    case 24:
        switch (p % 4) {
        case 0: return "play \"beep\"";
        case 1: return "play movie \"clip.mov\" at " + point(q, q);
        case 2: return "play stop";
        default: return "play movie \"clip.mov\" within 10,10,60,50 with controller";
        }
    case 25: return "wait " + std::to_string(p % 8) + " ticks";
    case 26: return std::string("pass ") + message;
    case 27: return std::string("visual effect ") + (yes ? "dissolve" : "wipe left") + " very fast\r  go " + pick(goes, q);
    case 28:
        return "set the rtfText of " + obj +
               " to \"{\\rtf1 a {\\field{\\*\\fldinst HYPERLINK \" & quote & \"http://x\" & quote & "
               "\"}{\\fldrslt link}} b {\\field{\\*\\fldinst HYPERLINK \" & quote & \"http://y\" & quote & "
               "\"}{\\fldrslt two}}}\"";
    case 29: return std::string("type \"") + (yes ? "abc" : "Q") + "\"";
    case 30: return "click at " + point(p, q);
    case 31: return "drag from " + point(p, q) + " to " + point(q, p);
    case 32: return yes ? "put \"z\" into the selection" : "delete char 1 to " + std::to_string(q % 30 + 1) + " of " + obj;
    case 33: return "set the scroll of " + obj + " to " + std::to_string(q);
    case 34: return yes ? "copy " + obj : "paste";
    case 35: return std::string("set the textSize of ") + obj + " to " + std::to_string(6 + q % 40);
    case 36: return (yes ? "hide " : "show ") + obj;
    case 37: return std::string("set the lockText of ") + obj + " to " + truth;
    case 38: return std::string("set the dontWrap of ") + obj + " to " + truth;
    default:
        switch (p % 3) {
        case 0: return "doMenu \"Select All\"";
        case 1: return std::string("set the allowDrop of ") + obj + " to " + (q & 1 ? "true" : "false");
        default: return std::string("set the allowDND to ") + (q & 1 ? "true" : "false");
        }
    }
}

struct handler {
    std::string owner;
    std::string text;
};

struct session {
    std::vector<handler> handlers;
    std::vector<std::string> statements;
    std::string steps;
};

// A handler: its owner, its message and its statements. Each statement runs
// inside a try, so that an error leaves the rest to run; a guard may hold it
// back until the handler has run a given number of times (its count is a
// global of its own).
handler readhandler(reader& in, int index) {
    handler h;
    h.owner = owners[in.take() % ownercount];
    const char* message = pick(messages, in.take());
    const unsigned head = in.take();
    const unsigned count = (head & 0x7F) % 6 + 1;
    const std::string counter = "gCount" + std::to_string(index);
    std::string body = "on " + std::string(message) + "\r  global " + counter + "\r  add 1 to " + counter + "\r";
    for (unsigned i = 0; i < count && !in.done(); ++i) {
        const unsigned guard = in.take();
        const unsigned op = in.take(), obj = in.take(), p = in.take(), q = in.take();
        std::string line = statement(op, obj, p, q, message);
        switch (guard % 4) {
        case 0: break;
        case 1: line = "if " + counter + " = 1 then\r  " + line + "\r  end if"; break;
        case 2: line = "if " + counter + " = " + std::to_string(guard / 4 + 1) + " then\r  " + line + "\r  end if"; break;
        default: line = "if " + counter + " mod 2 = 0 then\r  " + line + "\r  end if"; break;
        }
        body += (guard & 0x80) ? "  " + line + "\r" : "  try\r  " + line + "\r  catch e\r  end try\r";
    }
    if (head & 0x80) body += "  pass " + std::string(message) + "\r";
    body += "end " + std::string(message) + "\r";
    h.text = body;
    return h;
}

// The input steps. Points are the screen's, a byte b being 2b across or
// down: the window's content begins at 40,40, and the menu bar and the
// desktop around the window are in reach too.
std::string readstep(reader& in) {
    const unsigned kind = in.take();
    auto coord = [&] { return std::to_string(int(in.take()) * 2); };
    auto at = [&] {
        const std::string h = coord();
        return h + " " + coord();
    };
    std::string mods;
    switch (kind >> 5) {
    case 1: mods = " shift"; break;
    case 2: mods = " cmd"; break;
    case 3: mods = " option"; break;
    default: break;
    }
    switch (kind % 12) {
    case 0: return "click " + at() + mods;
    case 1: {
        const std::string where = at();
        return "click " + where + mods + "\nclick " + where + mods;
    }
    case 2: {
        const std::string from = at(), to = at();
        return "drag " + from + " " + to + " steps " + std::to_string(in.take() % 30 + 1) + mods;
    }
    case 3: return "move " + at();
    case 4: return "down " + at() + mods;
    case 5: return "up";
    case 6: return std::string("key ") + pick(keys, in.take()) + mods;
    case 7: return std::string("type ") + (in.take() & 1 ? "Hello" : "x");
    case 8: {
        const std::string where = at();
        return "wheel " + where + " " + std::to_string(int(in.take() % 21) - 10) + ((kind >> 5) == 4 ? " horizontal" : "");
    }
    case 9: return "wait " + std::to_string(in.take() % 64);
    case 10:
        switch (in.take() % 3) {
        case 0: return "drop pic.png";
        case 1: return "drop notes.txt";
        default: return "droptext dropped words";
        }
    default: return "focus " + std::string(kind & 0x80 ? "off" : "on");
    }
}

// The input: a byte of handler count, the handlers, a byte of statement
// count, those statements (as a handler's, without guards), and the steps
// in the rest.
session decode(const std::uint8_t* data, std::size_t size) {
    reader in(data, size);
    session s;
    const unsigned handlers = in.take() % 9;
    for (unsigned i = 0; i < handlers; ++i) s.handlers.push_back(readhandler(in, int(i) + 1));
    const unsigned statements = in.take() % 5;
    for (unsigned i = 0; i < statements; ++i) {
        const unsigned op = in.take(), obj = in.take(), p = in.take(), q = in.take();
        s.statements.push_back(statement(op, obj, p, q, "mouseUp"));
    }
    while (!in.done()) s.steps += readstep(in) + "\n";
    return s;
}

// The world: one window of three cards over a background, a menu, the
// scripts the input gave. The window's content is 256 pixels square at 40,40.
std::string worldsource(const session& s) {
    auto script = [&](std::string_view owner) {
        std::string text = "script\n";
        for (const handler& h : s.handlers)
            if (h.owner == owner) {
                std::string body = h.text;
                std::replace(body.begin(), body.end(), '\r', '\n');
                text += body;
            }
        return text + "end script\n";
    };
    std::string w;
    w += "project\n" + script("project") + "\n";
    w += "window \"W\" rect 40 40 296 296\n" + script("window");
    // The background's own handler gives the project a menu of two items in
    // the menu bar (no input handler answers "openBackground").
    std::string background = script("background");
    background.insert(std::string_view("script\n").size(),
                      "on openBackground\n  new menu \"Fuzz\"\n  insert menu \"Fuzz\"\n"
                      "  insert item after menu \"Fuzz\"\n  insert item after menu \"Fuzz\"\n"
                      "  set the name of item 1 of menu \"Fuzz\" to \"Next\"\n"
                      "  set the name of item 2 of menu \"Fuzz\" to \"Close\"\nend openBackground\n");
    w += "background \"B\"\n" + background;
    w += "field 300 \"N\" rect 226 4 252 120 font 21 size 12 text \"Notes of the background\"\n";
    w += "button 200 \"Go\" rect 226 200 252 252 showname font 21 size 12\n";
    w += "script\non mouseUp\n  go next card\nend mouseUp\nend script\n";
    w += "card \"C1\" background \"B\"\n" + script("C1");
    w += "button 201 \"Push\" rect 4 4 24 80 control font 21 size 12\n" + script("Push");
    w += "button 204 \"Check\" rect 4 90 24 170 control font 21 size 12\n";
    w += "button 206 \"Pop\" rect 4 176 24 252 control font 21 size 12 text \"One;Two;Three\"\n" + script("Pop");
    w += "field 300 \"F\" rect 30 10 120 170 font 21 size 12 text \"Hello world line one and more words\"\n" + script("F");
    w += "graphic 105 rect 30 180 90 252\n" + script("Paint");
    w += "button 202 \"Star\" rect 96 180 124 252 points 180 124 216 96 252 124 180 124\n";
    w += "field 301 \"S\" rect 130 10 200 90 font 21 size 12\ntext\n";
    for (int i = 1; i <= 20; ++i) w += std::to_string(i) + "\n";
    w += "end text\n" + script("S");
    w += "field 302 \"L\" rect 130 100 200 160 font 21 size 12\ntext\nApple\nBanana\nCherry\nDate\nElder\nFig\nGrape\nend text\n" +
         script("L");
    w += "graphic 104 rect 130 170 200 250 fill 37 points 170 200 250 200 210 130 170 200\n";
    w += "graphic 106 rect 204 10 222 150 noframe nofill font 21 size 14 text \"Label text\"\n" + script("Label");
    w += "card \"C2\" background \"B\"\n" + script("C2");
    w += "field 301 \"G\" rect 30 10 200 200 font 21 size 12 text \"Second card text\"\n";
    w += "card \"C3\" background \"B\"\n";
    w += "graphic 105 rect 20 20 120 120\n";
    return w;
}

// --- the host ------------------------------------------------------------------------

// The headless host with a budget: past its allowance it holds down
// command-period (see the head of this file).
class budgethost final : public velhost::HeadlessHost {
public:
    void start() {
        used_ = 0;
        began_ = steady::now();
        nextkey_ = 0;
    }
    bool pump(UInt32 timeoutticks) override {
        spend();
        return HeadlessHost::pump(timeoutticks);
    }
    void pollcancel() override {
        spend();
        HeadlessHost::pollcancel();
    }
    // A quit that has begun leaves the clock as it is: the headless host
    // would follow real time from then on, and a run would sleep through
    // the waits of the quit's handlers.
    void quitting() override {}
    long used() const { return used_; }
    steady::time_point began() const { return began_; }

private:
    void spend() {
        ++used_;
        if (used_ > allowance + hangafter || steady::now() - began_ > walllimit) {
            std::fprintf(stderr, "fuzz_sessions: the run did not end: %ld pumps and polls\n", used_);
            std::abort();
        }
        if (used_ < allowance || used_ < nextkey_) return;
        nextkey_ = used_ + 16;
        mainglobals.allowinterrupts = 1;
        EventRecord e{};
        e.what = keyDown;
        e.message = '.';
        e.when = TickCount();
        e.modifiers = cmdKey;
        velevents::postrecord(e);
    }
    long used_ = 0;
    long nextkey_ = 0;
    steady::time_point began_{};
};

// The end of the process the quit asks for, turned into a return to the
// harness.
struct ended {
    int status;
};

// --- the world -----------------------------------------------------------------------

std::vector<fs::path> fuzzerfolders;
fs::path runfolder;  // the private folder: the project, the picture, the movie, the text file
bool ready = false;

// The files the steps drop and the statements name.
void makefiles() {
    std::vector<UInt32> pixels(40 * 30, 0xFFFF2020);
    std::vector<UInt8> png;
    if (images::writepng(images::PixelView(pixels.data(), 40, 30), png) != noErr) std::abort();
    std::ofstream(runfolder / "pic.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    std::ofstream(runfolder / "notes.txt") << "Dropped notes\nsecond line\n";
    auto movie = velmovies::writer::create((runfolder / "clip.mov").string(), 16, 12);
    if (!movie) std::abort();
    for (UInt32 colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
        std::vector<std::uint32_t> frame(16 * 12, colour);
        if (!movie->addframe(frame.data(), 20)) std::abort();
    }
    if (!movie->finish()) std::abort();
}

void makeworld() {
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in >= 0) {
        ::dup2(in, 0);
        ::close(in);
    }
    std::string base = (fs::temp_directory_path() / "velmora-sessions-XXXXXX").string();
    if (!mkdtemp(base.data())) std::abort();
    runfolder = base;
    // The player's own folders (settings, preferences) go there too.
    ::setenv("HOME", base.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (runfolder / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (runfolder / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (runfolder / "cache").c_str(), 1);
    ::setenv("VELMORA_HOST", "headless", 1);
    makefiles();
    std::vector<fs::path> writable = fuzzerfolders;
    writable.push_back("/dev/null");
    writable.push_back(runfolder);
    if (const char* shown = std::getenv("FUZZ_SESSIONS_SHOW")) writable.push_back(shown);
    std::error_code ec;
    fs::current_path(fuzzerfolders.front(), ec);
    if (!fuzzconfinement::confine(writable)) std::fprintf(stderr, "fuzz_sessions: no Landlock; files are not confined\n");
    // A small screen: the window, the menu bar and a margin of desktop
    // around them (every buffer of the screen's size is made afresh each run).
    if (!velscreen::open(400, 360)) std::abort();
    setprocessend([](int status) { throw ended{status}; });
    std::atexit([] {
        std::error_code e;
        fs::remove_all(runfolder, e);
    });
    ready = true;
}

// Empties the platform's windows, controls, dialogs, drags, menus,
// handlers, timers, events, input and text documents for the next run, with
// the application in front.
void resetplatform() {
    veldialogs::reset();
    velcontrols::reset();
    veldrag::reset();
    velhelp::reset();
    veltextservices::reset();
    velwindows::reset();
    velmenus::reset();
    velhandlers::reset();
    veltimers::reset();
    velevents::reset();
    velinput::reset();
    velprocess::setfront(true);
    velwindows::setfront(true);
}

// Writes what a run plays where FUZZ_SESSIONS_SHOW names a folder.
void show(const std::string& source, const session& s) {
    const char* folder = std::getenv("FUZZ_SESSIONS_SHOW");
    if (!folder) return;
    const fs::path to(folder);
    std::ofstream(to / "show.txt") << source;
    std::ofstream(to / "show.steps") << s.steps;
    std::ofstream lines(to / "show.statements");
    for (const std::string& st : s.statements) lines << st << "\n";
    std::error_code ec;
    for (const char* file : {"pic.png", "notes.txt", "clip.mov"})
        fs::copy_file(runfolder / file, to / file, fs::copy_options::overwrite_existing, ec);
}

// Writes the project of a world source. Inputs that differ in their steps
// alone share their world, so the files made last are kept by source.
void makeproject(const std::string& source, const fs::path& project) {
    static std::map<std::string, std::string> made;
    std::error_code ec;
    fs::remove(project, ec);
    if (const auto it = made.find(source); it != made.end()) {
        std::ofstream(project, std::ios::binary).write(it->second.data(), std::streamsize(it->second.size()));
        return;
    }
    initmainglobaldefaults();
    demo::source parsed;
    std::string error;
    if (!demo::parse(source, &parsed, &error) || !demo::build(parsed, project, &error)) {
        std::fprintf(stderr, "fuzz_sessions: the world was not made: %s\n", error.c_str());
        std::abort();
    }
    if (made.size() >= 256) made.clear();
    std::ifstream in(project, std::ios::binary);
    made[source] = std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the player as its program does, from start-up to the end of the
// quit the last step asks for.
void play(budgethost& host, const fs::path& project, std::vector<std::string>& statements) {
    std::vector<char*> argv;
    static char program[] = "velmoraplayer";
    argv.push_back(program);
    for (std::string& s : statements) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (!startplayer(int(argv.size() - 1), argv.data())) return;
    velinput::launched({project.string()});
    const auto started = steady::now();
    waitforfirstwindow();
    if (std::getenv("FUZZ_SESSIONS_VERBOSE"))
        std::fprintf(stderr, "run: %d windows open, start-up %d ms\n", int(mainglobals.windcount),
                     int(std::chrono::duration_cast<std::chrono::milliseconds>(started - host.began()).count()));
    try {
        (void)runlaunchargs();  // a failed statement is a headless run's failure status, no more
    } catch (const std::bad_alloc&) {
    }
    // A project may keep the player open past the quit (it refused it), as
    // a headless player stays open: the run ends once the steps are spent
    // and the allowance is used.
    looppass pass;
    while (!(host.inputended() && host.used() > allowance)) {
        try {
            eventpass(pass);
        } catch (const std::bad_alloc&) {
        }
    }
    cardnavigation::closewindows();
    while (mainglobals.projlist) (void)closevir(mainglobals.projlist);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::error_code ec;
    bool parent = false;
    fuzzerfolders.push_back(fs::current_path(ec));
    for (int i = 1; i < *argc; ++i) {
        std::string_view a = (*argv)[i];
        // The files libFuzzer names in flags (the artifact prefix, and in
        // fork mode the merge control file, the features and the corpus of
        // each job) lie in folders it writes to.
        if (const auto eq = a.find('='); a.starts_with("-") && eq != std::string_view::npos && eq + 1 < a.size() &&
                                         (a[eq + 1] == '/' || a[eq + 1] == '.'))
            fuzzerfolders.push_back(fs::absolute(fs::path(a.substr(eq + 1)), ec).parent_path());
        else if (!a.starts_with("-") && fs::is_directory(a, ec))
            fuzzerfolders.push_back(fs::absolute(a, ec));
        if (a.starts_with("-jobs=") || a.starts_with("-workers=") || a.starts_with("-fork=")) parent = true;
    }
    if (!parent) makeworld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > maxinput || !ready) return 0;
    const session s = decode(data, size);
    const std::string source = worldsource(s);
    show(source, s);

    const auto t0 = steady::now();
    const fs::path project = runfolder / "World.vl45";
    makeproject(source, project);
    fs::current_path(runfolder);

    const auto t1 = steady::now();
    auto host = std::make_unique<budgethost>();
    std::string why;
    if (!host->load(s.steps + "quit\n", runfolder, &why)) {
        std::fprintf(stderr, "fuzz_sessions: steps refused: %s\n%s", why.c_str(), s.steps.c_str());
        std::abort();
    }
    host->setbusy(handlersbusy);
    velhost::install(host.get());
    velnav::setbackend(velnav::Backend::chooser);
    host->start();
    std::vector<std::string> statements = s.statements;
    try {
        play(*host, project, statements);
    } catch (const ended&) {
    }
    const auto t2 = steady::now();
    static const bool verbose = std::getenv("FUZZ_SESSIONS_VERBOSE") != nullptr;
    if (verbose)
        std::fprintf(stderr, "run: %zu bytes, %ld pumps and polls, %zu steps left\n", size, host->used(), host->stepsleft());
    releaseglobals();
    resetplatform();
    velhost::install(nullptr);
    host.reset();
    velclock::setmode(velclock::Mode::real);
    fs::current_path(fuzzerfolders.front());
    const auto t3 = steady::now();
    auto ms = [](steady::duration d) { return int(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); };
    if (verbose) std::fprintf(stderr, "run: build %d ms, play %d ms, release %d ms\n", ms(t1 - t0), ms(t2 - t1), ms(t3 - t2));
    return 0;
}
