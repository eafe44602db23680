#include "platform/events.h"

#include "platform/helptags.h"

#include "platform/aebus.h"
#include "platform/drag.h"

#include "platform/host.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/termination.h"
#include "platform/timemanager.h"
#include "platform/wakeups.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <deque>

namespace {

constexpr std::size_t capacity = 64;

constexpr UInt32 doubleclickticks = 30;
constexpr UInt32 caretticks = 32;
constexpr UInt64 ticknanoseconds = 1000000000ull / 60;

struct EventState {
    std::deque<EventRecord> queue;
    KeyMap keys = {};
    Point mouse = {0, 0};
    bool button = false;
    velevents::EventSource activate = nullptr;
    velevents::EventSource update = nullptr;
};

EventState& state() {
    static EventState s;
    return s;
}

// everyEvent also takes the player's own kinds above 15; high-level events
// answer to their own bit.
inline bool inmask(EventMask mask, EventKind what) {
    if (what == kHighLevelEvent) return mask & highLevelEventMask;
    return mask == everyEvent || (what < 16 && (mask & (1u << what)));
}

bool keydown(const KeyMap keys, UInt8 code) { return code < 128 && (keys[code >> 3] >> (code & 7)) & 1; }

void fillnull(EventRecord* e) {
    e->what = nullEvent;
    e->message = 0;
    e->when = TickCount();
    e->where = state().mouse;
    e->modifiers = GetCurrentKeyModifiers();
}

// The oldest queued event whose kind is in the mask.
std::deque<EventRecord>::iterator findevent(EventMask mask) {
    auto& q = state().queue;
    return std::find_if(q.begin(), q.end(), [mask](const EventRecord& e) { return inmask(mask, e.what); });
}

// The next event of the mask: activate events, the queue, then updates.
bool take(EventMask mask, EventRecord* e, bool remove) {
    EventState& s = state();
    if (s.activate && s.activate(mask, e, remove)) return true;
    auto it = findevent(mask);
    if (it != s.queue.end()) {
        if (e) *e = *it;
        if (remove) s.queue.erase(it);
        return true;
    }
    return s.update && s.update(mask, e, remove);
}

// The ticks until the idle steps of the event layer itself (animating
// controls, help tags) have something to do: a wait pumps no longer.
UInt32 ownidle() {
    UInt32 wait = 0xFFFFFFFF;
    const UInt32 now = TickCount();
    for (auto due : {&velcontrols::nextdue, &velhelp::nextdue}) {
        UInt32 tick = 0;
        if (due(&tick)) wait = std::min(wait, SInt32(tick - now) > 0 ? tick - now : 0);
    }
    return wait;
}

bool mouseupwaiting() {
    const auto& q = state().queue;
    return std::any_of(q.begin(), q.end(), [](const EventRecord& e) { return e.what == mouseUp; });
}

} // namespace

OSErr PostEvent(EventKind eventNum, UInt32 eventMsg) {
    EventRecord e;
    e.what = eventNum;
    e.message = eventMsg;
    e.when = TickCount();
    e.where = state().mouse;
    e.modifiers = GetCurrentKeyModifiers();
    velevents::postrecord(e);
    return noErr;
}

Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent) {
    EventRecord scratch;
    EventRecord* e = theEvent ? theEvent : &scratch;
    if (take(eventMask, e, true)) return true;
    velevents::pump(0);
    if (take(eventMask, e, true)) return true;
    fillnull(e);
    return false;
}

