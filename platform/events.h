// The classic event record, event kinds, and the system event queue with the
// keyboard and mouse state behind it. The host layer feeds input through the
// setters of namespace velevents; the player reads it through the classic calls.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

#pragma pack(push, 2)
struct EventRecord {
    UInt16 what;
    UInt32 message;
    UInt32 when;
    Point where;
    UInt16 modifiers;
};
#pragma pack(pop)
static_assert(sizeof(EventRecord) == 16);

enum : UInt16 {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23,
    wheelEvt = 127,  // the player's own kind for mouse-wheel motion
};

enum : UInt16 {
    everyEvent = 0xFFFF,
    mDownMask = 1 << mouseDown,
    mUpMask = 1 << mouseUp,
    keyDownMask = 1 << keyDown,
    keyUpMask = 1 << keyUp,
    autoKeyMask = 1 << autoKey,
    updateMask = 1 << updateEvt,
    diskMask = 1 << diskEvt,
    activMask = 1 << activateEvt,
    osMask = 1 << osEvt,
    highLevelEventMask = 0x0400,
};

// Modifier bits of EventRecord.modifiers.
enum : UInt16 {
    activeFlag = 0x0001,
    btnState = 0x0080,
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};

// Virtual key codes of the modifier keys (bit positions in the key map).
enum : UInt8 {
    kKeyCommand = 0x37,
    kKeyShift = 0x38,
    kKeyCapsLock = 0x39,
    kKeyOption = 0x3A,
    kKeyControl = 0x3B,
    kKeyRightShift = 0x3C,
    kKeyRightOption = 0x3D,
    kKeyRightControl = 0x3E,
};

using EventKind = UInt16;
using EventMask = UInt16;
// 128 keys, one bit each: key code k is bit (k mod 8) of byte k / 8.
using KeyMap = UInt8[16];

// --- the system event queue ----------------------------------------------
// Appends an event of the kind with the message; its time, mouse position and
// modifiers are taken from the current state. A full queue drops an event as
// postrecord does. Every kind is enabled: answers noErr.
[[nodiscard]] OSErr PostEvent(EventKind eventNum, UInt32 eventMsg);
// Removes and returns the oldest event whose kind is in the mask. Without one
// it fills a null event (time, mouse, modifiers) and answers false.
Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent);
// The same without removing the event.
Boolean EventAvail(EventMask eventMask, EventRecord* theEvent);
// Removes the events of whichMask from the oldest on, stopping at the first of stopMask; high-level events stay
// and stop nothing, whatever the masks (the toolbox queued them apart: a flush of input never loses them).
void FlushEvents(EventMask whichMask, EventMask stopMask);
// True when a command-period key press is waiting (a key-down or auto-key
// with the command key and the character "."), input taken in first; that
// event is removed.
Boolean CheckEventQueueForUserCancel();

// --- keyboard and mouse state --------------------------------------------
void GetKeys(KeyMap theKeys);
// The modifier bits of an event record for the current keys and button:
// btnState is set while the button is up.
UInt16 GetCurrentKeyModifiers();
// True while the mouse button is down (input waiting is taken in first).
Boolean Button();
// The mouse position in the local coordinates of the current port (global
// without one); GetGlobalMouse gives it in global coordinates.
void GetMouse(Point* mouseLoc);
void GetGlobalMouse(Point* globalMouse);
// True while the button is down and no mouse-up is waiting; WaitMouseUp also
// removes a waiting mouse-up. Tracking loops call these: they take in the
// host's input first.
Boolean StillDown();
Boolean WaitMouseUp();

// --- waiting -----------------------------------------------------------------
// osEvt messages: the top byte tells which.
enum : UInt32 {
    suspendResumeMessage = 0x01,
    mouseMovedMessage = 0xFA,
    resumeFlag = 1,            // bit 0 of a suspend/resume message: a resume
    convertClipboardFlag = 2,  // bit 1: the clipboard changed meanwhile
};
// Takes the next event of the mask as GetNextEvent does (activate events
// first, then the queue, then window updates). Without one it brings the
// screen up to date and lets the host wait for input for up to sleep ticks:
// timers fire meanwhile and a posted event ends the wait, as does a move of
// the mouse (with a null event). With mouseRgn (a global region, may be null)
// an osEvt with mouseMovedMessage comes when the mouse is outside it. False,
// with a null event, when nothing came in time or the mouse moved.
// The headless host never waits: its clock jumps instead.
Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, RgnHandle mouseRgn);
// The longest interval between the clicks of a double click, and the caret's
// blink interval, in ticks.
UInt32 GetDblTime();
UInt32 GetCaretTime();

