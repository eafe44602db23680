// Inter-application events the player sends itself, handled by its own event
// loop: a copy of the event waits in a queue of its own and a high-level
// event record (message the event's class, where its id) joins the event
// queue, so that the event is handled where the loop handles high-level
// events, between the player's handlers, in the order sent.
#pragma once

#include "platform/appleevents.h"
#include "platform/events.h"

#include <cstddef>

namespace velappleevents {
// Sends the player a copy of the event, its source attribute kAESameProcess.
// memFullErr, nothing sent, while selfcapacity() events wait already.
[[nodiscard]] OSErr sendself(const AppleEvent& event);
// The event a high-level record stands for: the oldest copy waiting of the
// record's class and id, moved into event (the caller disposes of it); false
// when none waits.
bool takeself(const EventRecord& record, AppleEvent* event);
std::size_t selfcapacity();
// Disposes of every copy waiting (tests).
void resetself();
} // namespace velappleevents
