// The player's inter-application handlers: the handler every event reaches,
// the two coercions it installs, the idle and filter procedures of every
// wait, the high-level events of the desktop handed to them, and the request
// to come to the front before a modal alert.
#include "externals/aesend.h"
#include "externals/aeserve.h"
#include "externals/appleevents.h"
#include "externals/externalservices.h"
#include "externals/processes.h"

#include "files/locate.h"
#include "files/volumes.h"
#include "foundation/callbacks.h"
#include "foundation/eventqueue.h"
#include "platform/aebus.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/selfevents.h"
#include "appshell/dispatch.h"
#include "shell/layering.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// The string is a copy of the descriptor's bytes, so callers may dispose of the descriptor
// straight after. A descriptor without data gives an empty string.
std::string bytesof(const AEDesc& d) {
    if (!d.dataHandle) return {};
    Size n = 0;
    const UInt8* p = derefreadsize(d.dataHandle, &n);
    return std::string(reinterpret_cast<const char*>(p), std::size_t(n));
}

// The name of a process of this machine; empty when it does not answer.
std::string processname(const ProcessSerialNumber& psn) {
    Boolean self = false;
    const ProcessSerialNumber own{0, kCurrentProcess};
    // kCurrentProcess is a placeholder rather than a real serial number, so the test goes through
    // SameProcess instead of comparing fields. The player's own name then needs no question over
    // the bus.
    if (SameProcess(&psn, &own, &self) == noErr && self) return velprocess::name();
    const std::string busname = velprocess::busnameof(psn);
    velaebus::connection* bus = velaebus::player();
    return busname.empty() || !bus ? std::string() : bus->programname(busname);
}

// The path of the file an 'fsrf' names, as the file layer writes paths;
// false when it has none.
bool pathof(const FSRef& ref, std::string* out) {
    Str255 name{};
    SInt16 volume = 0;
    UInt32 parent = 0;
    if (decomposefsref(&ref, name, &volume, &parent) != noErr) return false;
    Handle path{};
    if (newgetlongpath(name, volume, SInt32(parent), &path, 0, nullptr) != 0 || !path) {
        // The handle is freed on failure too, in case one was made before the error.
        if (path) DisposeHandle(path);
        return false;
    }
    *out = bytesof(AEDesc{typeChar, path});
    // bytesof has already copied the text, so the handle can go before the closing nulls are
    // trimmed.
    DisposeHandle(path);
    while (!out->empty() && out->back() == '\0') out->pop_back();
    // A path of nothing but nulls counts as no path.
    return !out->empty();
}

} // namespace

// Names the sender as a URL or a process name. The URL is tried when the source is remote or not
// stated; without a usable one, the process serial number is looked up. The result is empty when
// neither is there.
std::string eventsender(const AppleEvent* event) {
    SInt16 source = 0;
    const bool hassource =
        AEGetAttributePtr(event, keyEventSourceAttr, typeSInt16, nullptr, &source, 2, nullptr) == noErr;
    if (!hassource || source == kAERemoteProcess) {
        AEDesc url{};
        if (AEGetAttributeDesc(event, keyAddressAttr, typeApplicationURL, &url) == noErr) {
            std::string text = bytesof(url);
            AEDisposeDesc(&url);
            // Cut to 255 bytes, the most a Str255 can hold.
            if (!text.empty()) return text.substr(0, 255);
        }
    }
    ProcessSerialNumber psn{};
    if (AEGetAttributePtr(event, keyAddressAttr, typeProcessSerialNumber, nullptr, &psn, sizeof psn, nullptr) != noErr)
        return {};
    return processname(psn);
}

OSErr Psys7RTwildwild(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    // While gotopen is set the sender is not looked up, and wildwild gets an empty name.
    return wildwild(event, reply, mainglobals.gotopen ? std::string() : eventsender(event));
}