namespace velevents {
// Called by the input layer as input arrives.
void setmouse(Point where);
void setbutton(bool down);
void setkey(UInt8 keycode, bool down);
// Appends an event as it is given (the input layer's events carry the time, place and modifiers of
// their input). A full queue drops its oldest event other than a high-level one (the oldest if all are).
void postrecord(const EventRecord& event);
// Posts a high-level event of the class and ID: the ID rides in the record's
// where, as highlevelid reads it back.
void posthighlevel(UInt32 eventclass, UInt32 id);
UInt32 highlevelid(const EventRecord& event);
// Empties the queue and releases every key and the button (start and tests).
void reset();
std::size_t queuecapacity();

// Events made when asked rather than queued: the window manager gives
// activate events (taken before the queue) and update events (after it).
// Each answers whether it has an event of the mask, filling the record and
// consuming it when remove is set.
using EventSource = Boolean (*)(EventMask mask, EventRecord* event, bool remove);
void setsources(EventSource activate, EventSource update);

// For tracking loops that take in input themselves (pump): true while the
// button is down and no mouse-up waits (or the replayed mouse's button is
// down); endtracking removes the mouse-up.
bool tracking();
bool buttondown();  // the button's state, input not taken in
void endtracking();
// True when an event of the mask is queued (input is not taken in).
bool waiting(EventMask mask);

// Takes in waiting input and fires due timers; with a timeout (ticks) waits
// up to that long for input, less when a timer falls due first.
void pump(UInt32 timeoutticks);

// A replayed mouse for simulated clicks and drags: while one is set,
// Button, StillDown, WaitMouseUp, tracking and GetMouse answer from it instead of the
// host's mouse (position in global coordinates), so that every tracking
// loop, the controls' own included, follows the replay. setmousesource(nullptr)
// goes back to the host's mouse.
struct MouseSource {
    bool (*down)();              // the button counts as down
    Point (*where)();            // the mouse, global; may advance a replayed path
    // The button and the mouse as the replay stands, for a look in passing:
    // the path is not moved on and a held button not let go by being asked
    // (none: down and where, which then must not move anything either).
    bool (*downnow)() = nullptr;
    Point (*wherenow)() = nullptr;
};
void setmousesource(const MouseSource* source);
const MouseSource* mousesource();
// True while the user is waited for, not a handler: Button, StillDown or
// WaitMouseUp takes in input (a tracking loop waits on the hand), or a modal
// loop (a dialog, an alert, an open menu) or a script's loop on the hand
// holds a UserWait.
bool waitingforuser();
// The button and the mouse (global) for a look in passing (a script's look
// at the mouse): the button takes in waiting input, the mouse is where the
// input taken in last left it, and neither look is a wait for the user (a
// headless run plays no step to it). A replayed mouse answers as it stands:
// the look moves its path no further.
bool buttonnow();
Point mousenow();

// What scripts looked at, counted by the words that read it: the user's hand
// (the mouse, a click, the modifier keys) and what moves by itself (the
// clock, a sound playing).
struct Looks {
    UInt32 hand = 0;
    UInt32 clock = 0;
};
namespace detail {
extern constinit Looks looked;
bool handpass(const Looks& atstart);
} // namespace detail
inline Looks looks() { return detail::looked; }
inline void lookedathand() { ++detail::looked.hand; }
inline void lookedatclock() { ++detail::looked.clock; }
// The end of a pass of a script's loop that only a change can end (repeat
// forever, until or while; wait until or while), given the looks at the
// pass's start. A pass that looked at the hand waits for the user, as a
// tracking loop does: the input is taken in as the user's (a headless run
// plays its next step to it). When no user can come any more (the input
// ended with a quit) and the pass looked at nothing that moves by itself,
// nothing can end the loop: the procedure set by setnouser runs (it ends the
// run). True when the pass looked at the hand.
inline bool looppass(const Looks& atstart) {
    return detail::looked.hand != atstart.hand && detail::handpass(atstart);
}
void setnouser(void (*procedure)());

// Held by a loop while it waits for the user: a modal loop for an answer,
// a command for a click, a script's loop on the hand.
class UserWait {
public:
    UserWait();
    ~UserWait();
    UserWait(const UserWait&) = delete;
    UserWait& operator=(const UserWait&) = delete;
};
} // namespace velevents
