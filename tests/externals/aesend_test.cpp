// Events sent by scripts to another player on a private bus the test starts:
// the other player answers from its own thread, so the sending player waits
// for real replies, time-outs and refusals.
#include "externals/aeserve.h"
#include "externals/processes.h"
#include "foundation/errors.h"
#include "platform/aebus.h"
#include "tests/card/cardworld.h"
#include "tests/support/privatebus.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using cardtest::CardWorld;

std::string fourcc(UInt32 v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// Another player: it notes every event it gets as "class/id/data" (data
// "<none>" without a direct parameter) and answers "eval" of "1+1" with 2,
// "fail" with error number 5, and "slow" only once the test lets it
// (letslowanswer), so that the sender's time-out always comes first.
class otherplayer {
public:
    explicit otherplayer(const std::string& address) : c_(address, 4002) {
        c_.setprogramname("Other Player");
        c_.sethandler([this](const std::vector<UInt8>& flat, const std::string&, long) { return answer(flat); });
        serving_ = std::thread([this] {
            while (!stop_) c_.pump(10);
        });
    }
    ~otherplayer() {
        letslowanswer();
        stop_ = true;
        serving_.join();
    }
    void letslowanswer() {
        std::lock_guard<std::mutex> lock(m_);
        slowmay_ = true;
        slowgate_.notify_all();
    }
    bool connected() const { return c_.connected(); }
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> lock(m_);
        return seen_;
    }

private:
    std::vector<UInt8> answer(const std::vector<UInt8>& flat) {
        AppleEvent e{}, r{};
        EXPECT_EQ(AEUnflatten(flat.data(), flat.size(), &e), noErr);
        EXPECT_EQ(AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &r), noErr);
        UInt32 c = 0, id = 0;
        EXPECT_EQ(AEGetAttributePtr(&e, keyEventClassAttr, typeType, nullptr, &c, 4, nullptr), noErr);
        EXPECT_EQ(AEGetAttributePtr(&e, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr), noErr);
        std::string data = "<none>";
        AEDesc d{};
        if (AEGetParamDesc(&e, keyDirectObject, typeChar, &d) == noErr)
            data.assign(reinterpret_cast<const char*>(derefread(d.dataHandle)), std::size_t(GetHandleSize(d.dataHandle)));
        AEDisposeDesc(&d);
        {
            std::lock_guard<std::mutex> lock(m_);
            seen_.push_back(fourcc(c) + "/" + fourcc(id) + "/" + data);
        }
        if (data == "1+1") { EXPECT_EQ(AEPutParamPtr(&r, keyDirectObject, typeChar, "2", 1), noErr); }
        if (data == "fail") {
            const SInt16 n = 5;
            EXPECT_EQ(AEPutParamPtr(&r, keyErrorNumber, typeSInt16, &n, 2), noErr);
        }
        if (data == "slow") {
            std::unique_lock<std::mutex> lock(m_);
            slowgate_.wait(lock, [this] { return slowmay_; });
        }
        std::vector<UInt8> out = AEFlatten(r);
        AEDisposeDesc(&e);
        AEDisposeDesc(&r);
        return out;
    }

    velaebus::connection c_;
    std::thread serving_;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::condition_variable slowgate_;
    bool slowmay_ = false;
    std::vector<std::string> seen_;
};

class EventsSent : public CardWorld {
protected:
    void TearDown() override {
        velaebus::setplayer(nullptr);
        CardWorld::TearDown();
    }
};

TEST_F(EventsSent, ScriptsDriveAnotherPlayer) {
    privatebus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
    velaebus::connection own(bus.address(), 4001);
    ASSERT_TRUE(own.connected());
    own.sethandler(serveevent);
    velaebus::setplayer(&own);
    otherplayer other(bus.address());
    ASSERT_TRUE(other.connected());

    addhandler("One",
               "on go what\r  global out, res\r  put empty into out\r  put empty into res\r  put empty into it\r  do what\r"
               "  put the result into res\r  put it into out\rend go\r");
    ASSERT_EQ(opentour(), 0);
    // Runs the statement through "do" (its quotes written as quote).
    auto go = [&](const std::string& statement) {
        std::string call = "go \"";
        for (char ch : statement) call += ch == '"' ? std::string("\" & quote & \"") : std::string(1, ch);
        call += "\"";
        return run(call.c_str());
    };

    ASSERT_EQ(go("put the programs into it"), 0);
    EXPECT_EQ(global("out"), "Velmora Player\rOther Player");
    ProcessSerialNumber psn{};
    Str255 name;
    name[0] = 12;
    std::memcpy(name + 1, "other PLAYER", 12);
    EXPECT_EQ(stringtopsnX(name, &psn), 0);
    EXPECT_EQ(psn.lowLongOfPSN, 4002u);
    name[0] = 5;
    EXPECT_EQ(stringtopsnX(name, &psn), 1);

    struct sent {
        const char* statement;
        const char* it;
        std::string result;
        const char* noted;  // the last event the other player noted
    };
    const sent cases[] = {
        {"request \"1+1\" from program \"Other Player\"", "2", "", "misc/eval/1+1"},
        {"send \"beep\" to program \"other player\" without reply", "", "", "misc/dosc/beep"},
        {"send empty to program \"Other Player\" with \"aevtquit\"", "", "", "aevt/quit/<none>"},
        {"send \"fail\" to program \"Other Player\"", "", "Got error number 5 from AppleEvent", "misc/dosc/fail"},
        {"request \"1\" from program \"No Such Program\"", "", resulttext(35), "misc/dosc/fail"},
        {"send \"x\" to program \"No Such Program\"", "", resulttext(35), "misc/dosc/fail"},
        {"send \"hi\" to program \"Other Player\" with \"abcdefgh\" without reply", "", "", "abcd/efgh/hi"},
    };
    for (const sent& c : cases) {
        SCOPED_TRACE(c.statement);
        ASSERT_EQ(go(c.statement), 0);
        EXPECT_EQ(global("out"), c.it);
        EXPECT_EQ(global("res"), c.result);
        // A send without reply arrives while the player goes on.
        for (int i = 0; i < 100 && (other.seen().empty() || other.seen().back() != c.noted); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(other.seen().empty());
        EXPECT_EQ(other.seen().back(), c.noted);
    }
    // Words the send does not know.
    EXPECT_EQ(go("send \"x\" to program \"Other Player\" without"), errextrawords);
    EXPECT_EQ(go("send \"x\" to program \"Other Player\" queue it"), errextrawords);

    // A time-out of 6 ticks against an answer that comes only after it.
    mainglobals.aetimeout = 6;
    ASSERT_EQ(go("send \"slow\" to program \"Other Player\""), 0);
    EXPECT_EQ(global("res"), resulttext(30));
    other.letslowanswer();
    mainglobals.aetimeout = -1;
}

} // namespace
