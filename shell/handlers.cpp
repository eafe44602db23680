/*
 * Turns platform events into a flag, a classic event record in the internal queue, or a message
 * sent directly. Each handler returns noErr once it has taken an event, and eventNotHandledErr to
 * let it travel on to other handlers. Volume events take two steps: one handler packs the volume
 * into a posted record, and HandleFakeDiskEvent later unpacks it from mainglobals.event, updates
 * the volume list and sends the message.
 */
#include "shell/handlers.h"

#include "externals/externalservices.h"
#include "files/fileservices.h"
#include "foundation/callbacks.h"
#include "foundation/eventqueue.h"
#include "foundation/texthand.h"
#include "platform/clock.h"
#include "script/path.h"
#include "script/scripterrors.h"
#include "shell/layering.h"
#include "state/mainglobals.h"

#include <cstdint>

namespace {

// Records the event for the length of a handler.
class Recorded {
public:
    Recorded(EventHandlerCallRef call, EventRef event, void* userdata) { enterCarbonEvent(call, event, userdata); }
    // Clearing in the destructor covers every early return. There is one record and no stack:
    // clearing empties it and does not bring back an earlier event.
    ~Recorded() { exitCarbonEvent(); }
    // A copy would clear the record when it died, while the handler was still running.
    Recorded(const Recorded&) = delete;
    Recorded& operator=(const Recorded&) = delete;
};

bool isfunctionkey(UInt32 code) { return code == 64 || code == 79 || code == 80; }  // F17, F18, F19

bool isdigit(UInt8 c) { return c >= '0' && c <= '9'; }

} // namespace

void* enterCarbonEvent(EventHandlerCallRef call, EventRef event, void* userdata) {
    mainglobals.carbonevent.callref = call;
    mainglobals.carbonevent.event = event;
    mainglobals.carbonevent.userdata = userdata;
    return userdata;
}

void exitCarbonEvent() { mainglobals.carbonevent = carboneventrec{}; }

WindowRef eventwindow(EventRef event) {
    WindowRef window = 0;
    // Without the parameter the event names no window.
    (void)GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
    return window;
}

OSStatus PappRTHighFKeyEventProc(EventHandlerCallRef call, EventRef event, void* userdata) {
    // Tested before anything is recorded, so a cancel only sets the flag and still passes on to
    // other handlers.
    if (IsUserCancelEventRef(event)) {
        mainglobals.interrupted = 1;
        return eventNotHandledErr;
    }
    Recorded recorded(call, event, userdata);
    UInt32 code = 0;
    if (GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof code, nullptr, &code) != noErr ||
        !isfunctionkey(code))
        return eventNotHandledErr;
    EventRecord key{};
    key.what = keyDown;
    // The key code goes in the second byte and the character in the lowest: F17, code 64, gives 64
    // * 256 + 16 = 16400.
    key.message = (code << 8) + functionkeycharacter;
    (void)PostEventToInternalQueue(&key);  // a full queue drops the key
    return noErr;
}

OSStatus PappRTDockMenuHandlerProc(EventHandlerCallRef call, EventRef event, void* userdata) {
    Recorded recorded(call, event, userdata);
    if (!mainglobals.dockmenu) return eventNotHandledErr;
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) != noErr)
        return eventNotHandledErr;
    const UInt32 first = FOUR_CHAR_CODE("DM01");
    UInt32 id = command.commandID;
    // 2312 is 9 * 256 + 8, the distance from 'DM01' to 'DM99'. The range still lets in codes such
    // as 'DM1A', which the digit test below refuses.
    if (id < first || id > first + 2312) return eventNotHandledErr;
    UInt8 tens = UInt8(id >> 8), units = UInt8(id);
    if (!isdigit(tens) || !isdigit(units)) return eventNotHandledErr;
    // 'DM27' gives 2 * 10 + 7 = 27, sent below as 26 because the menu line is counted from 0.
    int n = (tens - '0') * 10 + (units - '0');
    if (n < 1) return eventNotHandledErr;
    static const UInt8 itemselect[] = "\x0AitemSelect";
    (void)dockmenuitemsend(mainglobals.dockline.menu, SInt16(n - 1), itemselect, topwindow());  // a notification: its handler's errors were shown
    return noErr;
}

OSStatus PeditRTHandleMouseDownEvent(EventHandlerCallRef call, EventRef event, void* userdata) {
    Recorded recorded(call, event, userdata);
    EventRecord click{};
    // The conversion fills the whole record, and only its message is replaced afterwards. An
    // ordinary click is left unhandled and goes its normal way.
    if (!ConvertEventRefToEventRecord(event, &click) || !IsShowContextualMenuEvent(event)) return eventNotHandledErr;
    click.message = contextclickmessage;
    (void)PostEventToInternalQueue(&click);  // a full queue drops the click
    return noErr;
}

void installcontextclick(WindowRef window) {
    auto procedure = procof<callbacks::contextclick>();
    if (!procedure || !window) return;
    const EventTypeSpec down{kEventClassMouse, kEventMouseDown};
    InstallWindowEventHandler(window, NewEventHandlerUPP(procedure), 1, &down, nullptr, nullptr);
}

OSStatus PeditRTHandleDiskEvent(EventHandlerCallRef call, EventRef event, void* userdata) {
    Recorded recorded(call, event, userdata);
    SInt16 volume = 0;
    (void)GetEventParameter(event, kEventParamDirectObject, typeFSVolumeRefNum, nullptr, sizeof volume, nullptr, &volume);  // without it: volume 0
    EventRecord disk{};
    disk.what = diskEvt;
    disk.message = GetEventKind(event) == kEventVolumeMounted ? volumemounted : volumeunmounted;
    disk.when = TickCount();
    // The modifiers field carries the volume number as unsigned bits: -2 is stored as 65534, and
    // HandleFakeDiskEvent casts it back to -2.
    disk.modifiers = UInt16(volume);
    (void)PostEventToInternalQueue(&disk);  // a full queue drops the event
    return noErr;
}

void HandleFakeDiskEvent() {
    EventRecord event = mainglobals.event;
    // A non-zero answer from this call ends the work here: the volume list stays as it is and no
    // message is sent.
    if (sendxrtnevent(0, hookdisk, &event)) return;
    const SInt16 volume = SInt16(event.modifiers);
    WindowRef window = mainglobals.curwind.window;
    Str255 name{};
    Str255 message{};
    if (event.message == volumemounted) {
        (void)addVolumeToList(volume, name);  // short of memory the list lacks the volume
        stringtostring(reinterpret_cast<ConstStr255Param>("\x0DvolumeMount \""), message);
    } else if (event.message == volumeunmounted) {
        // The list is updated before the window is tested, so a volume leaves it even when no
        // window can receive the message.
        removeVolumeFromList(volume, name);
        if (!window || window == WindowRef(-1) || !IsValidWindowPtr(window)) return;
        stringtostring(reinterpret_cast<ConstStr255Param>("\x0FvolumeUnmount \""), message);
    } else {
        return;
    }
    // The name goes between the quotes: a volume called Data gives volumeMount "Data".
    appendstring(name, message);
    appendstring(reinterpret_cast<ConstStr255Param>("\x01\""), message);
    // Only positive results are shown as errors; zero and negative ones end quietly.
    if (OSErr err = cardsend(message, 0, window); err > 0) doerror(err);
}
