/*
 * Checks the event queue and the input state behind it, with velevents and velclock calls standing
 * in for the user and for time. The fixture gives each test a clock stopped at 1000 and a reset
 * event state. A test sets mouse, button and keys, posts events with numbered messages, then
 * drains the queue, so a list such as {2, 4} shows which events were left and in what order. Input
 * state has to be set before the post, because the record takes it from that moment.
 */
#include "platform/events.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Events : public ::testing::Test {
protected:
    void SetUp() override {
        velclock::setmode(velclock::Mode::manual);
        velclock::set(1000);
        velevents::reset();
    }
    void TearDown() override {
        velevents::reset();
        velclock::setmode(velclock::Mode::real);
    }

    // Removes events until none matches the mask and returns their messages, oldest first. Events
    // outside the mask stay queued, so a later drain(everyEvent) shows what a narrower one passed
    // over.
    static std::vector<UInt32> drain(EventMask mask) {
        std::vector<UInt32> messages;
        EventRecord e;
        while (GetNextEvent(mask, &e)) messages.push_back(UInt32(e.message));
        return messages;
    }
};

TEST_F(Events, PostedEventsCarryTheStateAtPostingAndComeOutInOrder) {
    velevents::setmouse({20, 30});
    velevents::setbutton(true);
    velevents::setkey(kKeyShift, true);
    EXPECT_EQ(PostEvent(mouseDown, 1), noErr);
    // Time, button and key all change before either event is read, so a record filled in at
    // reading time would give 1005 and btnState for the first event too.
    velclock::advance(5);
    velevents::setbutton(false);
    velevents::setkey(kKeyShift, false);
    EXPECT_EQ(PostEvent(keyDown, 2), noErr);

    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(UInt32(e.when), 1000u);  // packed field: compare a copy
    EXPECT_EQ(e.where, (Point{20, 30}));
    EXPECT_EQ(e.modifiers, shiftKey);  // button down: btnState clear
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(UInt32(e.message), 2u);
    EXPECT_EQ(UInt32(e.when), 1005u);
    EXPECT_EQ(e.modifiers, btnState);

    EXPECT_FALSE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, nullEvent);
    EXPECT_EQ(UInt32(e.when), 1005u);
}

TEST_F(Events, MasksSelectWithoutDisturbingTheRest) {
    EXPECT_EQ(PostEvent(keyDown, 1), noErr);
    EXPECT_EQ(PostEvent(mouseDown, 2), noErr);
    EXPECT_EQ(PostEvent(keyUp, 3), noErr);
    EXPECT_EQ(PostEvent(mouseDown, 4), noErr);
    EXPECT_EQ(PostEvent(wheelEvt, 5), noErr);
    EXPECT_EQ(PostEvent(kHighLevelEvent, 6), noErr);

    EventRecord e;
    // Looking does not remove: message 2 is seen here and comes out again in the drain below.
    ASSERT_TRUE(EventAvail(mDownMask, &e));
    EXPECT_EQ(UInt32(e.message), 2u);
    EXPECT_FALSE(EventAvail(updateMask, &e));
    EXPECT_EQ(drain(mDownMask), (std::vector<UInt32>{2, 4}));
    // High-level events answer to their own bit (1024), not to bit 23.
    EXPECT_EQ(drain(highLevelEventMask), (std::vector<UInt32>{6}));
    EXPECT_EQ(drain(everyEvent), (std::vector<UInt32>{1, 3, 5}));
}

TEST_F(Events, FlushStopsAtTheFirstEventOfTheStopMask) {
    for (UInt32 i = 1; i <= 5; ++i) EXPECT_EQ(PostEvent(i == 3 ? mouseUp : keyDown, i), noErr);
    // Message 3 is the only mouseUp. The flush removes 1 and 2, stops at 3, and so leaves 4 and 5
    // although they are key downs.
    FlushEvents(keyDownMask, mUpMask);
    EXPECT_EQ(drain(everyEvent), (std::vector<UInt32>{3, 4, 5}));

    EXPECT_EQ(PostEvent(keyDown, 1), noErr);
    EXPECT_EQ(PostEvent(wheelEvt, 2), noErr);
    // A stop mask of 0 matches no event, so the flush runs to the end of the queue.
    FlushEvents(everyEvent, 0);
    EXPECT_FALSE(EventAvail(everyEvent, nullptr));
}

