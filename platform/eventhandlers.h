// Handler-style events: event objects of a class and kind carrying typed
// parameters, sent to targets (the application, a window, a control, a menu)
// whose installed handlers answer noErr when they took the event or
// eventNotHandledErr to let the next handler, and then the target's parent,
// have it. The window and menu managers and the input layer raise the events
// the player listens to (window bounds changing and changed, collapse,
// expand and zoom, wheel and mouse-down, raw keys, commands); the control
// manager raises the control events. Also the event loop's timers, which fire
// on the main thread while the event layer waits or tracks (platform/timemanager.h).
#pragma once

#include "platform/mactypes.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/slottable.h"
#include "platform/windows.h"

// References are 32-bit ids (0 = none), so that records of fixed layout can
// hold them; each kind its own type (platform/slottable.h), so an event does
// not pass where a handler or a target is wanted. Each kind's ids are issued
// one after another and come back only after the whole 32-bit range, so a
// removed handler, a released event or a removed timer stays refused.
struct EventRefKind;
struct EventHandlerRefKind;
struct EventHandlerCallRefKind;
struct EventTargetRefKind;
struct EventLoopRefKind;
struct EventLoopTimerRefKind;
using EventRef = SlotId<EventRefKind>;
using EventHandlerRef = SlotId<EventHandlerRefKind>;
using EventHandlerCallRef = SlotId<EventHandlerCallRefKind>;
using EventTargetRef = SlotId<EventTargetRefKind>;
using EventLoopRef = SlotId<EventLoopRefKind>;
using EventLoopTimerRef = SlotId<EventLoopTimerRefKind>;
using EventTime = double;          // seconds of up-time
using EventTimerInterval = double; // seconds
using EventAttributes = UInt32;
using EventParamName = OSType;
using EventParamType = OSType;

constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationMillisecond = 0.001;
constexpr EventTime kEventDurationNoWait = 0.0;
constexpr EventTime kEventDurationForever = -1.0;

struct EventTypeSpec {
    UInt32 eventClass;
    UInt32 eventKind;
};

enum : OSStatus {
    eventAlreadyPostedErr = -9860,
    eventClassInvalidErr = -9862,
    eventClassIncorrectErr = -9864,
    eventHandlerAlreadyInstalledErr = -9866,
    eventInternalErr = -9868,
    eventKindIncorrectErr = -9869,
    eventParameterNotFoundErr = -9870,
    eventLoopTimedOutErr = -9875,
};

// Classes.
enum : UInt32 {
    kEventClassMouse = FOUR_CHAR_CODE("mous"),
    kEventClassKeyboard = FOUR_CHAR_CODE("keyb"),
    kEventClassApplication = FOUR_CHAR_CODE("appl"),
    kEventClassMenu = FOUR_CHAR_CODE("menu"),
    kEventClassWindow = FOUR_CHAR_CODE("wind"),
    kEventClassControl = FOUR_CHAR_CODE("cntl"),
    kEventClassCommand = FOUR_CHAR_CODE("cmds"),
    kEventClassVolume = FOUR_CHAR_CODE("vol "),
    kEventClassService = FOUR_CHAR_CODE("serv"),
};

// Kinds.
enum : UInt32 {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    kEventMouseMoved = 5,
    kEventMouseDragged = 6,
    kEventMouseWheelMoved = 10,

    kEventRawKeyDown = 1,
    kEventRawKeyRepeat = 2,
    kEventRawKeyUp = 3,
    kEventRawKeyModifiersChanged = 4,

    kEventAppActivated = 1,
    kEventAppDeactivated = 2,

    kEventCommandProcess = 1,
    kEventCommandUpdateStatus = 2,

    kEventWindowUpdate = 1,
    kEventWindowDrawContent = 2,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowBoundsChanging = 26,
    kEventWindowBoundsChanged = 27,
    kEventWindowCollapse = 66,
    kEventWindowCollapsed = 67,
    kEventWindowExpand = 69,
    kEventWindowExpanded = 70,
    kEventWindowClose = 72,
    kEventWindowZoom = 75,
    kEventWindowDispose = 1005,

    kEventControlHit = 1,
    kEventControlDraw = 4,

    kEventVolumeMounted = 1,
    kEventVolumeUnmounted = 2,
};

