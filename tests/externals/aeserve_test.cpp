// Events received over a private bus the test starts: another program asks
// the player to evaluate, to run statements and to take an event of its own
// class; scripts see "appleEvent" with its class, id and sender, and errors
// come back in the reply. Documents arrive from the bus (also from dbus-send
// in a shell) and from the desktop; the installed coercions.
#include "commands/mediacommands.h"
#include "externals/aeserve.h"
#include "externals/appleevents.h"
#include "externals/externalservices.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/printing.h"
#include "platform/aebus.h"
#include "tests/card/cardworld.h"
#include "tests/support/privatebus.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

using cardtest::CardWorld;

UInt32 code(const char* s) {
    return UInt32(UInt8(s[0])) << 24 | UInt32(UInt8(s[1])) << 16 | UInt32(UInt8(s[2])) << 8 | UInt8(s[3]);
}

class EventsReceived : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        addhandler("One", "on hello who\r  global said\r  put who into said\rend hello\r"
                          "on appleEvent c, i, s\r  global seen\r  put c & \"/\" & i & \"/\" & s into seen\r"
                          "  if c is \"test\" then\r    request appleEvent data\r    reply \"got \" & it\r"
                          "    request appleEvent id\r    reply it with keyword \"whom\"\r    exit appleEvent\r  end if\r"
                          "  pass appleEvent\rend appleEvent\r"
                          "on selfask\r  global asked\r  request \"6*7\" from program \"velmora player\"\r"
                          "  put it into asked\rend selfask\r");
        ASSERT_EQ(opentour(), 0);
    }

    struct answer {
        OSErr sent;
        std::string value;
        SInt16 errn = 0;
    };
    // Sends the event from another program on the bus while the player serves it.
    answer ask(velaebus::connection& player, velaebus::connection& other, const char* klass, const char* id,
               const std::string& text) {
        AppleEvent e{};
        EXPECT_EQ(AECreateAppleEvent(code(klass), code(id), nullptr, 0, 0, &e), noErr);
        EXPECT_EQ(AEPutParamPtr(&e, keyDirectObject, typeChar, text.data(), Size(text.size())), noErr);
        const std::vector<UInt8> flat = AEFlatten(e);
        AEDisposeDesc(&e);
        std::vector<UInt8> reply;
        std::atomic<bool> done{false};
        OSErr sent = 0;
        std::thread asking([&] {
            sent = other.send(player.name(), flat, 5000, &reply);
            done = true;
        });
        while (!done) player.pump(10);
        asking.join();
        answer a{sent, "<none>"};
        AppleEvent r{};
        if (AEUnflatten(reply.data(), reply.size(), &r) == noErr) {
            AEDesc v{};
            if (AEGetParamDesc(&r, keyDirectObject, typeChar, &v) == noErr) {
                a.value.assign(reinterpret_cast<const char*>(derefread(v.dataHandle)), std::size_t(GetHandleSize(v.dataHandle)));
                AEDisposeDesc(&v);
            }
            (void)AEGetParamPtr(&r, keyErrorNumber, typeSInt16, nullptr, &a.errn, 2, nullptr);
            AEDisposeDesc(&r);
        }
        return a;
    }
};

