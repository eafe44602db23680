// Input from the host: scripts of the headless host, handler-style events
// before classic ones, contextual clicks, the wheel, keys, drops; the host's
// command-line options.
#include "tests/desktop/desktoptest.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include "appshell/startup.h"

#include "host/host.h"
#include "platform/clock.h"
#include "platform/drag.h"
#include "platform/eventhandlers.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/wakeups.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using desktoptest::Desktop;
using desktoptest::pt;
using desktoptest::rect;

class Input : public Desktop {
protected:
    std::vector<EventRecord> events() {
        std::vector<EventRecord> out;
        runscript([&](const EventRecord& e) { out.push_back(e); });
        return out;
    }
};

TEST_F(Input, ScriptsReadFromText) {
    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad bad[] = {
        {"move 1", "line 1: cannot read \"move 1\""},
        {"# comment\n\nclick 1 2 hyper", "line 3: cannot read \"click 1 2 hyper\""},
        {"key nosuchkey", "line 1: unknown key nosuchkey"},
        {"drag 1 2 3 4 steps x", "line 1: bad drag"},
        {"wait -3", "line 1: a wait is 0 to 2147483647 ticks: \"wait -3\""},
        {"wait 2147483648", "line 1: a wait is 0 to 2147483647 ticks: \"wait 2147483648\""},
        {"wheel 1 2 3 sideways", "line 1: bad wheel"},
    };
    for (const Bad& b : bad) {
        std::string error;
        EXPECT_FALSE(host->load(b.text, ".", &error)) << b.text;
        EXPECT_EQ(error, b.error);
        EXPECT_TRUE(host->finished());  // nothing of a bad script is kept
    }
    std::string error;
    ASSERT_TRUE(host->load("move 10 20\r\nclick 5 5 cmd shift\ndrag 0 0 10 10 steps 4 option\nkey return\n"
                           "type ab\nwheel 3 4 -2 horizontal\nwait 30\nfocus off\ndrop /a /b\nquit\n",
                           ".", &error))
        << error;
    // move 1, click 2, drag 1+4+1, key 2, type 4, wheel 1, wait 1, focus 1, drop 1, quit 1
    EXPECT_EQ(host->stepsleft(), 20u);
}

TEST_F(Input, StepsMoveTheClock) {
    host->click(pt(10, 30));
    host->wait(30);
    UInt32 start = TickCount();
    velevents::pump(0);
    velevents::pump(0);
    EXPECT_EQ(TickCount() - start, 2u);
    // A pump that may wait lets the wait pass at once.
    velevents::pump(60);
    EXPECT_EQ(TickCount() - start, 32u);
    EXPECT_TRUE(host->finished());
}

// A wait of N ticks passes a tick at a time to pumps that do not wait: the
// event loop runs N times meanwhile.
TEST_F(Input, AWaitLetsTheLoopRun) {
    host->wait(30);
    host->key("a");
    const UInt32 start = TickCount();
    int pumps = 0;
    while (host->stepsleft() > 2) {
        velevents::pump(0);
        ++pumps;
    }
    EXPECT_EQ(pumps, 30);
    EXPECT_EQ(TickCount() - start, 30u);
}

// The cancel test takes in a command-period that is next, and nothing else.
TEST_F(Input, TheCancelTestTakesNoOtherInput) {
    host->click(pt(10, 30));
    host->key(".", cmdKey);
    const std::size_t steps = host->stepsleft();
    EXPECT_FALSE(CheckEventQueueForUserCancel());
    EXPECT_EQ(host->stepsleft(), steps);
}

// While the player is busy (its handlers run), steps wait and time passes.
TEST_F(Input, StepsWaitWhileThePlayerIsBusy) {
    bool busy = true;
    host->setbusy([&] { return busy; });
    host->key("a");
    const UInt32 start = TickCount();
    for (int i = 0; i < 5; ++i) velevents::pump(0);
    EXPECT_EQ(host->stepsleft(), 2u);
    EXPECT_EQ(TickCount() - start, 5u);
    busy = false;
    std::string keys;
    for (const EventRecord& e : events())
        if (e.what == keyDown) keys += char(e.message & 0xFF);
    EXPECT_EQ(keys, "a");
    host->setbusy(nullptr);
}

