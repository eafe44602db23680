// The main event loop and the small routines it shares with waiting commands:
// taking events, the front-process tests, suspend and resume, the cursor,
// idle time and handing actions to windows (the actions themselves are in
// shell/windowactions.h, the flush of window ports in foundation/flush.h).
#pragma once

#include "platform/events.h"
#include "platform/mactypes.h"
#include "platform/windows.h"
#include "shell/windowactions.h"

// Takes the next event of the mask without waiting, after the events that
// resident externals posted: 1 for an event; 0 for none or for an
// operating-system event (a suspend or resume is handled here). Outside the
// main loop operating-system events are masked out.
int getnextevent(EventMask mask, EventRecord* event);
// 1 when this process is the front process.
int weAreFrontApp();
int weAreFrontProcess();
// Refreshes mainglobals.suspended and menubarshown: 1 when suspended changed.
int checkfront();
// Makes this process the front process.
[[nodiscard]] OSErr bringapptofront(SInt16 all);
// The current event to resident externals (hook 2009), else to the
// inter-application layer.
[[nodiscard]] OSErr HandleHighLevelEvent();
// Suspend (0) or resume (1).
void mfswitch(SInt16 resume);
// Sets the cursor for the mouse position; the part that had the mouse gets
// "mouseLeave" when the mouse went elsewhere.
void checkcursor();
// Idle time for the message box and the top window.
void checkidle();
// What commands that keep control (wait, grab, move) give sound and movies
// every few ticks: the sound's idle step while something sounds and a null
// event to the movie controllers.
void servicemedia(UInt32 now);
// What a command that waits gives other programs at each pass: the events
// waiting on the bus served, as the event loop serves them.
void serveevents();
// Hands an action to the message box (runmess) or a card window (runedit).
void runmain(SInt16 action, UInt32 parameter, WindowRef window);

// The animated busy cursor: a timer task that steps the cursor every tenth of
// a second while installed. Timers fire where the event layer takes in input,
// which long operations do at their polling points, so it turns there too.
void startbusycursor();
void stopbusycursor();
// The busy cursor's frame (it counts the steps taken).
UInt32 busycursorframe();

// True while the player's handlers run and none of them waits for the user
// (a tracking loop on the mouse, a dialog or alert): the headless host holds
// its next input step meanwhile.
bool handlersbusy();

// What the loop carries from one pass to the next.
struct looppass {
    bool hadevent = true;  // the first pass counts as following one with an event
    UInt32 sleep = 0;      // the sleep asked of the last system wait (ticks)
};
// One pass of the main loop.
void eventpass(looppass& state);
// The main loop; it never returns (quitting ends the process).
[[noreturn]] void eventloop();