TEST_F(EventsReceived, AnotherProgramDrivesThePlayer) {
    privatebus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
    velaebus::connection player(bus.address(), 3001), other(bus.address(), 3002);
    ASSERT_TRUE(player.connected() && other.connected());
    player.sethandler(serveevent);

    answer a = ask(player, other, "misc", "eval", "1+1");
    EXPECT_EQ(a.sent, 0);
    EXPECT_EQ(a.value, "2");
    EXPECT_EQ(global("seen").substr(0, 10), "misc/eval/");
    a = ask(player, other, "misc", "dosc", "hello `over the bus`");
    EXPECT_EQ(a.errn, 0);
    EXPECT_EQ(global("said"), "over the bus");
    a = ask(player, other, "misc", "eval", "1 1");
    EXPECT_EQ(a.errn, 19);
    // A class a script takes; a class nobody handles.
    a = ask(player, other, "test", "ping", "abc");
    EXPECT_EQ(a.errn, 0);
    EXPECT_EQ(a.value, "got abc");
    EXPECT_EQ(global("seen"), "test/ping/Velmora Player");  // the bus tells the sender: this very process
    a = ask(player, other, "zzzz", "none", "");
    EXPECT_EQ(a.errn, errAEEventNotHandled);
    // The player asking itself: the event goes to its own handler.
    ASSERT_EQ(run("selfask"), 0);
    EXPECT_EQ(global("asked"), "42");
    // 'ascr' 'gdte' never reaches scripts.
    const std::string before = global("seen");
    a = ask(player, other, "ascr", "gdte", "");
    EXPECT_EQ(a.errn, errAEEventNotHandled);
    EXPECT_EQ(global("seen"), before);
}

// Events are served one a pass of the loop, as it takes its events one at a
// time, so that what one did (a window it opened) is settled before the
// next runs. The first here asks the other program's name, and the second,
// sent before that answer, is still waiting when the first is done.
TEST_F(EventsReceived, OneEventAPass) {
    privatebus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
    velaebus::connection player(bus.address(), 3201), other(bus.address(), 3202);
    ASSERT_TRUE(player.connected() && other.connected());
    player.sethandler(serveevent);
    velaebus::setplayer(&player);
    auto event = [](const char* id, const std::string& text) {
        AppleEvent e{};
        EXPECT_EQ(AECreateAppleEvent(code("misc"), code(id), nullptr, 0, 0, &e), noErr);
        EXPECT_EQ(AEPutParamPtr(&e, keyDirectObject, typeChar, text.data(), Size(text.size())), noErr);
        std::vector<UInt8> flat = AEFlatten(e);
        AEDisposeDesc(&e);
        return flat;
    };
    ASSERT_EQ(other.post(player.name(), event("eval", "the programs")), 0);
    ASSERT_EQ(other.post(player.name(), event("dosc", "hello `second`")), 0);
    std::atomic<bool> stop{false};
    std::thread answering([&] {
        while (!stop) other.pump(10);
    });
    for (int i = 0; i < 1000 && global("seen").rfind("misc/eval/", 0) != 0; ++i) player.pump(10);
    EXPECT_EQ(global("said"), "<none>");
    // The second is served by a later pass (on a loaded machine the bus may
    // hand it over a few passes later).
    for (int i = 0; i < 1000 && global("said") == "<none>"; ++i) player.pump(10);
    EXPECT_EQ(global("said"), "second");
    stop = true;
    answering.join();
    velaebus::setplayer(nullptr);
}

// With "queue reply" the send does not wait: the reply comes back later as
// an event of its own, which scripts see as "appleEvent".
TEST_F(EventsReceived, AQueuedReplyComesBackAsAnEvent) {
    ASSERT_EQ(run("send \"hello `queued`\" to program \"Velmora Player\" queue reply"), 0);
    EXPECT_EQ(global("said"), "queued");
    EXPECT_EQ(global("seen"), "aevt/ansr/");
}

// An event that comes while a file dialog is up waits, and runs once the
// dialog is done.
TEST_F(EventsReceived, HeldBackWhileADialogIsUp) {
    AppleEvent e{}, r{};
    EXPECT_EQ(AECreateAppleEvent(code("test"), code("ping"), nullptr, 0, 0, &e), noErr);
    EXPECT_EQ(AECreateAppleEvent(code("aevt"), code("ansr"), nullptr, 0, 0, &r), noErr);
    mainglobals.gotopen = 1;
    EXPECT_EQ(wildwild(&e, &r, "someone"), noErr);
    EXPECT_EQ(global("seen"), "<none>");
    mainglobals.gotopen = 0;
    resumesuspended();
    EXPECT_EQ(global("seen").rfind("test/ping/", 0), 0u);
    EXPECT_TRUE(mainglobals.suspendedevent.dataHandle == Handle());
    resumesuspended();  // nothing left
    AEDisposeDesc(&e);
    AEDisposeDesc(&r);
}