TEST_F(Input, TypedTextArrivesAsKeysWithTheirModifiers) {
    host->type("Hi!");
    host->key("q", cmdKey);
    // A key named with shift held gives its shifted character, as a keyboard does.
    std::string error;
    ASSERT_TRUE(host->load("key q cmd shift\nkey 1 shift\n", ".", &error)) << error;
    std::vector<std::pair<char, UInt16>> keys;
    for (const EventRecord& e : events())
        if (e.what == keyDown) keys.emplace_back(char(e.message & 0xFF), e.modifiers & (cmdKey | shiftKey));
    EXPECT_EQ(keys, (std::vector<std::pair<char, UInt16>>{{'H', shiftKey},
                                                          {'i', 0},
                                                          {'!', shiftKey},
                                                          {'q', cmdKey},
                                                          {'Q', cmdKey | shiftKey},
                                                          {'!', shiftKey}}));
    EXPECT_EQ(GetCurrentKeyModifiers() & (cmdKey | shiftKey), 0);  // let go at the end
}

// An arrow key's name is the key: "right" as a key name is not the
// secondary button's word, which still follows a click.
TEST_F(Input, ArrowKeyNamesWinOverButtonWords) {
    std::string error;
    ASSERT_TRUE(host->load("key right\nkey left cmd\nkey up\nkey down shift\nclick 50 60 right\n", ".", &error))
        << error;
    std::vector<std::pair<UInt8, UInt16>> keys;
    bool contextual = false;
    for (const EventRecord& e : events()) {
        if (e.what == keyDown) keys.emplace_back(UInt8(e.message & 0xFF), e.modifiers & (cmdKey | shiftKey));
        if (e.what == mouseDown) contextual = IsShowContextualMenuClick(&e);
    }
    EXPECT_EQ(keys, (std::vector<std::pair<UInt8, UInt16>>{{kRightArrowCharCode, 0},
                                                           {kLeftArrowCharCode, cmdKey},
                                                           {kUpArrowCharCode, 0},
                                                           {kDownArrowCharCode, shiftKey}}));
    EXPECT_TRUE(contextual);
}

// A player left open sleeps once its steps have run out: a pump that may
// wait is ended early by a wake (here one that came before it), and the
// clock moves by the time that passed; without that, or while steps are
// left, a wait passes at once on the clock.
TEST_F(Input, ALeftOpenPlayerSleepsUntilWoken) {
    const UInt32 start = TickCount();
    velevents::pump(600);
    EXPECT_EQ(TickCount() - start, 600u);  // tests never sleep
    host->setsleepwhenended(true);
    host->wait(5);
    velevents::pump(600);  // a step is left: the wait passes on the clock
    EXPECT_EQ(TickCount() - start, 605u);
    host->wake();
    velevents::pump(600);  // woken before it began: it does not sleep at all
    EXPECT_EQ(TickCount() - start, 605u);
    host->setsleepwhenended(false);
}

// A descriptor watched once (the bus's) that becomes ready after the loop
// has looked at it but before its wait begins is not told again: the wait
// still ends at once, so that the loop looks.
TEST_F(Input, AWakeBeforeTheWaitEndsIt) {
    EventRecord e{};
    (void)WaitNextEvent(everyEvent, &e, 0, RgnHandle());
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    velwakeups::watchonce(fds[0], POLLIN, [] {});
    const unsigned before = velwakeups::wakes();
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    for (int i = 0; i < 10000 && velwakeups::wakes() == before; ++i) ::usleep(1000);
    ASSERT_NE(velwakeups::wakes(), before);
    host->setsleepwhenended(true);
    const UInt32 start = TickCount();
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 600, RgnHandle()));
    EXPECT_LT(TickCount() - start, 60u);
    host->setsleepwhenended(false);
    velwakeups::unwatch(fds[0]);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(Input, TheCancelTestTakesInInputFirst) {
    host->key(".", cmdKey);
    EXPECT_TRUE(CheckEventQueueForUserCancel());
    EXPECT_FALSE(CheckEventQueueForUserCancel());
}

