// The watcher thread: a descriptor that becomes ready has its note run (on
// the thread) and wakes the host's wait; one no longer watched is left alone.
#include "platform/host.h"
#include "platform/wakeups.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

struct WakingHost : velhost::Host {
    std::atomic<int> wakes = 0;
    void present(std::span<const Rect>) override {}
    bool pump(UInt32) override { return false; }
    std::string clipboardtext() override { return {}; }
    void setclipboardtext(std::string_view) override {}
    void settitle(std::string_view) override {}
    void bringtofront() override {}
    void wake() override { ++wakes; }
};

// A pipe whose note drains it and counts.
struct Watched {
    int fds[2] = {-1, -1};
    std::atomic<int> notes = 0;
    Watched() {
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
        velwakeups::watch(fds[0], POLLIN, [this] {
            char bytes[8];
            while (::read(fds[0], bytes, sizeof bytes) > 0) {}
            ++notes;
        });
    }
    ~Watched() {
        velwakeups::unwatch(fds[0]);
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void poke() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
    // Until the note ran that often (at most ten seconds).
    bool noted(int times) const {
        for (int i = 0; i < 10000 && notes < times; ++i) ::usleep(1000);
        return notes == times;
    }
};

TEST(Wakeups, AReadyDescriptorIsNotedAndWakesTheHost) {
    WakingHost host;
    velhost::install(&host);
    {
        Watched first, second;
        EXPECT_TRUE(velwakeups::watching(first.fds[0]));
        first.poke();
        EXPECT_TRUE(first.noted(1));
        // The thread wakes the host after the note has run.
        for (int i = 0; i < 10000 && host.wakes < 1; ++i) ::usleep(1000);
        EXPECT_GE(host.wakes, 1);
        first.poke();  // drained by its note: noted again, not again and again
        EXPECT_TRUE(first.noted(2));
        velwakeups::unwatch(first.fds[0]);
        EXPECT_FALSE(velwakeups::watching(first.fds[0]));
        first.poke();
        second.poke();  // noted after the thread has looked at the list again
        EXPECT_TRUE(second.noted(1));
        EXPECT_EQ(first.notes, 2);
    }
    velhost::install(nullptr);
}

// A descriptor watched once is noted once while it stays ready (its owner,
// not the note, reads it), and again only after it is re-armed.
TEST(Wakeups, AOneShotWatchWaitsToBeRearmed) {
    WakingHost host;
    velhost::install(&host);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    std::atomic<int> notes = 0;
    velwakeups::watchonce(fds[0], POLLIN, [&] { ++notes; });
    auto noted = [&](int times) {
        for (int i = 0; i < 10000 && notes < times; ++i) ::usleep(1000);
        return notes == times;
    };
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_TRUE(noted(1));
    ::usleep(100000);  // still readable, but not polled again
    EXPECT_EQ(notes, 1);
    velwakeups::rearm(fds[0]);
    EXPECT_TRUE(noted(2));
    char byte;
    EXPECT_EQ(::read(fds[0], &byte, 1), 1);
    velwakeups::rearm(fds[0]);  // nothing to read now: no note
    ::usleep(100000);
    EXPECT_EQ(notes, 2);
    velwakeups::unwatch(fds[0]);
    ::close(fds[0]);
    ::close(fds[1]);
    velhost::install(nullptr);
}

} // namespace