// The quit sequence without ending the player: every window closes and
// quitmode is clear afterwards.
TEST_F(EventsReceived, QuitClosesEveryWindow) {
    ASSERT_GT(mainglobals.windcount, 0);
    EXPECT_EQ(aevtquit(0), 0);
    EXPECT_EQ(mainglobals.windcount, 0);
    EXPECT_EQ(mainglobals.quitmode, 0);
}

// An open-documents event whose list holds the paths of Other and of a
// missing file: the last one's failure is the answer, Other is open, and the
// search text goes to its card.
class DocumentsReceived : public EventsReceived {
protected:
    static std::string fronttitle() {
        Str255 title{};
        if (WindowRef w = FrontWindow()) GetWTitle(w, title);
        return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
    }
    void SetUp() override {
        addhandler("Far", "on spotlightRequest t\r  global looked\r  put t into looked\rend spotlightRequest\r");
        EventsReceived::SetUp();
    }
    std::vector<UInt8> odoc(const std::vector<std::string>& paths, const std::string& search = "") {
        AppleEvent e{};
        EXPECT_EQ(AECreateAppleEvent(code("aevt"), code("odoc"), nullptr, 0, 0, &e), noErr);
        AEDescList list{};
        EXPECT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
        for (const std::string& p : paths) EXPECT_EQ(AEPutPtr(&list, 0, typeUTF8Text, p.data(), Size(p.size())), noErr);
        EXPECT_EQ(AEPutParamDesc(&e, keyDirectObject, &list), noErr);
        if (!search.empty()) { EXPECT_EQ(AEPutParamPtr(&e, code("stxt"), typeChar, search.data(), Size(search.size())), noErr); }
        std::vector<UInt8> flat = AEFlatten(e);
        AEDisposeDesc(&list);
        AEDisposeDesc(&e);
        return flat;
    }
};

TEST_F(DocumentsReceived, FromAProgramOnTheBus) {
    const std::vector<UInt8> reply = serveevent(odoc({otherpath().string()}, "needle"), ":1.9", long(getpid()));
    ASSERT_FALSE(reply.empty());
    AppleEvent r{};
    ASSERT_EQ(AEUnflatten(reply.data(), reply.size(), &r), noErr);
    SInt16 errn = 0;
    (void)AEGetParamPtr(&r, keyErrorNumber, typeSInt16, nullptr, &errn, 2, nullptr);
    AEDisposeDesc(&r);
    EXPECT_EQ(errn, 0);
    EXPECT_EQ(fronttitle(), "Far");
    EXPECT_EQ(global("looked"), "needle");
    EXPECT_EQ(global("seen"), "aevt/odoc/Velmora Player");  // scripts saw it first and passed it
}

TEST_F(DocumentsReceived, FromTheDesktop) {
    velinput::openfiles({otherpath().string()});
    EventRecord e{};
    e.what = kHighLevelEvent;
    e.message = velinput::kCoreEventClass;
    e.where = Point{SInt16(velinput::kAEOpenDocuments >> 16), SInt16(velinput::kAEOpenDocuments & 0xFFFF)};
    EXPECT_EQ(doapplevent(&e), noErr);
    EXPECT_EQ(fronttitle(), "Far");
    EXPECT_EQ(global("seen"), "aevt/odoc/");  // the desktop has no name
    EXPECT_TRUE(velinput::takeopenfiles().empty());
}

