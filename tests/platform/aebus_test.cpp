// Events between players on a private bus the test starts: a call answered
// by the other player, players listed by their names, no such player, and a
// player that never answers.
#include "platform/aebus.h"
#include "tests/support/privatebus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace {

TEST(EventBus, TwoPlayersTalk) {
    privatebus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
    velaebus::connection a(bus.address(), 1001), b(bus.address(), 1002), silent(bus.address(), 1003);
    ASSERT_TRUE(a.connected() && b.connected() && silent.connected());
    EXPECT_EQ(b.name(), "org.velmora.Player.p1002");
    b.sethandler([](const std::vector<UInt8>& event, const std::string& sender, long) {
        std::vector<UInt8> r(event.rbegin(), event.rend());
        r.push_back(sender.empty() ? 0 : 1);
        return r;
    });
    std::atomic<bool> stop{false};
    std::thread serving([&] {
        while (!stop) b.pump(20);
    });
    std::vector<UInt8> reply;
    EXPECT_EQ(a.send(b.name(), {1, 2, 3}, 5000, &reply), 0);
    EXPECT_EQ(reply, (std::vector<UInt8>{3, 2, 1, 1}));
    EXPECT_EQ(a.send(velaebus::nameprefix + std::string("99999"), {1}, 1000, &reply), -600);
    EXPECT_EQ(a.send(silent.name(), {1}, 300, &reply), -1712);
    const auto players = a.players();
    for (const char* n : {"org.velmora.Player.p1001", "org.velmora.Player.p1002", "org.velmora.Player.p1003"})
        EXPECT_NE(std::find(players.begin(), players.end(), n), players.end()) << n;
    // A second player cannot take a name already owned.
    velaebus::connection twin(bus.address(), 1002);
    EXPECT_FALSE(twin.connected());
    stop = true;
    serving.join();
}

} // namespace