TEST_F(Input, HandlersSeeInputBeforeTheQueue) {
    WindowRef w = desktoptest::window(kDocumentWindowClass, 0, rect(100, 100, 200, 200));
    static std::vector<UInt32> clicks;
    static bool takeclicks;
    clicks.clear();
    takeclicks = true;
    auto onclick = [](EventHandlerCallRef, EventRef e, void*) -> OSStatus {
        UInt32 count = 0;
        EXPECT_EQ(GetEventParameter(e, kEventParamClickCount, typeUInt32, nullptr, 4, nullptr, &count), noErr);
        clicks.push_back(count);
        return takeclicks ? noErr : eventNotHandledErr;
    };
    EventTypeSpec down{kEventClassMouse, kEventMouseDown};
    InstallWindowEventHandler(w, onclick, 1, &down, nullptr, nullptr);
    host->click(pt(150, 150));
    host->click(pt(151, 150));  // soon and near: a double click
    host->click(pt(10, 300));   // the desktop: not this window's
    std::vector<EventRecord> seen = events();
    EXPECT_EQ(clicks, (std::vector<UInt32>{1, 2}));
    int downs = 0;
    for (const EventRecord& e : seen) downs += e.what == mouseDown;
    EXPECT_EQ(downs, 1);  // only the desktop click reached the queue
    // A contextual click reaches the queue with the control key.
    takeclicks = false;
    host->click(pt(150, 150), 0, 2);
    bool contextual = false;
    for (const EventRecord& e : events())
        if (e.what == mouseDown) contextual = IsShowContextualMenuClick(&e);
    EXPECT_TRUE(contextual);
}

TEST_F(Input, WheelAndRawKeysAsHandlerEvents) {
    WindowRef w = desktoptest::window(kDocumentWindowClass, 0, rect(100, 100, 200, 200));
    static SInt32 delta;
    static UInt16 axis;
    static WindowRef under;
    static std::vector<UInt32> codes;
    codes.clear();
    auto onwheel = [](EventHandlerCallRef, EventRef e, void*) -> OSStatus {
        EXPECT_EQ(GetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, nullptr, 4, nullptr, &delta), noErr);
        EXPECT_EQ(GetEventParameter(e, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, 2, nullptr, &axis), noErr);
        EXPECT_EQ(GetEventParameter(e, kEventParamWindowRef, typeWindowRef, nullptr, 4, nullptr, &under), noErr);
        return noErr;
    };
    auto onkey = [](EventHandlerCallRef, EventRef e, void*) -> OSStatus {
        UInt32 code = 0;
        EXPECT_EQ(GetEventParameter(e, kEventParamKeyCode, typeUInt32, nullptr, 4, nullptr, &code), noErr);
        codes.push_back(code);
        return code == kVKF17 ? noErr : eventNotHandledErr;  // as the high function key handler does
    };
    EventTypeSpec wheel{kEventClassMouse, kEventMouseWheelMoved}, key{kEventClassKeyboard, kEventRawKeyDown};
    InstallApplicationEventHandler(onwheel, 1, &wheel, nullptr, nullptr);
    InstallApplicationEventHandler(onkey, 1, &key, nullptr, nullptr);
    host->wheel(pt(150, 150), -3);
    host->key("f17");
    host->key("a");
    std::vector<UInt32> messages;
    for (const EventRecord& e : events())
        if (e.what == keyDown) messages.push_back(UInt32(e.message));
    EXPECT_EQ(delta, -3);
    EXPECT_EQ(axis, kEventMouseWheelAxisY);
    EXPECT_EQ(under, w);
    EXPECT_EQ(codes, (std::vector<UInt32>{kVKF17, 0x00}));
    EXPECT_EQ(messages, (std::vector<UInt32>{'a'}));
}

TEST_F(Input, QuitBecomesAHighLevelEventAndDropsOpenNothing) {
    host->drop({"/tmp/one.vl45", "/tmp/two.vl45"});
    host->quit();
    std::vector<UInt32> ids;
    for (const EventRecord& e : events())
        if (e.what == kHighLevelEvent) ids.push_back(UInt32(UInt16(e.where.v)) << 16 | UInt16(e.where.h));
    EXPECT_EQ(ids, (std::vector<UInt32>{velinput::kAEQuitApplication}));
    EXPECT_TRUE(velinput::takeopenfiles().empty());
}

