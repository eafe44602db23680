/*
 * Keeps events, targets, handlers and timers in one shared State, in which ids stand for
 * everything, so an id that has gone is looked up and refused rather than followed. A sent event
 * gets a list of handlers, gathered from its target up through the parents, and these are asked in
 * turn until one answers something other than eventNotHandledErr; a handler may run the rest of
 * the list itself through CallNextEventHandler. Timers sit on veltimers, which holds one pending
 * call per timer; each firing finds its timer again by id and sets the next call before running
 * the procedure. Procedures may therefore remove handlers, timers or targets while they run.
 */
#include "platform/eventhandlers.h"

#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/timemanager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// The application target has no entry in the parents table, which is what ends the walk in
// chainfor. Code that checks whether a target is known has to name it separately.
constexpr EventTargetRef applicationtarget{1};
constexpr EventLoopRef mainloop{1};

struct Parameter {
    EventParamType type;
    std::vector<UInt8> bytes;
};

struct EventObject {
    UInt32 eventclass;
    UInt32 kind;
    EventTime when;
    UInt32 retains = 1;
    std::map<EventParamName, Parameter> parameters;
};

struct Handler {
    EventTargetRef target;
    EventHandlerUPP proc;
    void* userdata;
    std::vector<EventTypeSpec> types;
    UInt64 order;  // install order: later ones are asked first
};

// One dispatch in progress: the handlers to ask in order, and where it stands.
struct Dispatch {
    // Ids rather than pointers, so run can notice that a handler was removed after the list was
    // made.
    std::vector<EventHandlerRef> chain;
    // Index of the handler now running; CallNextEventHandler goes on from position + 1.
    std::size_t position = 0;
    bool passedon = false;  // the running handler called CallNextEventHandler
};

// An ordinary timer has proc set and an idle timer has idleproc; the firing in schedule chooses
// its path by idleproc.
struct Timer {
    EventLoopTimerUPP proc;
    void* userdata;
    double interval;  // seconds; 0 fires once
    // The pending call in veltimers, 0 when none is set. A timer that has fired once stays in the
    // table with 0 here until it is removed, so it can be set again.
    veltimers::Id scheduled = 0;
    // An idle timer: its procedure, the user's idle time it waits for, and
    // the tick that time counts from (its install, or the start it reported).
    EventLoopIdleTimerUPP idleproc = nullptr;
    UInt32 delay = 0;  // ticks
    UInt32 since = 0;
    bool started = false;  // reported the start of the idle time going on
};

struct State {
    std::unordered_map<EventRef, EventObject> events;
    EventRef nextevent{1};
    std::unordered_map<EventHandlerRef, Handler> handlers;
    // The handlers of each target, in install order, so that a dispatch and a
    // dropped target look only at their own.
    std::unordered_map<EventTargetRef, std::vector<EventHandlerRef>> bytarget;
    EventHandlerRef nexthandler{1};
    UInt64 nextorder = 0;
    // Targets of windows, controls and menus by (kind, id), and their parents.
    std::map<std::pair<int, UInt32>, EventTargetRef> targets;
    // Lets droptarget find the entry in targets from the target alone.
    std::unordered_map<EventTargetRef, std::pair<int, UInt32>> keys;  // the other way round
    std::unordered_map<EventTargetRef, EventTargetRef> parents;
    EventTargetRef nexttarget{applicationtarget.id + 1};
    // Points at Dispatch objects on the stack of run or its callers, so an entry may exist only
    // while its handler is running.
    std::unordered_map<EventHandlerCallRef, Dispatch*> calls;
    EventHandlerCallRef nextcall{1};
    std::unordered_map<EventLoopTimerRef, Timer> timers;
    EventLoopTimerRef nexttimer{1};
};

// Built at first use, so it does not depend on the order in which static objects of different
// files are set up. No lock guards it.
State& state() {
    static State s;
    return s;
}

// The pointer stays good while other events are added, but not once this event's last retain is
// released.
EventObject* eventof(EventRef e) {
    auto it = state().events.find(e);
    return it == state().events.end() ? nullptr : &it->second;
}

