// Inter-application events received: the event being handled, the handler
// every event reaches, and serving the events that arrive on the bus.
#pragma once

#include "platform/appleevents.h"
#include "platform/mactypes.h"

#include <string>
#include <vector>

// The event being handled and its reply (null when none), and the class and
// id of the last event received.
extern const AppleEvent* gotit;
extern AppleEvent* sendit;
extern AEEventClass currentclass;
extern AEEventID currentid;

// An event's status when nothing handled it.
constexpr OSErr eventnothandledstatus = -989;

// Every event: with no window open the player acts on it itself; with one
// open it becomes the message "appleEvent" with its class, id and sender,
// and the built-in command of that name acts when no script takes it. 0, or
// errAEEventNotHandled.
OSErr wildwild(const AppleEvent* event, AppleEvent* reply, const std::string& sender);
// A flattened event served: the flattened reply (an event of class 'aevt',
// id 'ansr').
std::vector<UInt8> serveevent(const std::vector<UInt8>& event, const std::string& sender);
// Serves the events waiting on the bus (the main loop calls it before each wait).
void servebus();