// A quit or open-documents event that came while a play flushed the user's
// input survives the flush, whatever the masks say, and stops nothing.
TEST_F(Events, FlushLeavesHighLevelEventsWaiting) {
    const struct {
        EventMask which, stop;
        std::vector<UInt32> left;
    } cases[] = {
        {everyEvent, 0, {2, 4}},
        {EventMask(everyEvent & ~(mDownMask | mUpMask)), 0, {2, 3, 4}},
        {keyDownMask, highLevelEventMask, {2, 3, 4}},
        {highLevelEventMask, 0, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PostEvent(keyDown, 1), noErr);
        EXPECT_EQ(PostEvent(kHighLevelEvent, 2), noErr);
        EXPECT_EQ(PostEvent(mouseDown, 3), noErr);
        EXPECT_EQ(PostEvent(kHighLevelEvent, 4), noErr);
        FlushEvents(c.which, c.stop);
        EXPECT_EQ(drain(everyEvent), c.left) << c.which;
    }
}

TEST_F(Events, AFullQueueDropsTheOldestEvent) {
    const UInt32 n = UInt32(velevents::queuecapacity());
    // Posts n + 1 events into room for n: message 0 is pushed out and 1 to n remain.
    for (UInt32 i = 0; i <= n; ++i) (void)PostEvent(keyDown, i);
    std::vector<UInt32> got = drain(everyEvent);
    ASSERT_EQ(got.size(), n);
    EXPECT_EQ(got.front(), 1u);
    EXPECT_EQ(got.back(), n);
}

// Input that fills the queue pushes out older input, not a high-level event
// (it stands for a message that must not be lost); the oldest high-level
// event goes only when nothing else is left to drop.
TEST_F(Events, AFullQueueKeepsItsHighLevelEvents) {
    const UInt32 n = UInt32(velevents::queuecapacity());
    struct Case {
        const char* name;
        EventKind later;  // the kind of the n events posted after the high-level one
        std::vector<UInt32> head;  // the first two messages left
    } cases[] = {
        {"input behind", keyDown, {1000, 1}},
        {"high-level events behind", kHighLevelEvent, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)PostEvent(kHighLevelEvent, 1000);
        // One event too many again. With key downs behind it, 1000 stays and input message 0 goes,
        // leaving 1000, 1, 2 and on; with only high-level events, 1000 is the oldest and goes,
        // leaving 0, 1, 2 and on.
        for (UInt32 i = 0; i < n; ++i) (void)PostEvent(c.later, i);
        const std::vector<UInt32> got = drain(everyEvent);
        ASSERT_EQ(got.size(), n);
        EXPECT_EQ(std::vector<UInt32>(got.begin(), got.begin() + 2), c.head);
        EXPECT_EQ(got.back(), n - 1);
    }
}

TEST_F(Events, UserCancelIsCommandPeriodAndIsConsumed) {
    EXPECT_EQ(PostEvent(keyDown, '.'), noErr);  // no command key
    velevents::setkey(kKeyCommand, true);
    EXPECT_EQ(PostEvent(keyDown, 'x'), noErr);
    EXPECT_EQ(PostEvent(mouseDown, 0), noErr);
    // The character sits in the low byte; the bits above it must not keep the period from
    // matching.
    EXPECT_EQ(PostEvent(keyDown, (0x2F << 8) | '.'), noErr);
    // Command is released before the check, so the match has to rest on the modifiers stored with
    // the event.
    velevents::setkey(kKeyCommand, false);

    EXPECT_TRUE(CheckEventQueueForUserCancel());
    EXPECT_FALSE(CheckEventQueueForUserCancel());
    EXPECT_EQ(drain(everyEvent), (std::vector<UInt32>{'.', 'x', 0}));
}

TEST_F(Events, KeyMapBitsAndModifiers) {
    struct Case {
        UInt8 key;
        UInt16 modifier;
    };
    const Case cases[] = {
        {kKeyCommand, cmdKey},       {kKeyShift, shiftKey},           {kKeyRightShift, shiftKey},
        {kKeyCapsLock, alphaLock},   {kKeyOption, optionKey},         {kKeyRightOption, optionKey},
        {kKeyControl, controlKey},   {kKeyRightControl, controlKey},  {0x00, 0},
        {0x7F, 0},
    };
    for (const Case& c : cases) {
        velevents::setkey(c.key, true);
        KeyMap keys;
        GetKeys(keys);
        // Bits count from the low end of each byte: key 0x7F is byte 127 / 8 = 15, bit 127 % 8 =
        // 7, value 128.
        EXPECT_EQ(keys[c.key / 8], 1 << (c.key % 8)) << int(c.key);
        EXPECT_EQ(GetCurrentKeyModifiers(), c.modifier | btnState) << int(c.key);
        // Released so that the next key is alone in its byte and in the modifiers.
        velevents::setkey(c.key, false);
    }
    velevents::setkey(200, true);  // outside the map: ignored
    KeyMap keys;
    GetKeys(keys);
    for (UInt8 b : keys) EXPECT_EQ(b, 0);

    velevents::setbutton(true);
    velevents::setmouse({-5, 7});
    EXPECT_TRUE(Button());
    Point p;
    GetMouse(&p);
    EXPECT_EQ(p, (Point{-5, 7}));
}

} // namespace
