// The internal event queue, which carries classic event records from the
// platform's event handlers to the main loop, and the throttled polls that let
// long-running work notice a user cancel or a click.
#pragma once

#include "platform/events.h"

// One queued event; nodes come from the C heap and are chained from
// mainglobals.queuehead (oldest) to mainglobals.queuetail (newest).
struct InternalQueueEntry {
    EventRecord event;
    InternalQueueEntry* next;
};

// Appends a copy of the event and posts a key-up event with the message
// 'burp' to the system queue so that a loop waiting for events returns at
// once. Returns the system's post result. When no node can be allocated the
// event is dropped without a report.
[[nodiscard]] OSErr PostEventToInternalQueue(const EventRecord* event);

// Copies the oldest event out and frees its node: 1; or 0 when the queue is
// empty (the record is left alone).
int FetchEventFromInternalQueue(EventRecord* event);

// Copies the oldest event of the mask out and frees its node: 1; or 0 when
// none is queued. For a click taken from the queue, whose release was
// queued behind it.
int fetchinternalevent(EventMask mask, EventRecord* event);

// The user-cancel poll, made at most once every 30 ticks: now is the current
// tick count, or 0 to read it. Answers 0 (go on), 48 (user abort) or 37
// (memory short while turning tracing on).
[[nodiscard]] SInt16 isabort(UInt32 now);

// Whether the user stopped the running scripts: set when isabort answers 48
// and kept until clearuserabort, which the main loop calls between events. A
// "try" block does not hold such a stop, so that one command-period ends
// every script that runs, however many try blocks it is nested in.
bool userabortpending();
void clearuserabort();

// The click poll, made at most once every 30 ticks: 48 when a mouse-down is
// waiting (it is left in the queue) or the program is in the background,
// else 0.
[[nodiscard]] SInt16 isclick();

// The next isabort and isclick look whatever the time since they last did
// (for a loop that is about to stop looking).
void pollsnow();

// The wake-up event's message.
constexpr UInt32 internalqueuewakeup = FOUR_CHAR_CODE("burp");
