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

// The quit sequence of the 'quit' event: the resident externals may refuse
// it (hook 2017), then every window is closed ("quitVelmora" to the last,
// whose handler cancels the quit by exiting to the player); a close that
// fails stops it with its status. quitmode is mode while it
// runs and 0 on every way out; mode 1 ends the player once no window is left,
// or, for an event from another program on the bus, once its reply is sent.
[[nodiscard]] SInt16 aevtquit(SInt16 mode);

// Every event: with no window open the player acts on it itself; with one
// open it becomes the message "appleEvent" with its class, id and sender,
// and the built-in command of that name acts when no script takes it. 0, or
// errAEEventNotHandled.
[[nodiscard]] OSErr wildwild(const AppleEvent* event, AppleEvent* reply, const std::string& sender);
// Runs the event suspended while a file dialog was up (mainglobals.
// suspendedevent), without a reply, once the dialog is done.
void resumesuspended();
// A flattened event from a program on the bus served: the flattened reply
// (an event of class 'aevt', id 'ansr'). The event's source and addresses
// are those the bus tells (the sender's process id), whatever it carried.
std::vector<UInt8> serveevent(const std::vector<UInt8>& event, const std::string& sender, long pid);
// Serves the events waiting on the bus (the main loop calls it before each wait).
void servebus();