Boolean EventAvail(EventMask eventMask, EventRecord* theEvent) {
    EventRecord scratch;
    EventRecord* e = theEvent ? theEvent : &scratch;
    if (take(eventMask, e, false)) return true;
    velevents::pump(0);
    if (take(eventMask, e, false)) return true;
    fillnull(e);
    return false;
}

Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, RgnHandle mouseRgn) {
    EventRecord scratch;
    EventRecord* e = theEvent ? theEvent : &scratch;
    UInt32 start = TickCount();
    // Other programs find the player by its name in every wait, whatever
    // loop waits (a dialog's, a file chooser's): the name is answered here,
    // and the events they send wait for the main loop.
    velaebus::answerplayernames();
    // A wake of the watcher (a call from another program, say) ends the wait
    // with a null event, so that the loop looks at what woke it: a wake that
    // came since the last wait ended too, between the loop's look and this
    // wait, since the watcher does not tell it again (the descriptor is not
    // polled until its owner has read it).
    static unsigned answered = 0;  // the wakes counted when a wait last ended
    const unsigned wakes = answered;
    struct ending {
        ~ending() { answered = velwakeups::wakes(); }
    } const end;
    // So does a move of the mouse: the caller sets the cursor for where it
    // went, whatever the sleep it asked for.
    const Point from = state().mouse;
    bool pumped = false;
    // Input comes before updates. The update of the window whose update was
    // answered last comes again only after a look for input: a window that
    // marks itself for redrawing while it draws would otherwise be answered
    // for ever, and no key, click, tick or terminating signal would come in.
    static UInt32 updatedlast = 0;
    bool held = false;
    for (;;) {
        // Drops from other programs reach their window's handlers here.
        veldrag::runhostdrops();
        if (take(eventMask, e, false)) {
            const bool again = e->what == updateEvt && e->message == updatedlast && !pumped;
            if (!again) {
                // An update stays until its window is drawn: only other
                // events are taken off their queue.
                if (e->what != updateEvt) take(eventMask, e, true);
                updatedlast = e->what == updateEvt ? e->message : 0;
                return true;
            }
            held = true;
        }
        if (mouseRgn && !PtInRgn(state().mouse, mouseRgn) && (eventMask & osMask)) {
            updatedlast = 0;
            fillnull(e);
            e->what = osEvt;
            e->message = UInt32(mouseMovedMessage) << 24;
            return true;
        }
        UInt32 waited = TickCount() - start;
        const Point mouse = state().mouse;
        const bool moved = mouse.h != from.h || mouse.v != from.v;
        if (pumped && (waited >= sleep || velwakeups::wakes() != wakes || moved)) break;
        velcontrols::idle();
        velhelp::idle();
        // Before a wait, all that was drawn shows: nothing else shows it until the wait ends.
        // A window redrawn again at once waits a tick for input, as a screen refreshes.
        const UInt32 wait = pumped ? std::min(sleep - waited, ownidle()) : held ? 1 : 0;
        velscreen::update(wait > 0);
        velevents::pump(wait);
        veldrag::runhostdrops();
        pumped = true;
    }
    updatedlast = 0;
    fillnull(e);
    return false;
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
    auto& q = state().queue;
    for (auto it = q.begin(); it != q.end();) {
        if (it->what == kHighLevelEvent) {
            ++it;
            continue;
        }
        if (inmask(stopMask, it->what)) break;
        it = inmask(whichMask, it->what) ? q.erase(it) : it + 1;
    }
}

Boolean CheckEventQueueForUserCancel() {
    // A terminating signal ends a running script too.
    veltermination::check();
    // Only a command-period is looked for: the host delivers no other input.
    if (velhost::Host* host = velhost::current())
        host->pollcancel();
    else
        velevents::pump(0);
    auto& q = state().queue;
    auto it = std::find_if(q.begin(), q.end(), [](const EventRecord& e) {
        return (e.what == keyDown || e.what == autoKey) && (e.modifiers & cmdKey) &&
               (e.message & 0xFF) == '.';
    });
    if (it == q.end()) return false;
    q.erase(it);
    return true;
}

void GetKeys(KeyMap theKeys) { std::memcpy(theKeys, state().keys, sizeof(KeyMap)); }

UInt16 GetCurrentKeyModifiers() {
    const EventState& s = state();
    UInt16 mods = s.button ? 0 : btnState;
    if (keydown(s.keys, kKeyCommand)) mods |= cmdKey;
    if (keydown(s.keys, kKeyShift) || keydown(s.keys, kKeyRightShift)) mods |= shiftKey;
    if (keydown(s.keys, kKeyCapsLock)) mods |= alphaLock;
    if (keydown(s.keys, kKeyOption) || keydown(s.keys, kKeyRightOption)) mods |= optionKey;
    if (keydown(s.keys, kKeyControl) || keydown(s.keys, kKeyRightControl)) mods |= controlKey;
    return mods;
}

namespace {
const velevents::MouseSource* replayed = nullptr;
int mousewaits = 0;
int modalwaits = 0;

// Takes in input for a caller that waits on the mouse button.
void pumpformouse() {
    ++mousewaits;
    velevents::pump(0);
    --mousewaits;
}
} // namespace

namespace velevents {
void setmousesource(const MouseSource* source) { replayed = source; }
const MouseSource* mousesource() { return replayed; }
bool waitingforuser() { return mousewaits > 0 || modalwaits > 0; }
UserWait::UserWait() { ++modalwaits; }
UserWait::~UserWait() { --modalwaits; }

bool buttonnow() {
    if (replayed) return replayed->downnow ? replayed->downnow() : replayed->down();
    pump(0);
    return state().button;
}

Point mousenow() {
    if (replayed) return replayed->wherenow ? replayed->wherenow() : replayed->where();
    return state().mouse;
}

namespace {
void (*nouser)() = nullptr;
}

namespace detail {
constinit Looks looked{};

bool handpass(const Looks& atstart) {
    const velhost::Host* host = velhost::current();
    if (host && host->quitplayed() && looked.clock == atstart.clock && nouser) nouser();
    const UserWait waiting;
    pump(0);
    return true;
}
} // namespace detail

void setnouser(void (*procedure)()) { nouser = procedure; }
} // namespace velevents

