#include "foundation/eventqueue.h"

#include "platform/clock.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

#include "foundation/nomemory.h"

#include <gtest/gtest.h>

namespace {

class InternalQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // The polls keep their throttle times for the whole run, so every test
        // starts well after the previous one ended.
        static UInt32 base = 0;
        base += 10000;
        now = base;
        velclock::setmode(velclock::Mode::manual);
        velclock::set(now);
        velevents::reset();
        mainglobals = {};
        mainglobals.allowinterrupts = 1;
    }
    void TearDown() override {
        while (FetchEventFromInternalQueue(nullptr)) {}
        velevents::reset();
        SetMemoryLimitForTesting(0);
    }

    static void postcancel() {
        velevents::setkey(kKeyCommand, true);
        EXPECT_EQ(PostEvent(keyDown, (0x2F << 8) | '.'), noErr);
        velevents::setkey(kKeyCommand, false);
    }

    UInt32 now = 0;
};

EventRecord event(UInt16 what, UInt32 message) {
    EventRecord e{};
    e.what = what;
    e.message = message;
    e.where = {3, 4};
    return e;
}

TEST_F(InternalQueue, EventsComeOutInPostingOrderAndEachPostWakesTheLoop) {
    const EventRecord first = event(mouseDown, 1), second = event(wheelEvt, 2);
    EXPECT_EQ(PostEventToInternalQueue(&first), noErr);
    EXPECT_EQ(PostEventToInternalQueue(&second), noErr);

    EventRecord out{};
    ASSERT_EQ(FetchEventFromInternalQueue(&out), 1);
    EXPECT_EQ(out.what, mouseDown);
    EXPECT_EQ(out.where, (Point{3, 4}));
    ASSERT_EQ(FetchEventFromInternalQueue(&out), 1);
    EXPECT_EQ(UInt32(out.message), 2u);  // packed field: compare a copy

    out.message = 99;
    EXPECT_EQ(FetchEventFromInternalQueue(&out), 0);
    EXPECT_EQ(UInt32(out.message), 99u);  // left alone
    EXPECT_TRUE(mainglobals.queuehead == nullptr);
    EXPECT_TRUE(mainglobals.queuetail == nullptr);

    // The two wake-up events wait in the system queue.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(GetNextEvent(everyEvent, &out));
        EXPECT_EQ(out.what, keyUp);
        EXPECT_EQ(UInt32(out.message), internalqueuewakeup);
    }
    EXPECT_FALSE(GetNextEvent(everyEvent, &out));

    // A queue emptied and filled again works from its head.
    const EventRecord third = event(keyDown, 3);
    EXPECT_EQ(PostEventToInternalQueue(&third), noErr);
    ASSERT_EQ(FetchEventFromInternalQueue(&out), 1);
    EXPECT_EQ(UInt32(out.message), 3u);
}

TEST_F(InternalQueue, AbortPollIsThrottledToOnceIn30Ticks) {
    EXPECT_EQ(isabort(now), 0);  // tests: nothing there
    postcancel();
    EXPECT_EQ(isabort(now), 0);       // same tick: not tested
    EXPECT_EQ(isabort(now + 30), 0);  // not greater than the next check time
    EXPECT_EQ(mainglobals.interrupted, 0);
    EXPECT_EQ(isabort(now + 31), 48);
    EXPECT_EQ(mainglobals.interrupted, 1);

    // With 0 the poll reads the clock.
    velclock::set(now + 40);
    postcancel();
    EXPECT_EQ(isabort(0), 0);
    velclock::set(now + 62);
    EXPECT_EQ(isabort(0), 48);
}

TEST_F(InternalQueue, AbortFlushesPendingEvents) {
    EXPECT_EQ(PostEvent(mouseDown, 0), noErr);
    postcancel();
    EXPECT_EQ(PostEvent(keyDown, 'a'), noErr);
    EXPECT_EQ(isabort(now), 48);
    EXPECT_FALSE(EventAvail(everyEvent, nullptr));
}

TEST_F(InternalQueue, WithInterruptsNotAllowedTheCancelIsOnlyRecorded) {
    mainglobals.allowinterrupts = 0;
    EXPECT_EQ(PostEvent(mouseDown, 7), noErr);
    postcancel();
    EXPECT_EQ(isabort(now), 0);
    EXPECT_EQ(mainglobals.interrupted, 1);
    // The cancel key press is consumed; the other events stay.
    EXPECT_FALSE(CheckEventQueueForUserCancel());
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(UInt32(e.message), 7u);
}

TEST_F(InternalQueue, OptionCancelTurnsTracingOnInstead) {
    struct Case {
        SInt16 tracing;
        bool memoryshort;
        SInt16 answer;
        SInt16 tracingafter;
    };
    const Case cases[] = {
        {0, false, 0, 1},
        {1, false, 0, 1},
        {0, true, 37, 0},  // tracing needs memory first
        {1, true, 0, 1},   // already tracing: no memory asked
    };
    for (const Case& c : cases) {
        now += 100;
        mainglobals.tracing = c.tracing;
        mainglobals.abortcount = 0x7FFE;
        postcancel();
        velevents::setkey(kKeyOption, true);
        if (c.memoryshort) {
            SetMemoryLimitForTesting(MemoryInUse() + 100);
            nomemoryreset();
        }
        EXPECT_EQ(isabort(now), c.answer);
        SetMemoryLimitForTesting(0);
        velevents::setkey(kKeyOption, false);
        EXPECT_EQ(mainglobals.tracing, c.tracingafter);
        EXPECT_EQ(mainglobals.abortcount, c.answer == 37 ? 0x7FFE : 0x03E1);
    }
}

TEST_F(InternalQueue, ClickPoll) {
    EXPECT_EQ(PostEvent(mouseDown, 5), noErr);
    EXPECT_EQ(isclick(), 48);
    EXPECT_EQ(isclick(), 0);  // within 30 ticks
    velclock::advance(31);
    EXPECT_EQ(isclick(), 48);
    EXPECT_TRUE(EventAvail(mDownMask, nullptr));  // left for the loop

    // While a drag is tracked a click does not stop the work.
    velclock::advance(31);
    mainglobals.curdrag = DragRef(1);
    EXPECT_EQ(isclick(), 0);

    // In the background every call answers 48, throttled or not.
    mainglobals.curdrag = 0;
    mainglobals.suspended = 1;
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(isclick(), 48);
    EXPECT_EQ(isclick(), 48);
}

} // namespace
