/*
 * Events go in at the tail and come out from the head, or from wherever the first event of a mask
 * sits; both ends live in mainglobals and become null together when the last node goes. Each poll
 * stores the tick up to which it answers without looking, and pollsnow resets both. A cancel found
 * by isabort either sets the abort flag, which lasts until it is cleared, or turns tracing on.
 */
#include "foundation/eventqueue.h"

#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "platform/clock.h"
#include "platform/termination.h"
#include "state/mainglobals.h"

#include <new>

namespace {

constexpr UInt32 pollinterval = 30;  // ticks between two polls
constexpr SInt16 userabort = 48;
constexpr std::int64_t tracingmemory = 14000;

InternalQueueEntry* head() { return reinterpret_cast<InternalQueueEntry*>(mainglobals.queuehead); }
InternalQueueEntry* tail() { return reinterpret_cast<InternalQueueEntry*>(mainglobals.queuetail); }
void sethead(InternalQueueEntry* e) {
    mainglobals.queuehead = reinterpret_cast<decltype(mainglobals.queuehead)>(e);
}
void settail(InternalQueueEntry* e) {
    mainglobals.queuetail = reinterpret_cast<decltype(mainglobals.queuetail)>(e);
}

// Tracing takes over from the abort: the mode keeps bits 5-9 and gets bit 0.
void starttracing() {
    mainglobals.tracing = 1;
    // For example 0x0425 becomes 0x0021: bit 5 stays, bit 10 goes, and bit 0 is set.
    mainglobals.abortcount = SInt16((mainglobals.abortcount & 0x03E0) | 1);
}

} // namespace

OSErr PostEventToInternalQueue(const EventRecord* event) {
    if (!event) return noErr;
    auto* node = new (std::nothrow) InternalQueueEntry{*event, nullptr};
    if (!node) return noErr;
    if (InternalQueueEntry* last = tail())
        last->next = node;
    else
        sethead(node);
    settail(node);
    return PostEvent(keyUp, internalqueuewakeup);
}

int FetchEventFromInternalQueue(EventRecord* event) {
    InternalQueueEntry* first = head();
    if (!first) return 0;
    if (event) *event = first->event;
    sethead(first->next);
    if (!first->next) settail(nullptr);
    delete first;
    return 1;
}

int fetchinternalevent(EventMask mask, EventRecord* event) {
    InternalQueueEntry* before = nullptr;
    for (InternalQueueEntry* e = head(); e; before = e, e = e->next) {
        // The event mask has 16 bits, so a kind from 16 up has no bit to test and is passed over.
        if (e->event.what >= 16 || !(mask & (1u << e->event.what))) continue;
        if (event) *event = e->event;
        if (before) before->next = e->next;
        else sethead(e->next);
        // When the newest node goes, the tail steps back to its predecessor, or to null if it was
        // alone.
        if (tail() == e) settail(before);
        delete e;
        return 1;
    }
    return 0;
}

namespace {
bool aborting = false;
// The ticks after which isabort and isclick look again.
UInt32 nextabortcheck = 0, nextclickcheck = 0;
}

bool userabortpending() { return aborting; }
void clearuserabort() { aborting = false; }

SInt16 isabort(UInt32 now) {
    // A terminating signal ends the player whatever the time (the headless
    // clock stands still while a script runs).
    veltermination::check();
    UInt32 t = now ? now : TickCount();
    if (t <= nextabortcheck) return 0;
    // A look at tick 1000 stores 1030, so the next one happens at 1031 or later.
    nextabortcheck = t + pollinterval;

    if (!CheckEventQueueForUserCancel()) return 0;
    mainglobals.interrupted = 1;
    if (!mainglobals.allowinterrupts) return 0;  // the cancel is only recorded
    FlushEvents(everyEvent, 0);
    if (!(GetCurrentKeyModifiers() & optionKey)) {
        aborting = true;
        return userabort;
    }

    // Option held: the cancel turns script tracing on instead of aborting.
    if (!mainglobals.tracing && nomemory(tracingmemory)) return errnomemory;
    starttracing();
    return 0;
}

SInt16 isclick() {
    if (mainglobals.suspended) return userabort;
    UInt32 now = TickCount();
    if (now <= nextclickcheck) return 0;
    nextclickcheck = now + pollinterval;
    // The next look is already put off here, so a drag uses up its turn.
    if (mainglobals.curdrag) return 0;
    return EventAvail(mDownMask, nullptr) ? userabort : 0;
}

void pollsnow() { nextabortcheck = nextclickcheck = 0; }