// Parameter names.
enum : EventParamName {
    kEventParamDirectObject = FOUR_CHAR_CODE("----"),
    kEventParamWindowRef = FOUR_CHAR_CODE("wind"),
    kEventParamControlRef = FOUR_CHAR_CODE("ctrl"),
    kEventParamControlPart = FOUR_CHAR_CODE("cprt"),
    kEventParamMenuRef = FOUR_CHAR_CODE("menu"),
    kEventParamMouseLocation = FOUR_CHAR_CODE("mloc"),
    kEventParamMouseButton = FOUR_CHAR_CODE("mbtn"),
    kEventParamClickCount = FOUR_CHAR_CODE("ccnt"),
    kEventParamMouseWheelAxis = FOUR_CHAR_CODE("mwax"),
    kEventParamMouseWheelDelta = FOUR_CHAR_CODE("mwdl"),
    kEventParamKeyModifiers = FOUR_CHAR_CODE("kmod"),
    kEventParamKeyCode = FOUR_CHAR_CODE("kcod"),
    kEventParamKeyMacCharCodes = FOUR_CHAR_CODE("kchr"),
    kEventParamOriginalBounds = FOUR_CHAR_CODE("obnd"),
    kEventParamPreviousBounds = FOUR_CHAR_CODE("pbnd"),
    kEventParamCurrentBounds = FOUR_CHAR_CODE("crct"),
    kEventParamAttributes = FOUR_CHAR_CODE("attr"),
    kEventParamWindowPartCode = FOUR_CHAR_CODE("wpar"),
};

// The parameters of the service events: the types given to a service and
// taken back (mutable arrays of four-character strings) and the scrap.
enum : EventParamName {
    kEventParamServiceCopyTypes = FOUR_CHAR_CODE("svsd"),
    kEventParamServicePasteTypes = FOUR_CHAR_CODE("svpt"),
    kEventParamScrapRef = FOUR_CHAR_CODE("scrp"),
};
enum : EventParamType {
    typeCFMutableArrayRef = FOUR_CHAR_CODE("cfma"),
    typeScrapRef = FOUR_CHAR_CODE("scrp"),
};

// Parameter types.
enum : EventParamType {
    typeWildCard = FOUR_CHAR_CODE("****"),
    typeBoolean = FOUR_CHAR_CODE("bool"),
    typeChar = FOUR_CHAR_CODE("TEXT"),
    typeSInt16 = FOUR_CHAR_CODE("shor"),
    typeUInt16 = FOUR_CHAR_CODE("ushr"),
    typeSInt32 = FOUR_CHAR_CODE("long"),
    typeUInt32 = FOUR_CHAR_CODE("magn"),
    typeQDPoint = FOUR_CHAR_CODE("QDpt"),
    typeQDRectangle = FOUR_CHAR_CODE("qdrt"),
    typeWindowRef = FOUR_CHAR_CODE("wind"),
    typeControlRef = FOUR_CHAR_CODE("ctrl"),
    typeControlPartCode = FOUR_CHAR_CODE("cprt"),
    typeMenuRef = FOUR_CHAR_CODE("menu"),
    typeHICommand = FOUR_CHAR_CODE("hcmd"),
    typeMouseButton = FOUR_CHAR_CODE("mbtn"),
    typeMouseWheelAxis = FOUR_CHAR_CODE("mwax"),
    typeWindowPartCode = FOUR_CHAR_CODE("wpar"),
    typeFSVolumeRefNum = FOUR_CHAR_CODE("voln"),
};

// Mouse buttons and wheel axes.
enum : UInt16 { kEventMouseButtonPrimary = 1, kEventMouseButtonSecondary = 2, kEventMouseButtonTertiary = 3 };
enum : UInt16 { kEventMouseWheelAxisX = 0, kEventMouseWheelAxisY = 1 };

// Attributes of a window bounds change (kEventParamAttributes).
enum : UInt32 {
    kWindowBoundsChangeUserDrag = 1u << 0,
    kWindowBoundsChangeUserResize = 1u << 1,
    kWindowBoundsChangeSizeChanged = 1u << 2,
    kWindowBoundsChangeOriginChanged = 1u << 3,
    kWindowBoundsChangeZoom = 1u << 4,
};

// A command: the command id of a menu item, with where it came from.
struct HICommand {
    UInt32 attributes;  // kHICommandFromMenu when chosen in a menu
    UInt32 commandID;
    struct {
        MenuRef menuRef;
        UInt16 menuItemIndex;
    } menu;
};
enum : UInt32 { kHICommandFromMenu = 1 };

using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData);
using EventHandlerUPP = EventHandlerProcPtr;
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef inTimer, void* inUserData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;
inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
inline void DisposeEventHandlerUPP(EventHandlerUPP) {}
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}
using EventLoopIdleTimerMessage = UInt16;
enum : EventLoopIdleTimerMessage { kEventLoopIdleTimerStarted = 1, kEventLoopIdleTimerIdling = 2 };
using EventLoopIdleTimerProcPtr = void (*)(EventLoopTimerRef inTimer, EventLoopIdleTimerMessage inState,
                                           void* inUserData);
using EventLoopIdleTimerUPP = EventLoopIdleTimerProcPtr;

// --- events --------------------------------------------------------------------------
// A new event with a retain count of 1; when 0 takes the current time.
OSStatus CreateEvent(const void* allocator, UInt32 inClassID, UInt32 inKind, EventTime inWhen,
                     EventAttributes inAttributes, EventRef* outEvent);