// Files and text dropped by other programs arrive as drags from another
// program over the window under the pointer: the tracking messages, then
// the receive handler, which sees an 'hfs ' item per file that exists (a
// file whose type comes from its name has creator 0, written "0") and one
// item of text.
namespace hostdrops {
std::vector<std::string> seen;
std::string fourcc(UInt32 c) { return c ? std::string{char(c >> 24), char(c >> 16), char(c >> 8), char(c)} : "0"; }
OSErr track(DragTrackingMessage message, WindowRef, void*, DragRef) {
    seen.push_back("track " + std::to_string(message));
    return noErr;
}
OSErr receive(WindowRef, void*, DragRef drag) {
    DragAttributes attributes = 99;
    GetDragAttributes(drag, &attributes);
    UInt16 items = 0;
    CountDragItems(drag, &items);
    std::string line = "drop attributes " + std::to_string(attributes);
    for (UInt16 i = 1; i <= items; ++i) {
        DragItemRef item;
        GetDragItemReferenceNumber(drag, i, &item);
        line += " |";
        HFSFlavor file{};
        Size size = sizeof file;
        if (GetFlavorData(drag, item, flavorTypeHFS, &file, &size, 0) == noErr)
            line += " " + fourcc(file.fileType) + "/" + fourcc(file.fileCreator) + " " +
                    std::string(reinterpret_cast<const char*>(file.name + 1), file.name[0]);
        char text[32] = {};
        size = sizeof text;
        if (GetFlavorData(drag, item, FOUR_CHAR_CODE("TEXT"), text, &size, 0) == noErr)
            line += " TEXT " + std::string(text, std::size_t(size));
        size = 0;
        if (GetFlavorDataSize(drag, item, FOUR_CHAR_CODE("utxt"), &size) == noErr)
            line += " utxt " + std::to_string(size);
    }
    seen.push_back(line);
    return noErr;
}
} // namespace hostdrops

TEST_F(Input, DropsArriveAsDragsFromAnotherProgram) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "pictures");
    { std::ofstream(dir / "notes.txt") << "x"; }
    { std::ofstream(dir / "raw") << "x"; }
    { std::ofstream(dir / std::string(64, 'n')) << "x"; }
    WindowRef w = desktoptest::window(kDocumentWindowClass, 0, rect(100, 100, 200, 200));
    hostdrops::seen.clear();
    ASSERT_EQ(InstallTrackingHandler(hostdrops::track, w, nullptr), noErr);
    ASSERT_EQ(InstallReceiveHandler(hostdrops::receive, w, nullptr), noErr);
    host->move(pt(150, 150));
    // The missing file and the name too long for a file record are left out.
    host->drop({(dir / "notes.txt").string(), (dir / "pictures").string(), (dir / "raw").string(),
                (dir / "missing").string(), (dir / std::string(64, 'n')).string()});
    host->droptext("a\r\nb\xC3\xA9");
    host->move(pt(20, 20));
    host->drop({(dir / "notes.txt").string()});  // over no window: nothing
    host->quit();
    events();
    veldrag::runhostdrops();
    EXPECT_EQ(hostdrops::seen,
              (std::vector<std::string>{"track 1", "track 2", "track 3",
                                        "drop attributes 0 | TEXT/0 notes.txt | fold/MACS pictures | ?\?\?\?/0 raw",
                                        "track 4", "track 5", "track 1", "track 2", "track 3",
                                        "drop attributes 0 | TEXT a\rb\x8E utxt 10", "track 4", "track 5"}));
    EXPECT_TRUE(velinput::takeopenfiles().empty());
    RemoveTrackingHandler(hostdrops::track, w);
    RemoveReceiveHandler(hostdrops::receive, w);
}

TEST_F(Input, ScreenshotsAndTheClipboard) {
    testsupport::TempDir dir;
    host->screenshot((dir / "shot.png").string());
    events();
    images::PixelBuffer image;
    ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), image), noErr);
    EXPECT_EQ(image.width, velscreen::width());
    EXPECT_EQ(image.height, velscreen::height());
    host->setclipboardtext("caf\xC3\xA9");
    EXPECT_EQ(host->clipboardtext(), "caf\xC3\xA9");
    {
        velhost::HeadlessHost last;
        last.setfinalscreenshot((dir / "last.png").string());
    }
    EXPECT_FALSE(testsupport::readfile(dir / "last.png").empty());
}

