// Resident externals' events: the registrations of event procedures for hook
// codes, delivering an event to them (the answers OR-ed together), the queue
// of events they post for later, and the window class test of the player.
#include "externals/externalservices.h"
#include "externals/xrtn.h"

#include "foundation/fred.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "script/hier.h"
#include "script/path.h"
#include "state/mainglobals.h"

#include <cstring>
#include <vector>

namespace {

// One registration (an xrtnevent).
struct registration {
    UInt32 code;
    UInt16 kind;
    UInt16 called;
    UInt32 window;
    VLXRtnEventProc proc;
    void* external;
    void* project;
    intptr_t refcon;
};

std::vector<registration> eventlist;

// The posted events: 19 slots of code, window and data.
struct posted {
    UInt32 code;
    UInt32 window;
    intptr_t data;
};
constexpr int queueslots = 19;
constexpr UInt32 delivered = FOUR_CHAR_CODE("DONE");
posted thevents[queueslots];
int eventsqued = 0;
bool norecursion = false;

// The empty arguments, variables, value and path of an event's block, made
// on the first delivery and kept.
struct eventcontext {
    Handle args, vars;
    fred value{};
    hier path{};
    bool made = false;
};
eventcontext context;

void makecontext() {
    if (context.made) return;
    context.args = NewHandle(0);
    context.vars = NewHandle(0);
    (void)textonewfred("", &context.value);
    context.path.kind = 7;
    context.made = true;
}

// Calls one registration: its answer's low 16 bits. Honours the external's
// request to be unloaded when unload is set.
UInt16 call(const registration& r, UInt32 window, SInt16 code, void* data, bool unload) {
    makecontext();
    VLXRtnBlock block{};
    block.kind = r.kind;
    block.args = context.args.id;
    block.vars = context.vars.id;
    block.value = &context.value;
    block.hierarchy = &context.path;
    block.code = r.external;
    block.project = r.project;
    block.procs = nativeprocs;
    ++mainglobals.inexternal;
    const SInt32 answer = r.proc(UInt32(code), intptr_t(data), window, r.refcon, &block);
    --mainglobals.inexternal;
    if (unload && (block.flags & VL_XRTN_UNLOAD)) killcode(block);
    return UInt16(answer);
}

bool qualifies(const registration& r, SInt16 code, UInt32 window) {
    return r.code == UInt32(code) && !r.called && r.proc && (!window || !r.window || r.window == window);
}

} // namespace

SInt32 sendxrtnevent(WindowRef window, SInt16 code, void* data) {
    if (eventlist.empty()) return 0;
    for (registration& r : eventlist) r.called = 0;
    UInt16 answer = 0;
    for (;;) {
        // The list may change under each call: scan again from the first.
        std::size_t i = 0;
        while (i < eventlist.size() && !qualifies(eventlist[i], code, window.id)) ++i;
        if (i == eventlist.size()) break;
        eventlist[i].called = 1;
        const registration r = eventlist[i];
        answer |= call(r, r.window, code, data, true);
    }
    if (!answer && code == hookclose && window) killwindowevents(window.id);
    return answer;
}

SInt32 sendxrtneventoxrtn(WindowRef window, SInt16 code, void* data, void* external) {
    for (const registration& r : eventlist) {
        if (r.code != UInt32(code) || r.external != external || !r.proc) continue;
        if (window && r.window && r.window != window.id) continue;
        const registration copy = r;
        const UInt16 answer = call(copy, copy.window, code, data, false);
        if (!answer && code == hookclose && window) killwindowevents(window.id);
        return answer;
    }
    return 0;
}

extern "C" void PRegisterEvent(UInt32 code, UInt32 window, intptr_t refcon, VLXRtnEventProc proc, VLXRtnBlock* block) {
    registration r{};
    r.code = code;
    r.window = window;
    r.refcon = refcon;
    r.proc = proc;
    if (block) {
        r.kind = block->kind;
        r.external = block->code;
        r.project = block->project;
    }
    eventlist.push_back(r);
}

extern "C" UInt8 PUnRegisterEvent(UInt32 code, UInt32 window) {
    UInt8 removed = 0;
    for (std::size_t i = eventlist.size(); i-- > 0;)
        if (eventlist[i].code == code && (!window || eventlist[i].window == window)) {
            eventlist.erase(eventlist.begin() + std::ptrdiff_t(i));
            removed = 1;
        }
    return removed;
}

void killxrtnevents(starfile* project, void* external) {
    for (std::size_t i = eventlist.size(); i-- > 0;)
        if (eventlist[i].project == project && eventlist[i].external == external)
            eventlist.erase(eventlist.begin() + std::ptrdiff_t(i));
}

void killwindowevents(UInt32 window) {
    for (std::size_t i = eventlist.size(); i-- > 0;)
        if (eventlist[i].window == window) eventlist.erase(eventlist.begin() + std::ptrdiff_t(i));
}

extern "C" void PPostXRTNEvent(UInt32 code, UInt32 window, intptr_t data) {
    if (eventsqued >= queueslots) return;  // a full queue drops the event
    thevents[eventsqued++] = posted{code, window, data};
}

void sendxrtnposted() {
    if (norecursion || !eventsqued) return;
    norecursion = true;
    // The pass delivers the events queued when it starts; those posted by its
    // procedures stay queued for the next pass.
    const int count = eventsqued;
    for (int i = 0; i < count; ++i) {
        const posted p = thevents[i];
        (void)sendxrtnevent(WindowRef(p.window), SInt16(p.code), reinterpret_cast<void*>(p.data));
        thevents[i].window = delivered;
    }
    std::memmove(thevents, thevents + count, sizeof(posted) * std::size_t(eventsqued - count));
    eventsqued -= count;
    norecursion = false;
}

int xrtneventcount() { return int(eventlist.size()); }
int xrtnposted() { return eventsqued; }