// Makes the target at the first request and gives the same one until droptarget. The kind is part
// of the key, so a window and a menu that share an id still get different targets. Id 0 gives
// target 0, which installing and sending refuse.
EventTargetRef targetfor(int kind, UInt32 id) {
    if (!id) return 0;
    State& s = state();
    auto [it, fresh] = s.targets.try_emplace({kind, id}, EventTargetRef());
    if (fresh) {
        it->second = issueid(s.nexttarget);
        // Each new target starts directly under the application; setparent can move it afterwards.
        s.parents[it->second] = applicationtarget;
        s.keys[it->second] = {kind, id};
    }
    return it->second;
}

bool wants(const Handler& h, UInt32 eventclass, UInt32 kind) {
    return std::any_of(h.types.begin(), h.types.end(),
                       [&](const EventTypeSpec& t) { return t.eventClass == eventclass && t.eventKind == kind; });
}

// The handlers that want the event, from the target up through its parents,
// newest first within each target.
std::vector<EventHandlerRef> chainfor(EventTargetRef target, UInt32 eventclass, UInt32 kind) {
    State& s = state();
    std::vector<EventHandlerRef> chain;
    // The limit of 16 ends the walk even if setparent has made a loop of parents, such as a target
    // that is its own parent.
    for (int depth = 0; target && depth < 16; ++depth) {
        // The at() below throws for an id without a handler, so whatever erases a handler must
        // also take it out of bytarget.
        if (auto own = s.bytarget.find(target); own != s.bytarget.end())
            for (auto ref = own->second.rbegin(); ref != own->second.rend(); ++ref)
                if (wants(s.handlers.at(*ref), eventclass, kind)) chain.push_back(*ref);
        auto parent = s.parents.find(target);
        target = parent == s.parents.end() ? 0 : parent->second;
    }
    return chain;
}

// Any answer but eventNotHandledErr ends the dispatch, an error just as much as noErr.
OSStatus run(Dispatch& d, EventRef event) {
    State& s = state();
    for (; d.position < d.chain.size(); ++d.position) {
        auto it = s.handlers.find(d.chain[d.position]);
        if (it == s.handlers.end()) continue;  // removed meanwhile
        // A copy, because the procedure may remove this very handler and so erase the table entry.
        Handler h = it->second;
        // Each handler call gets its own id, which is erased on return. A handler that keeps it
        // and uses it later gets paramErr instead of reaching a finished dispatch.
        EventHandlerCallRef call = issueid(s.nextcall);
        s.calls[call] = &d;
        d.passedon = false;
        OSStatus result = h.proc ? h.proc(call, event, h.userdata) : eventNotHandledErr;
        s.calls.erase(call);
        // Once the handler has passed the event on, the later handlers have been asked already, so
        // even eventNotHandledErr is final here; going on would ask them twice.
        if (d.passedon || result != eventNotHandledErr) return result;
    }
    return eventNotHandledErr;
}

void idlelook(EventLoopTimerRef ref);

// Cancels the call already pending before setting another, so a timer never has two. Negative
// seconds leave it with none. The id must already be in the table, since the lookup would
// otherwise create an empty timer.
void schedule(EventLoopTimerRef ref, double seconds) {
    Timer& t = state().timers[ref];
    veltimers::cancel(t.scheduled);
    t.scheduled = 0;
    if (seconds < 0) return;
    // Seconds become nanoseconds of up-time: 0.25 adds 250000000. The time counts from now, so a
    // repeating timer that fires late does not catch up.
    AbsoluteTime due = UpTime() + AbsoluteTime(std::llround(seconds * 1e9));
    t.scheduled = veltimers::schedule(due, [ref] {
        State& s = state();
        // Only the id is captured, so a timer that has gone by now is simply not found.
        auto it = s.timers.find(ref);
        if (it == s.timers.end()) return;
        it->second.scheduled = 0;
        if (it->second.idleproc) return idlelook(ref);
        // Set before the procedure runs, so that a removal or a new fire time asked for inside it
        // has the last word.
        if (it->second.interval > 0) schedule(ref, it->second.interval);
        // The procedure may remove its own timer, which would destroy the entry.
        Timer copy = it->second;
        if (copy.proc) copy.proc(ref, copy.userdata);
    });
}

