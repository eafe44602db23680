// Events received over a private bus the test starts: another program asks
// the player to evaluate, to run statements and to take an event of its own
// class; scripts see "appleEvent" with its class, id and sender, and errors
// come back in the reply.
#include "externals/aeserve.h"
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
        AECreateAppleEvent(code(klass), code(id), nullptr, 0, 0, &e);
        AEPutParamPtr(&e, keyDirectObject, typeChar, text.data(), Size(text.size()));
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
    EXPECT_EQ(global("seen").rfind("test/ping/", 0), 0u);
    EXPECT_GT(global("seen").size(), 10u);  // the sender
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

// An event that comes while a file dialog is up waits, and runs once the
// dialog is done.
TEST_F(EventsReceived, HeldBackWhileADialogIsUp) {
    AppleEvent e{}, r{};
    AECreateAppleEvent(code("test"), code("ping"), nullptr, 0, 0, &e);
    AECreateAppleEvent(code("aevt"), code("ansr"), nullptr, 0, 0, &r);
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

} // namespace
