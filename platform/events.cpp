#include "platform/events.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

constexpr std::size_t capacity = 64;

struct EventState {
    std::deque<EventRecord> queue;
    KeyMap keys = {};
    Point mouse = {0, 0};
    bool button = false;
};

EventState& state() {
    static EventState s;
    return s;
}

// everyEvent also takes the player's own kinds above 15.
inline bool inmask(EventMask mask, EventKind what) {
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

} // namespace

OSErr PostEvent(EventKind eventNum, UInt32 eventMsg) {
    EventState& s = state();
    if (s.queue.size() >= capacity) s.queue.pop_front();
    EventRecord e;
    e.what = eventNum;
    e.message = eventMsg;
    e.when = TickCount();
    e.where = s.mouse;
    e.modifiers = GetCurrentKeyModifiers();
    s.queue.push_back(e);
    return noErr;
}

Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent) {
    auto it = findevent(eventMask);
    if (it == state().queue.end()) {
        if (theEvent) fillnull(theEvent);
        return false;
    }
    if (theEvent) *theEvent = *it;
    state().queue.erase(it);
    return true;
}

Boolean EventAvail(EventMask eventMask, EventRecord* theEvent) {
    auto it = findevent(eventMask);
    if (it == state().queue.end()) {
        if (theEvent) fillnull(theEvent);
        return false;
    }
    if (theEvent) *theEvent = *it;
    return true;
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
    auto& q = state().queue;
    for (auto it = q.begin(); it != q.end();) {
        if (inmask(stopMask, it->what)) break;
        it = inmask(whichMask, it->what) ? q.erase(it) : it + 1;
    }
}

Boolean CheckEventQueueForUserCancel() {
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

Boolean Button() { return state().button; }

void GetMouse(Point* mouseLoc) {
    if (mouseLoc) *mouseLoc = state().mouse;
}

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

} // namespace velevents