// An idle timer looks at the user's idle time: it starts once that reaches
// its delay, reports idling every interval while the user stays idle, and
// after the user's input waits for the delay again.
void idlelook(EventLoopTimerRef ref) {
    Timer& t = state().timers[ref];
    const UInt32 now = TickCount(), idle = velinput::idleticks(t.since);
    // Say the start was reported at tick 1000 and it is now 1300: an idle time of 120 is less than
    // 300, so there was input in between. The same look then goes on as for a timer that has not
    // started.
    if (t.started && idle < now - t.since) t.started = false;  // the user gave input since the start
    const double look = t.interval > 0 ? t.interval : t.delay / 60.0;
    EventLoopIdleTimerMessage message = kEventLoopIdleTimerIdling;
    if (!t.started) {
        // Sleeps just for what is left: with a delay of 600 ticks and 150 idle, the next look
        // comes in 450 / 60 = 7.5 seconds.
        if (idle < t.delay) return schedule(ref, (t.delay - idle) / 60.0);
        t.started = true;
        // Idle time now counts from this report, which lets the test above tell later input from
        // earlier input.
        t.since = now;
        message = kEventLoopIdleTimerStarted;
    } else if (t.interval <= 0) {
        return schedule(ref, look);  // only to notice the user's next input
    }
    // As with ordinary timers, the next look is set and the timer copied before the call, because
    // the procedure may set or remove it.
    schedule(ref, look);
    const Timer copy = t;
    copy.idleproc(ref, message, copy.userdata);
}

// Leaves out as it was when the event lacks the parameter or has it in another type, so callers
// put their default in it first.
template <class T> bool parameter(EventRef e, EventParamName name, EventParamType type, T& out) {
    return GetEventParameter(e, name, type, nullptr, sizeof(T), nullptr, &out) == noErr;
}

} // namespace

// --- events ------------------------------------------------------------------------------

OSStatus CreateEvent(const void*, UInt32 inClassID, UInt32 inKind, EventTime inWhen, EventAttributes,
                     EventRef* outEvent) {
    if (!outEvent) return paramErr;
    State& s = state();
    EventRef ref = issueid(s.nextevent);
    // A time of 0 stands for now, so an event cannot be given the time 0 itself.
    s.events[ref] = EventObject{inClassID, inKind, inWhen != 0 ? inWhen : GetCurrentEventTime(), 1, {}};
    *outEvent = ref;
    return noErr;
}

EventRef RetainEvent(EventRef inEvent) {
    if (EventObject* e = eventof(inEvent)) ++e->retains;
    return inEvent;
}

// The last release frees the event with its parameters; releasing an unknown event does nothing.
void ReleaseEvent(EventRef inEvent) {
    EventObject* e = eventof(inEvent);
    if (e && --e->retains == 0) state().events.erase(inEvent);
}

UInt32 GetEventRetainCount(EventRef inEvent) {
    EventObject* e = eventof(inEvent);
    return e ? e->retains : 0;
}

// Unknown events give 0, which matches no class here, so the tests further down can compare
// without checking the event first.
UInt32 GetEventClass(EventRef inEvent) {
    EventObject* e = eventof(inEvent);
    return e ? e->eventclass : 0;
}

UInt32 GetEventKind(EventRef inEvent) {
    EventObject* e = eventof(inEvent);
    return e ? e->kind : 0;
}

EventTime GetEventTime(EventRef inEvent) {
    EventObject* e = eventof(inEvent);
    return e ? e->when : 0;
}

EventTime GetCurrentEventTime() { return double(UpTime()) / 1e9; }

OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, UInt32 inSize,
                           const void* inDataPtr) {
    EventObject* e = eventof(inEvent);
    // Null data is accepted with size 0 and stores an empty parameter.
    if (!e || (inSize && !inDataPtr)) return paramErr;
    const UInt8* bytes = static_cast<const UInt8*>(inDataPtr);
    // The bytes are copied, and a name holds one value: setting it again replaces both the bytes
    // and the type.
    e->parameters[inName] = Parameter{inType, std::vector<UInt8>(bytes, bytes + inSize)};
    return noErr;
}

OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, UInt32 inBufferSize, UInt32* outActualSize,
                           void* outData) {
    EventObject* e = eventof(inEvent);
    if (!e) return paramErr;
    auto it = e->parameters.find(inName);
    if (it == e->parameters.end()) return eventParameterNotFoundErr;
    const Parameter& p = it->second;
    // Types must match exactly, as nothing is converted. Refusals come before any output is
    // written, and wheelof relies on that to keep its defaults.
    if (inDesiredType != typeWildCard && inDesiredType != p.type) return eventParameterNotFoundErr;
    if (outActualType) *outActualType = p.type;
    // The whole stored size, even if less is copied: a 4-byte buffer for an 8-byte rectangle gets
    // 4 bytes and is told 8. With outData null this asks for the size alone.
    if (outActualSize) *outActualSize = UInt32(p.bytes.size());
    if (outData) std::memcpy(outData, p.bytes.data(), std::min<std::size_t>(inBufferSize, p.bytes.size()));
    return noErr;
}

// --- targets and handlers ---------------------------------------------------------------------

EventTargetRef GetApplicationEventTarget() { return applicationtarget; }
EventTargetRef GetWindowEventTarget(WindowRef inWindow) { return targetfor(1, inWindow.id); }
EventTargetRef GetControlEventTarget(ControlRef inControl) { return targetfor(2, inControl.id); }
EventTargetRef GetMenuEventTarget(MenuRef inMenu) { return targetfor(3, inMenu.id); }

OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, UInt32 inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef) {
    State& s = state();
    // A target that droptarget has forgotten is no longer in parents, so it is refused here.
    bool known = inTarget == applicationtarget || s.parents.count(inTarget);
    if (!known || !inHandler || (inNumTypes && !inList)) return paramErr;
    EventHandlerRef ref = issueid(s.nexthandler);
    s.handlers[ref] = Handler{inTarget, inHandler, inUserData, std::vector<EventTypeSpec>(inList, inList + inNumTypes),
                              s.nextorder++};
    // Appending keeps the list in install order; chainfor reads it backwards to ask the newest
    // first.
    s.bytarget[inTarget].push_back(ref);
    if (outRef) *outRef = ref;
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef) {
    State& s = state();
    auto it = s.handlers.find(inHandlerRef);
    if (it == s.handlers.end()) return paramErr;
    // The target's list must lose the id together with the handler table, or the next chainfor for
    // this target would throw.
    auto own = s.bytarget.find(it->second.target);
    if (own != s.bytarget.end()) {
        std::erase(own->second, inHandlerRef);
        if (own->second.empty()) s.bytarget.erase(own);
    }
    s.handlers.erase(it);
    return noErr;
}

// A type added twice does no harm: the handler still enters a chain once. Changes count from the
// next send, since a dispatch under way keeps its list.
OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, UInt32 inNumTypes, const EventTypeSpec* inList) {
    auto it = state().handlers.find(inHandlerRef);
    if (it == state().handlers.end() || (inNumTypes && !inList)) return paramErr;
    it->second.types.insert(it->second.types.end(), inList, inList + inNumTypes);
    return noErr;
}

// Removes every copy of each type given. A handler left with no types stays installed and can be
// given new ones.
OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, UInt32 inNumTypes, const EventTypeSpec* inList) {
    auto it = state().handlers.find(inHandlerRef);
    if (it == state().handlers.end() || (inNumTypes && !inList)) return paramErr;
    auto& types = it->second.types;
    for (UInt32 i = 0; i < inNumTypes; ++i)
        std::erase_if(types, [&](const EventTypeSpec& t) {
            return t.eventClass == inList[i].eventClass && t.eventKind == inList[i].eventKind;
        });
    return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent) {
    auto it = state().calls.find(inCallRef);
    if (it == state().calls.end()) return paramErr;
    Dispatch& d = *it->second;
    if (d.passedon) return eventNotHandledErr;  // the rest was had already
    // The rest gets a Dispatch of its own, so that handlers further down can pass the event on in
    // turn without disturbing this one. In a chain of three, a call from the handler at position 1
    // starts at 2.
    Dispatch rest{d.chain, d.position + 1};
    // Marked before the rest runs, so a second call from the same handler is turned away and run
    // stops after this handler returns.
    d.passedon = true;
    return run(rest, inEvent);
}

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget) {
    EventObject* e = eventof(inEvent);
    if (!e || !inTarget) return paramErr;
    // Holds the event through the dispatch, even if a handler gives up the caller's retain.
    RetainEvent(inEvent);
    // The list is fixed here: a handler installed during the dispatch does not get this event, and
    // one removed before its turn is skipped.
    Dispatch d{chainfor(inTarget, e->eventclass, e->kind)};
    OSStatus result = run(d, inEvent);
    ReleaseEvent(inEvent);
    return result;
}