TEST_F(Input, TheFrontProcessFollowsTheFocus) {
    ProcessSerialNumber self, front, other{0, kSystemProcess};
    ASSERT_EQ(GetCurrentProcess(&self), noErr);
    Boolean same = false;
    GetFrontProcess(&front);
    SameProcess(&self, &front, &same);
    EXPECT_TRUE(same);
    host->focus(false);
    runscript([](const EventRecord&) {});
    GetFrontProcess(&front);
    SameProcess(&self, &front, &same);
    EXPECT_FALSE(same);
    ProcessSerialNumber current{0, kCurrentProcess};
    EXPECT_EQ(SetFrontProcess(&current), noErr);  // the host gives the focus back
    GetFrontProcess(&front);
    SameProcess(&self, &front, &same);
    EXPECT_TRUE(same);
    EXPECT_EQ(SetFrontProcess(&other), procNotFound);
    Str255 name;
    ASSERT_EQ(GetProcessName(&self, name), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Velmora Player");
}

TEST(HostOptions, TakenOutOfTheCommandLine) {
    std::vector<std::string> args = {"player", "--headless", "a.vl45", "--screen", "800x600", "--scale", "2",
                                     "--screenshot", "out.png", "put 1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(args.size());
    velhost::Options o;
    std::string error;
    ASSERT_TRUE(velhost::parseoptions(argc, argv.data(), o, &error)) << error;
    EXPECT_EQ(argc, 3);
    EXPECT_EQ(std::string(argv[1]), "a.vl45");
    EXPECT_EQ(std::string(argv[2]), "put 1");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.screenshot, "out.png");
    for (const char* bad : {"--screen 10x10", "--screen big", "--scale 9", "--screenshot"}) {
        std::vector<std::string> b = {"player"};
        std::string s = bad;
        std::size_t space = s.find(' ');
        b.push_back(s.substr(0, space));
        if (space != std::string::npos) b.push_back(s.substr(space + 1));
        std::vector<char*> bv;
        for (auto& a : b) bv.push_back(a.data());
        bv.push_back(nullptr);
        int bc = int(b.size());
        EXPECT_FALSE(velhost::parseoptions(bc, bv.data(), o, &error)) << bad;
    }
}

// The player run headless: a step holds the modifier keys it names while
// it plays, a move of the held button and a turn of the wheel as much as a
// press, and a step without them lets them go.
TEST(InputInThePlayer, StepsHoldTheModifiersTheyName) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::project p = projectbuilder::onecard({});
    p.windows[0].script =
        "on mouseStillDown\r  global seen\r  put the optionKey && the commandKey into seen\rend mouseStillDown\r"
        "on mouseUp\r  global seen\r  put \"still\" && seen\rend mouseUp\r"
        "on mouseWheel\r  put \"wheel\" && the optionKey && the commandKey\rend mouseWheel\r";
    ASSERT_EQ(projectbuilder::write(dir / "Keys.orig", p), noErr);
    releaseglobals();
    const struct {
        const char* steps;
        const char* output;
    } cases[] = {
        {"down 300 250 option\nmove 310 250 option\nwait 5\nup option\n", "still down up\n"},
        {"down 300 250 option\nmove 310 250 option cmd\nwait 5\nup\n", "still down down\n"},
        {"down 300 250 option\nmove 310 250\nwait 5\nup\n", "still up up\n"},
        {"wheel 300 250 -3 option cmd\n", "wheel down down\n"},
        {"wheel 300 250 -3 horizontal cmd\n", "wheel up down\n"},
        {"wheel 300 250 -3\n", "wheel up up\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        std::filesystem::copy_file(dir / "Keys.orig", dir / "Keys.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(dir / "steps.txt") << "wait 5\n" << c.steps << "wait 5\n";
        EXPECT_EQ(testsupport::runheadless(dir.path(), {"--messages", "--script", "steps.txt", "Keys.vl45",
                                                        "set the rect of window 1 to 100,100,500,400"}),
                  std::string(c.output) + "exit 0\n");
    }
}

} // namespace
