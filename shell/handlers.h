// Platform event handlers: the events that reach the player only as events of
// the platform's event manager (high function keys and the user-cancel key,
// dock menu commands, contextual clicks, volumes mounted and unmounted) turned
// into what the rest of the player understands: a classic event record posted
// to the internal queue, a flag, or a direct message. While a handler runs it
// records the event in mainglobals.carbonevent.
#pragma once

#include "platform/eventhandlers.h"
#include "platform/mactypes.h"

// Records the handler call, event and user data in mainglobals.carbonevent;
// answers the user data. exitCarbonEvent clears them.
void* enterCarbonEvent(EventHandlerCallRef call, EventRef event, void* userdata);
void exitCarbonEvent();
// The window an event names; 0 when it names none.
WindowRef eventwindow(EventRef event);

// Raw key down: the user-cancel key sets mainglobals.interrupted; F17, F18 and
// F19 become key-down events with character 16.
[[nodiscard]] OSStatus PappRTHighFKeyEventProc(EventHandlerCallRef call, EventRef event, void* userdata);
// Command of the dock menu ('DM01' to 'DM99'): "itemSelect" to that item.
[[nodiscard]] OSStatus PappRTDockMenuHandlerProc(EventHandlerCallRef call, EventRef event, void* userdata);
// Mouse down on a card window: a contextual click is posted with message 'ctxt'.
[[nodiscard]] OSStatus PeditRTHandleMouseDownEvent(EventHandlerCallRef call, EventRef event, void* userdata);
// Installs the mouse-down handler of callback slot 472 on a card window.
void installcontextclick(WindowRef window);
// Volume mounted or unmounted: a disk event 'moun' or 'umou' is posted.
[[nodiscard]] OSStatus PeditRTHandleDiskEvent(EventHandlerCallRef call, EventRef event, void* userdata);
// A disk event taken from the queue: "volumeMount" or "volumeUnmount" to the
// current window.
void HandleFakeDiskEvent();

// The messages of posted events.
constexpr UInt32 contextclickmessage = FOUR_CHAR_CODE("ctxt");
constexpr UInt32 volumemounted = FOUR_CHAR_CODE("moun");
constexpr UInt32 volumeunmounted = FOUR_CHAR_CODE("umou");
// The character of a function key.
constexpr UInt8 functionkeycharacter = 16;
