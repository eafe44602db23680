// What must end the event loop's wait although no input came: a terminating
// signal, a change of the mount table. One watcher thread of the platform
// layer waits in poll() on the file descriptors given here; when one is
// ready it calls the descriptor's note procedure and wakes the host's wait
// (velhost::wakecurrent), so that the main thread looks at once. No
// procedure of the player runs on that thread: a note only records what
// happened (an atomic flag) and clears the descriptor's readiness when it
// lasts (reads a pipe), so that poll does not report it again and again; a
// descriptor whose readiness the note cannot clear is watched once and
// re-armed by its owner after it has read.
// The thread starts with the first watch and sleeps in poll() between
// reports: it costs no wake-ups of its own.
#pragma once

#include <functional>

namespace velwakeups {

// Watches fd for the poll events (POLLIN, POLLPRI ...); note runs on the
// watcher thread each time poll reports one of them (or an error of the
// descriptor). The descriptor stays open while it is watched.
void watch(int fd, short events, std::function<void()> note);
// As watch, but once noted the descriptor is not polled again until rearm:
// for one whose readiness only its owner can clear (a connection that the
// main thread reads), so that the thread does not report it again and again
// before the owner has looked.
void watchonce(int fd, short events, std::function<void()> note);
void rearm(int fd);
// Stops watching fd; when this returns, its note is not running and will not
// run again.
void unwatch(int fd);
// True while fd is watched. The watches belong to the process that made
// them: a child made by fork starts with none, and its first watch starts a
// watcher thread of its own.
bool watching(int fd);
// How many times the watcher has woken the host so far: a wait that must
// end on a wake (WaitNextEvent) compares it before and after.
unsigned wakes();
// Counts a wake and wakes the host as the watcher does, from the main
// thread: for work left over that the next wait must not sleep on.
void wakesoon();

} // namespace velwakeups