Boolean Button() {
    if (replayed) return replayed->down();
    pumpformouse();
    return state().button;
}

void GetMouse(Point* mouseLoc) {
    if (!mouseLoc) return;
    *mouseLoc = replayed ? replayed->where() : state().mouse;
    if (GetQDPort()) GlobalToLocal(mouseLoc);
}

void GetGlobalMouse(Point* globalMouse) {
    if (globalMouse) *globalMouse = replayed ? replayed->where() : state().mouse;
}

// A tracking loop asks StillDown or WaitMouseUp on each pass: what it drew
// meanwhile (a button shown pressed, a rubber band, a stroke) reaches the
// screen first, as it would under the hand. Button alone, which callers ask
// in passing, leaves the screen to the event loop.
Boolean StillDown() {
    if (replayed) return replayed->down();
    velscreen::update();
    pumpformouse();
    return state().button && !mouseupwaiting();
}

Boolean WaitMouseUp() {
    if (replayed) return replayed->down();
    velscreen::update();
    pumpformouse();
    if (velevents::tracking()) return true;
    velevents::endtracking();
    return false;
}

UInt32 GetDblTime() { return doubleclickticks; }
UInt32 GetCaretTime() { return caretticks; }

namespace velevents {

void setmouse(Point where) { state().mouse = where; }
void setbutton(bool down) { state().button = down; }

void setkey(UInt8 keycode, bool down) {
    if (keycode >= 128) return;
    UInt8& byte = state().keys[keycode >> 3];
    UInt8 bit = UInt8(1u << (keycode & 7));
    byte = down ? UInt8(byte | bit) : UInt8(byte & ~bit);
}

void reset() {
    EventState& s = state();
    s.queue.clear();
    std::memset(s.keys, 0, sizeof s.keys);
    s.button = false;
    s.mouse = {0, 0};
}

std::size_t queuecapacity() { return capacity; }

void postrecord(const EventRecord& event) {
    EventState& s = state();
    if (s.queue.size() >= capacity) {
        // Input makes room first: a high-level event stands for a message
        // that must not be lost.
        auto oldest = std::find_if(s.queue.begin(), s.queue.end(),
                                   [](const EventRecord& e) { return e.what != kHighLevelEvent; });
        s.queue.erase(oldest == s.queue.end() ? s.queue.begin() : oldest);
    }
    s.queue.push_back(event);
    if (velhost::Host* host = velhost::current()) host->wake();
}

void posthighlevel(UInt32 eventclass, UInt32 id) {
    EventRecord e{};
    e.what = kHighLevelEvent;
    e.message = eventclass;
    e.when = TickCount();
    e.where = Point{SInt16(id >> 16), SInt16(id & 0xFFFF)};
    e.modifiers = GetCurrentKeyModifiers();
    postrecord(e);
}

UInt32 highlevelid(const EventRecord& event) {
    return (UInt32(UInt16(event.where.v)) << 16) | UInt16(event.where.h);
}

bool tracking() { return replayed ? replayed->down() : state().button && !mouseupwaiting(); }
bool buttondown() { return state().button; }

void endtracking() {
    auto& q = state().queue;
    auto it = std::find_if(q.begin(), q.end(), [](const EventRecord& e) { return e.what == mouseUp; });
    if (it != q.end()) q.erase(it);
}

bool waiting(EventMask mask) { return findevent(mask) != state().queue.end(); }

void setsources(EventSource activate, EventSource update) {
    state().activate = activate;
    state().update = update;
}

void pump(UInt32 timeoutticks) {
    veltermination::check();
    veltimers::firedue();
    FSDeliverVolumeEvents();
    UInt32 wait = timeoutticks;
    if (auto due = veltimers::nextdue()) {
        // The tick at which the timer falls due, rounded up.
        constexpr UInt64 second = 1000000000ull;
        UInt64 dueticks = (*due / second) * 60 + ((*due % second) * 60 + second - 1) / second;
        UInt64 now = TickCount();
        wait = UInt32(std::min<UInt64>(wait, dueticks > now ? dueticks - now : 0));
    }
    if (velhost::Host* host = velhost::current()) {
        host->pump(wait);
    } else if (wait > 0) {
        // No host, no input: the wait passes as time.
        if (velclock::mode() == velclock::Mode::manual)
            velclock::advance(wait);
        else
            std::this_thread::sleep_for(std::chrono::nanoseconds(UInt64(wait) * ticknanoseconds));
    }
    veltermination::check();
    veltimers::firedue();
}

} // namespace velevents
