// The mouse wheel in card windows.
#pragma once

#include "platform/eventhandlers.h"
#include "platform/lists.h"
#include "platform/mactypes.h"

// The event the wheel handler posts to the internal queue: message with the
// axis (1 vertical) in its high half and the signed delta in its low half,
// when the window under the mouse, where the mouse in global coordinates.
constexpr UInt16 wheelevent = 127;

// Turns a posted mouse-wheel event (mainglobals.event) into the
// "mouseWheel" message and, when no handler takes it, into scrolling a
// scrolling field, a scrolling list or the card.
void HandleFakeMouseWheelEvent();
// Scrolls the list by rows, limited to its range: 1 when it moved, else 0.
int wheelist(SInt32 rows, ListHandle list);

// The platform's wheel event over a window's content, posted as a wheel
// event (callback slot 349); always handled.
[[nodiscard]] OSStatus PeditRThandlemousewheelproc(EventHandlerCallRef call, EventRef event, void* userdata);