// --- conversions and tests ------------------------------------------------------------------

Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord* outEvent) {
    EventObject* e = eventof(inEvent);
    if (!e || !outEvent) return false;
    // Filled apart and copied out only at the end, so the caller's record is untouched when the
    // answer is false.
    EventRecord r{};
    // From seconds to ticks of a sixtieth: 2.5 becomes 150.
    r.when = UInt32(std::llround(e->when * 60.0));
    UInt32 modifiers = 0;
    parameter(inEvent, kEventParamKeyModifiers, typeUInt32, modifiers);
    r.modifiers = UInt16(modifiers);
    // The class has to be tested along with the kind, since kinds repeat between classes:
    // mouse-down and raw key-down are both 1.
    if (e->eventclass == kEventClassMouse && (e->kind == kEventMouseDown || e->kind == kEventMouseUp)) {
        r.what = e->kind == kEventMouseDown ? mouseDown : mouseUp;
        Point where{0, 0};
        parameter(inEvent, kEventParamMouseLocation, typeQDPoint, where);
        r.where = where;
    } else if (e->eventclass == kEventClassKeyboard &&
               (e->kind == kEventRawKeyDown || e->kind == kEventRawKeyRepeat || e->kind == kEventRawKeyUp)) {
        r.what = e->kind == kEventRawKeyDown ? keyDown : e->kind == kEventRawKeyRepeat ? autoKey : keyUp;
        UInt32 code = 0;
        char character = 0;
        parameter(inEvent, kEventParamKeyCode, typeUInt32, code);
        parameter(inEvent, kEventParamKeyMacCharCodes, typeChar, character);
        // The key code goes in bits 8 to 15 and the character in bits 0 to 7: code 0x0C with 'q'
        // (0x71) gives 0x0C71. The cast to UInt8 keeps a character above 0x7F from spreading its
        // sign over the code.
        r.message = (UInt32(code & 0xFF) << 8) | UInt8(character);
        // The pointer's place at the time of conversion, not at the time of the key.
        GetGlobalMouse(&r.where);
    } else {
        return false;
    }
    *outEvent = r;
    return true;
}

Boolean IsShowContextualMenuClick(const EventRecord* inEvent) {
    return inEvent && inEvent->what == mouseDown && (inEvent->modifiers & controlKey);
}

Boolean IsShowContextualMenuEvent(EventRef inEvent) {
    if (GetEventClass(inEvent) != kEventClassMouse || GetEventKind(inEvent) != kEventMouseDown) return false;
    // An event that names no button counts as the first one, so the control key decides.
    UInt16 button = kEventMouseButtonPrimary;
    parameter(inEvent, kEventParamMouseButton, typeMouseButton, button);
    if (button != kEventMouseButtonPrimary) return true;
    EventRecord r;
    return ConvertEventRefToEventRecord(inEvent, &r) && IsShowContextualMenuClick(&r);
}

Boolean IsUserCancelEventRef(EventRef inEvent) {
    if (GetEventClass(inEvent) != kEventClassKeyboard) return false;
    UInt32 kind = GetEventKind(inEvent);
    if (kind != kEventRawKeyDown && kind != kEventRawKeyRepeat) return false;
    UInt32 modifiers = 0, code = 0;
    char character = 0;
    parameter(inEvent, kEventParamKeyModifiers, typeUInt32, modifiers);
    parameter(inEvent, kEventParamKeyCode, typeUInt32, code);
    parameter(inEvent, kEventParamKeyMacCharCodes, typeChar, character);
    // Shift does not matter with escape, but command, option or control rules it out as a cancel.
    if (code == kVKEscape && !(modifiers & (cmdKey | optionKey | controlKey))) return true;
    return (modifiers & cmdKey) && character == '.';
}

