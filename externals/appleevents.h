// The inter-application event handlers of the player and the descriptor
// coercions they install; each is entered in the callback table.
#pragma once

#include "platform/appleevents.h"
#include "platform/events.h"
#include "platform/mactypes.h"

#include <string>

// Every event (class and id '****'): its sender worked out, then handled by
// wildwild.
[[nodiscard]] OSErr Psys7RTwildwild(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
// A list of file references to 'TEXT': their paths, one per line.
[[nodiscard]] OSErr Psys7RTfsspectotext(const AEDesc* from, DescType toType, SRefCon refcon, AEDesc* result);
// A program address text to 'ADDR': an 'aprl' for another machine's program,
// a 'psn ' for one of this machine.
[[nodiscard]] OSErr Psys7RTtextotarg(const AEDesc* from, DescType toType, SRefCon refcon, AEDesc* result);
// The idle procedure of every wait: updates drawn, a sleep of 10 ticks when
// idle, true (the wait is cancelled) on command-period.
Boolean Psys7RTidleproc(EventRecord* event, SInt32* sleep, RgnHandle* mouseRegion);
// The filter of every wait: every event arriving meanwhile is accepted.
Boolean Psys7RTeventproc(EventRecord* event, SInt32 returnID, SInt32 transactionID, const AEAddressDesc* sender);

// The sender of an event as scripts see it: the application URL of a remote
// sender, else the name of the sending process, else empty.
std::string eventsender(const AppleEvent* event);
// One idle pass of a wait (an update served, the cancel tested): true to
// cancel the wait.
bool aewaitidle();
