// Event dispatch: the event the loop left in mainglobals.event (or none) goes
// to the movie controllers, to resident externals, then by kind to the window
// routines, the card windows, the message box or the inter-application layer.
// Without an event: the idle pass (front project and window watch, cursor,
// idle time).
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// gotevent: mainglobals.event holds a new event.
void HandleEvent(SInt16 gotevent, UInt32 ticks);
// The update event in mainglobals.event (its message is the window).
void oldHandleUpdate();
// Redraws a window of the player inside an update bracket; with
// sendmessage a card window in front gets "updateWindow".
void updatewindow(WindowRef window, SInt16 sendmessage);

// The routes HandleEvent takes by event kind. They start as the player's own;
// tests put recorders in their place.
struct eventroutes {
    void (*mousedown)();
    void (*key)();         // key down and auto key
    void (*update)();
    void (*disk)();
    void (*activate)();
    void (*switcher)(SInt16 resume);
    void (*highlevel)();
    void (*wheel)();
    void (*idle)();
};
eventroutes& dispatchroutes();
// The player's own routes.
eventroutes playerroutes();