// dbus-send from a shell carries the flattened event: the player opens the
// project while it serves the bus.
TEST_F(DocumentsReceived, FromDbusSendInAShell) {
    privatebus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
    if (std::system("command -v dbus-send >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-send";
    velaebus::connection player(bus.address(), 3101);
    ASSERT_TRUE(player.connected());
    player.sethandler(serveevent);
    std::string bytes;
    for (UInt8 b : odoc({otherpath().string()})) bytes += (bytes.empty() ? "" : ",") + std::to_string(b);
    const std::string command = "DBUS_SESSION_BUS_ADDRESS='" + bus.address() + "' dbus-send --session --print-reply " +
                                "--dest=" + player.name() +
                                " /org/velmora/Player org.velmora.Player.Event array:byte:" + bytes + " >/dev/null 2>&1";
    std::atomic<bool> done{false};
    int status = -1;
    std::thread shell([&] {
        status = std::system(command.c_str());
        done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i) player.pump(10);
    shell.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fronttitle(), "Far");
}

// A print-documents event with a window open prints the current window: with
// no print server the reply carries the error.
TEST_F(DocumentsReceived, PrintingWithNoPrinter) {
    velprinting::setserver((dir / "no-cupsd.sock").string());
    AppleEvent e{};
    EXPECT_EQ(AECreateAppleEvent(code("aevt"), code("pdoc"), nullptr, 0, 0, &e), noErr);
    const std::vector<UInt8> flat = AEFlatten(e);
    AEDisposeDesc(&e);
    const std::vector<UInt8> reply = serveevent(flat, ":1.9", long(getpid()));
    AppleEvent r{};
    ASSERT_EQ(AEUnflatten(reply.data(), reply.size(), &r), noErr);
    SInt16 errn = 0;
    EXPECT_EQ(AEGetParamPtr(&r, keyErrorNumber, typeSInt16, nullptr, &errn, 2, nullptr), noErr);
    EXPECT_EQ(errn, errnoprinter);
    AEDisposeDesc(&r);
    EXPECT_EQ(fronttitle(), "Tour");  // nothing opened, nothing closed
    resetprinting();
    velprinting::setserver("");
}

// The two coercions the player installs: file references to their paths,
// one per line, and a program's name to its address.
TEST_F(DocumentsReceived, TheInstalledCoercions) {
    AEDescList list{};
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    for (const auto& p : {tourpath(), otherpath()}) {
        FSRef ref{};
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(p.c_str()), &ref, nullptr), noErr);
        ASSERT_EQ(AEPutPtr(&list, 0, code("fsrf"), &ref, sizeof ref), noErr);
    }
    AEDesc text{};
    ASSERT_EQ(AECoerceDesc(&list, typeChar, &text), noErr);
    const std::string paths(reinterpret_cast<const char*>(derefread(text.dataHandle)), std::size_t(GetHandleSize(text.dataHandle)));
    EXPECT_NE(paths.find('\r'), std::string::npos);
    EXPECT_NE(paths.find("Tour.vl45"), std::string::npos);
    ASSERT_GE(paths.size(), 10u);
    EXPECT_EQ(paths.substr(paths.size() - 10), "Other.vl45");  // the last without a return
    AEDisposeDesc(&text);
    AEDisposeDesc(&list);

    const struct {
        const char* address;
        DescType type;  // 0: no coercion
    } cases[] = {{"Velmora Player", typeProcessSerialNumber}, {"velmora player", typeProcessSerialNumber}, {"Nobody At All", 0}};
    for (const auto& c : cases) {
        AEDesc from{}, to{};
        ASSERT_EQ(AECreateDesc(typeChar, c.address, Size(std::strlen(c.address)), &from), noErr);
        const OSErr err = AECoerceDesc(&from, code("ADDR"), &to);
        EXPECT_EQ(err, c.type ? OSErr(noErr) : OSErr(errAECoercionFail)) << c.address;
        if (!err) {
            EXPECT_EQ(to.descriptorType, c.type);
        }
        AEDisposeDesc(&from);
        AEDisposeDesc(&to);
    }
}

} // namespace
