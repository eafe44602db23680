// The Time Manager of the desktop layer: the up-time, delays, and timer tasks.
// Timers here never interrupt: they run on the main thread whenever the event
// layer takes in input (WaitNextEvent, the tracking loops of windows and
// menus, Button, StillDown), at the first chance after they fall due. Time
// comes from the one clock (platform/clock.h), so the headless host's manual
// clock drives them too.
#pragma once

#include "platform/clock.h"  // TickCount, Delay

#include "platform/mactypes.h"
#include "platform/slottable.h"

#include <functional>
#include <optional>

// The up-time in nanoseconds since start (the clock's unit of absolute time).
using AbsoluteTime = UInt64;
using Nanoseconds = UInt64;
AbsoluteTime UpTime();
Nanoseconds AbsoluteToNanoseconds(AbsoluteTime time);
AbsoluteTime NanosecondsToAbsolute(Nanoseconds time);
// Microseconds since start.
UInt64 Microseconds();


// A timer task: tmAddr is called once per PrimeTime, after tmCount
// milliseconds (positive) or microseconds (negative, as a count), with the
// task itself. tmCount is 0 once the task has fired.
struct TMTask;
using TimerProcPtr = void (*)(TMTask* task);
using TimerUPP = TimerProcPtr;
struct TMTask {
    void* qLink;
    SInt16 qType;  // bit 15 set while the task waits to fire
    TimerUPP tmAddr;
    SInt32 tmCount;
    SInt32 tmWakeUp;
    SInt32 tmReserved;
};
// Registers a task (nothing fires until PrimeTime); RmvTime takes it out,
// leaving in tmCount the milliseconds it still had to wait (negative
// microseconds for a task primed in microseconds).
void InsTime(TMTask* task);
void InsXTime(TMTask* task);
void PrimeTime(TMTask* task, SInt32 count);
void RmvTime(TMTask* task);

namespace veltimers {

// The scheduler under timer tasks and event loop timers; a timer is named by
// an id of its own kind (never 0).
struct TimerKind;
using Id = SlotId<TimerKind>;
// Calls fire once at the up-time due (nanoseconds); ids are never 0.
Id schedule(AbsoluteTime due, std::function<void()> fire);
void cancel(Id id);
// The up-time of the earliest scheduled timer.
std::optional<AbsoluteTime> nextdue();
// Fires every timer due now, earliest first. Timers scheduled while firing
// wait for the next call.
void firedue();
// Cancels every timer (tests).
void reset();

} // namespace veltimers
