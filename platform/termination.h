// Terminating signals (SIGTERM, SIGINT, SIGHUP): the player ends cleanly at
// any time, whatever it waits for (a dialog, an alert, the next event) or
// runs. The signal handler only notes the signal and wakes the event loop's
// wait (through the watcher thread of platform/wakeups); the ending itself
// runs on the main thread at the event layer's next look for input (every
// wait and pump, the tracking loops, the cancel test of running scripts),
// through the procedure the shell installs, which closes the projects as a
// quit does and ends the process. A second signal of the same kind while that
// runs ends the process at once, as the signal does by default.
#pragma once

#include <csignal>

namespace veltermination {

// The signal caught, 0 while none was (read where every statement passes).
extern volatile std::sig_atomic_t noted;
inline int caught() { return noted; }

// Catches the terminating signals from now on (the program does; tests and
// tools that run the player in their own process do not).
void catchsignals();
// What ends the player; it does not return. Until one is set, a caught
// signal ends the process as it would by default.
using procedure = void (*)(int signal);
void setprocedure(procedure p);
// Runs the procedure when a signal was caught (once: a look for input made
// while it runs does nothing).
void check();
// A signal as if it had been caught, the host's wait woken (tests; 0 forgets it).
void simulate(int signal);

} // namespace veltermination