// --- event loop timers --------------------------------------------------------------------------

EventLoopRef GetMainEventLoop() { return mainloop; }
EventLoopRef GetCurrentEventLoop() { return mainloop; }

OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inTimerProc, void* inTimerData,
                               EventLoopTimerRef* outTimer) {
    // outTimer is required, because the id is the means to set or remove the timer later.
    if (inEventLoop != mainloop || !inTimerProc || !outTimer) return paramErr;
    State& s = state();
    EventLoopTimerRef ref = issueid(s.nexttimer);
    s.timers[ref] = Timer{inTimerProc, inTimerData, inInterval > 0 ? inInterval : 0, 0};
    // A negative delay installs the timer without starting it; SetEventLoopTimerNextFireTime can
    // do that later.
    schedule(ref, inFireDelay < 0 ? -1 : inFireDelay);
    *outTimer = ref;
    return noErr;
}

OSStatus InstallEventLoopIdleTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                                   EventTimerInterval inInterval, EventLoopIdleTimerUPP inTimerProc,
                                   void* inTimerData, EventLoopTimerRef* outTimer) {
    if (inEventLoop != mainloop || !inTimerProc || !outTimer) return paramErr;
    State& s = state();
    EventLoopTimerRef ref = issueid(s.nexttimer);
    Timer t{nullptr, inTimerData, inInterval > 0 ? inInterval : 0, 0};
    t.idleproc = inTimerProc;
    // At least a tick, so that looking for input never spins.
    t.delay = UInt32(std::clamp(std::llround(inFireDelay * 60), 1LL, 0x7FFFFFFFLL));
    // Idle time from before the install does not count towards the delay.
    t.since = TickCount();
    // Stored before scheduling, because schedule writes the pending call into the table's entry,
    // not into this local copy.
    s.timers[ref] = t;
    schedule(ref, t.delay / 60.0);
    *outTimer = ref;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer) {
    State& s = state();
    auto it = s.timers.find(inTimer);
    if (it == s.timers.end()) return paramErr;
    veltimers::cancel(it->second.scheduled);
    s.timers.erase(it);
    return noErr;
}

// Moves only the next firing; a repeating timer then goes on at its interval. For an idle timer it
// moves the next look and leaves the delay of idleness as it is.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire) {
    if (!state().timers.count(inTimer)) return paramErr;
    schedule(inTimer, inNextFire < 0 ? -1 : inNextFire);
    return noErr;
}

namespace velhandlers {

wheel wheelof(EventRef event, UInt16 axis) {
    wheel w{axis, 0, 0};
    // A parameter the event lacks keeps its default.
    (void)GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, sizeof w.axis, nullptr, &w.axis);
    (void)GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof w.delta, nullptr, &w.delta);
    (void)GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof w.modifiers, nullptr, &w.modifiers);
    return w;
}

void setparent(EventTargetRef target, EventTargetRef parent) {
    State& s = state();
    // The application target is left out so that it stays the end of every parent chain that
    // reaches it.
    if (target != applicationtarget && s.parents.count(target)) s.parents[target] = parent;
}

void droptarget(EventTargetRef target) {
    State& s = state();
    if (target == applicationtarget || !s.parents.count(target)) return;
    if (auto own = s.bytarget.find(target); own != s.bytarget.end()) {
        for (EventHandlerRef ref : own->second) s.handlers.erase(ref);
        s.bytarget.erase(own);
    }
    // Without this, a later window, control or menu with the same id would be given the dropped
    // target, which installing refuses.
    if (auto key = s.keys.find(target); key != s.keys.end()) {
        s.targets.erase(key->second);
        s.keys.erase(key);
    }
    s.parents.erase(target);
    // Children move up to the application; otherwise their walk would end at the missing target
    // and application handlers would miss their events.
    for (auto& [child, parent] : s.parents)
        if (parent == target) parent = applicationtarget;
}

void reset() {
    State& s = state();
    // Pending calls go first: ids start over after the reset, so an old call could otherwise fire
    // a new timer that has the same id.
    for (auto& [ref, t] : s.timers) veltimers::cancel(t.scheduled);
    s = State{};
}

} // namespace velhandlers