// Turns a list of file references into one text with a path per line. Two files with paths a and b
// give "a", a return, then "b".
OSErr Psys7RTfsspectotext(const AEDesc* from, DescType toType, SRefCon, AEDesc* result) {
    if (toType != typeChar) return errAECoercionFail;
    SInt32 count = 0;
    if (AECountItems(from, &count) != noErr || count <= 0) return errAECoercionFail;
    std::string text;
    // Items of an Apple event list are numbered from 1.
    for (SInt32 i = 1; i <= count; ++i) {
        FSRef ref{};
        AEKeyword key = 0;
        DescType type = 0;
        Size size = 0;
        // An item that cannot be read as a file reference of the right size is skipped, whereas a
        // good reference without a path fails the whole coercion below.
        if (AEGetNthPtr(from, i, FOUR_CHAR_CODE("fsrf"), &key, &type, &ref, sizeof ref, &size) != noErr ||
            size != Size(sizeof ref))
            continue;
        std::string path;
        if (!pathof(ref, &path)) return errAECoercionFail;
        text += path + '\r';
    }
    // Reached with no text when every item was skipped; it also keeps pop_back from running on an
    // empty string.
    if (text.empty()) return errAECoercionFail;
    // Drops the return after the last path, so returns stand only between paths.
    text.pop_back();
    return AECreateDesc(typeChar, text.data(), Size(text.size()), result);
}

// Makes an event target from text: a valid application URL is kept as text, otherwise a local
// process name is turned into its serial number. Text that is neither fails the coercion.
OSErr Psys7RTtextotarg(const AEDesc* from, DescType, SRefCon, AEDesc* result) {
    std::string text = bytesof(*from);
    // The length must fit the single length byte of a Str255; the cut text is also what goes into
    // a URL target.
    if (text.size() > 255) text.resize(255);
    Str255 address;
    address[0] = UInt8(text.size());
    std::memcpy(address + 1, text.data(), text.size());
    if (stringIsValidApplicationURL(address))
        return AECreateDesc(typeApplicationURL, text.data(), Size(text.size()), result) == noErr
                   ? OSErr(noErr)
                   : OSErr(errAECoercionFail);
    ProcessSerialNumber psn{};
    if (stringIsValidLocalProcess(address) && stringtopsnX(address, &psn) == 0)
        return AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, result) == noErr ? OSErr(noErr)
                                                                                        : OSErr(errAECoercionFail);
    return errAECoercionFail;
}

// Called again and again while an event waits for its answer. Returning true ends the wait, which
// happens only when isabort reports a cancel.
Boolean Psys7RTidleproc(EventRecord* event, SInt32* sleep, RgnHandle*) {
    if (!event) return false;
    // For an update event the message field holds the window to redraw.
    if (event->what == updateEvt) updatewindow(WindowRef(event->message), 1);
    else if (event->what == nullEvent && sleep) *sleep = 10;
    if (isabort(event->when) == 0) return false;
    // Key events still queued are thrown away, so the keys that cancelled the wait are not read
    // later as typing.
    FlushEvents(keyDownMask | keyUpMask | autoKeyMask, 0);
    return true;
}

// True lets an event that arrives during a wait be handled then and there, whatever its sender.
Boolean Psys7RTeventproc(EventRecord*, SInt32, SInt32, const AEAddressDesc*) { return true; }

bool aewaitidle() {
    EventRecord event{};
    SInt32 sleep = 0;
    // An update waiting is served first; otherwise the wait counts as idle.
    if (!EventAvail(updateMask, &event)) {
        // The record is cleared and filled in as a null event, with the current tick count as its
        // time, because the idle procedure hands that time to isabort.
        event = EventRecord{};
        event.what = nullEvent;
        event.when = TickCount();
    } else {
        (void)GetNextEvent(updateMask, &event);
    }
    // The sleep time asked for is dropped; only the answer whether to stop waiting goes back to
    // the caller.
    return Psys7RTidleproc(&event, &sleep, nullptr);
}