EventRef RetainEvent(EventRef inEvent);
void ReleaseEvent(EventRef inEvent);  // frees it when the count reaches 0
UInt32 GetEventRetainCount(EventRef inEvent);
UInt32 GetEventClass(EventRef inEvent);
UInt32 GetEventKind(EventRef inEvent);
EventTime GetEventTime(EventRef inEvent);
EventTime GetCurrentEventTime();
// Parameters are kept as bytes of a type. GetEventParameter gives them for
// the type asked or for typeWildCard; eventParameterNotFoundErr when the
// event has no such parameter or has it in another type; a buffer smaller
// than the data gets what fits (actual size tells the whole size).
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, UInt32 inSize,
                           const void* inDataPtr);
[[nodiscard]] OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, UInt32 inBufferSize, UInt32* outActualSize,
                           void* outData);

// --- targets and handlers --------------------------------------------------------------
EventTargetRef GetApplicationEventTarget();
EventTargetRef GetWindowEventTarget(WindowRef inWindow);
EventTargetRef GetControlEventTarget(ControlRef inControl);
EventTargetRef GetMenuEventTarget(MenuRef inMenu);
// Handlers of a target are asked newest first; a target without a taker
// passes the event on to its parent (windows and menus: the application).
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, UInt32 inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
inline OSStatus InstallApplicationEventHandler(EventHandlerUPP handler, UInt32 numTypes, const EventTypeSpec* list,
                                               void* userData, EventHandlerRef* outRef) {
    return InstallEventHandler(GetApplicationEventTarget(), handler, numTypes, list, userData, outRef);
}
inline OSStatus InstallWindowEventHandler(WindowRef window, EventHandlerUPP handler, UInt32 numTypes,
                                          const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
    return InstallEventHandler(GetWindowEventTarget(window), handler, numTypes, list, userData, outRef);
}
inline OSStatus InstallControlEventHandler(ControlRef control, EventHandlerUPP handler, UInt32 numTypes,
                                           const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
    return InstallEventHandler(GetControlEventTarget(control), handler, numTypes, list, userData, outRef);
}
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, UInt32 inNumTypes, const EventTypeSpec* inList);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, UInt32 inNumTypes, const EventTypeSpec* inList);
// From inside a handler: lets the handlers after it (and the parents) have
// the event and gives their answer.
[[nodiscard]] OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent);
// Offers the event to the target's handlers and then its parents';
// eventNotHandledErr when none took it.
[[nodiscard]] OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget);

// --- conversions and tests ----------------------------------------------------------------
// The classic record of a mouse or raw key event (false for other events).
Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord* outEvent);
// A contextual click: a control-click, or a click of another button than the
// first.
Boolean IsShowContextualMenuClick(const EventRecord* inEvent);
Boolean IsShowContextualMenuEvent(EventRef inEvent);
// A raw key event of command-period or escape.
Boolean IsUserCancelEventRef(EventRef inEvent);

// --- event loop timers ----------------------------------------------------------------------
EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();
// Fires inTimerProc after inFireDelay seconds and then every inInterval
// seconds (0: once).
OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inTimerProc, void* inTimerData,
                               EventLoopTimerRef* outTimer);
// Fires inTimerProc with kEventLoopIdleTimerStarted once the user has been
// idle (velinput::idleticks) for inFireDelay seconds since it was installed,
// then with kEventLoopIdleTimerIdling every inInterval seconds while the user
// stays idle (0: not at all); after the user's next input it waits for the
// delay of idleness again, noticed at its next look (at most an interval,
// or the delay, later).
[[nodiscard]] OSStatus InstallEventLoopIdleTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                                                 EventTimerInterval inInterval, EventLoopIdleTimerUPP inTimerProc,
                                                 void* inTimerData, EventLoopTimerRef* outTimer);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer);
// Fires the timer next after inNextFire seconds from now (kEventDurationForever: not until set again).
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire);

namespace velhandlers {
// Parent of a target (control targets: their window's, set by the control
// manager). The application target has none.
void setparent(EventTargetRef target, EventTargetRef parent);
// Forgets a target with its handlers, when its window, control or menu goes.
void droptarget(EventTargetRef target);
// Sends a new event made of a class and kind with the parameters set by fill
// to a target, and releases it.
template <class Fill>
[[nodiscard]] OSStatus send(EventTargetRef target, UInt32 eventClass, UInt32 kind, Fill&& fill) {
    EventRef e = 0;
    if (OSStatus err = CreateEvent(nullptr, eventClass, kind, 0, 0, &e)) return err;
    fill(e);
    OSStatus result = SendEventToEventTarget(e, target);
    ReleaseEvent(e);
    return result;
}
// Removes every handler, target, event and timer (tests).
void reset();

// What a mouse-wheel event says: its axis (axis when the event names none),
// its delta in lines and the modifier keys held (0 when not given).
struct wheel {
    UInt16 axis;
    SInt32 delta;
    UInt32 modifiers;
};
wheel wheelof(EventRef event, UInt16 axis);
} // namespace velhandlers