void inithandlers() {
    (void)AEInstallEventHandler(typeWildCard, typeWildCard, procof<callbacks::anyevent>(), 0,
                                false);
    (void)AEInstallCoercionHandler(typeAEList, typeChar, procof<callbacks::listtotext>(), 0, true,
                                   false);
    (void)AEInstallCoercionHandler(typeChar, FOUR_CHAR_CODE("ADDR"),
                                   procof<callbacks::texttotarget>(), 0, true, false);
}

namespace {

// Hands the event to its handler with a reply of its own; the event is disposed of.
OSErr dispatchevent(AppleEvent* event) {
    // Both descriptors are disposed of after the try block, so they are released whether the
    // handler succeeds, fails or runs out of memory. Callers must not dispose of the event again.
    AppleEvent reply{};
    OSErr err = AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &reply);
    try {
        if (!err) err = AEDispatchEvent(event, &reply);
    } catch (const std::bad_alloc&) {
        // A handler ran out of memory with the reserve already spent: the
        // event fails, the player goes on.
        err = memFullErr;
    }
    AEDisposeDesc(&reply);
    AEDisposeDesc(event);
    return err;
}

} // namespace

OSErr doapplevent(const EventRecord* record) {
    if (!record || record->what != kHighLevelEvent) return errAEEventNotHandled;
    // An event the player sent itself carries its own attributes and parameters.
    if (AppleEvent sent{}; velappleevents::takeself(*record, &sent)) return dispatchevent(&sent);
    // A high-level event carries its class in the message field.
    const AEEventClass cls = AEEventClass(record->message);
    const AEEventID id = velevents::highlevelid(*record);
    // The desktop speaks for itself: another process of this machine.
    const ProcessSerialNumber desktop{0, kSystemProcess};
    AEAddressDesc target{};
    AppleEvent event{};
    // From here each step runs only while err is still 0, so a failure falls through to the shared
    // disposal at the end.
    OSErr err = AECreateDesc(typeProcessSerialNumber, &desktop, sizeof desktop, &target);
    if (!err) err = AECreateAppleEvent(cls, id, &target, 0, 0, &event);
    if (!err) {
        const SInt16 source = kAELocalProcess;
        (void)AEPutAttributePtr(&event, keyEventSourceAttr, typeSInt16, &source, 2);
        (void)AEPutAttributePtr(&event, keyOriginalAddressAttr, typeProcessSerialNumber, &desktop, sizeof desktop);
    }
    // Opening and printing documents need the files as the direct object; other events go out
    // without one.
    if (!err && cls == velinput::kCoreEventClass &&
        (id == velinput::kAEOpenDocuments || id == FOUR_CHAR_CODE("pdoc"))) {
        AEDescList files{};
        err = AECreateList(nullptr, 0, false, &files);
        for (const std::string& path : velinput::takeopenfiles()) {
            FSRef ref{};
            // A path that no longer leads to a file is left out without failing the event. Index 0
            // in AEPutPtr appends to the list.
            if (!err && FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr)
                err = AEPutPtr(&files, 0, FOUR_CHAR_CODE("fsrf"), &ref, sizeof ref);
        }
        if (!err) err = AEPutParamDesc(&event, keyDirectObject, &files);
        // AEPutParamDesc copied the list into the event, so this one is freed in any case.
        AEDisposeDesc(&files);
    }
    AEDisposeDesc(&target);
    // After a failure the event is still owned here and freed here; otherwise dispatchevent takes
    // it over and frees it.
    if (err) {
        AEDisposeDesc(&event);
        return err;
    }
    return dispatchevent(&event);
}

void notify(SInt32 ticks) {
    // The wait for the user to bring the player to the front lasts at most ticks, with the idle
    // procedure called meanwhile.
    const OSErr err = AEInteractWithUser(
        ticks, nullptr, reinterpret_cast<void*>(procof<callbacks::interactidle>()));
    // A timeout or cancel becomes the script's result instead of stopping the script, and the
    // suspended state is left alone.
    if (err) {
        (void)setresult(err);
        return;
    }
    // The player is now in front, so it no longer counts as suspended and its palettes are shown
    // again.
    mainglobals.suspended = 0;
    showHidePalettes(1);
}
