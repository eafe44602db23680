// Opening a project window from a file, closing the current window with the
// close message sequence, quitting, and the few errors that end the player.
//
// The error rule: a failure met while the player runs (a damaged or
// unreadable record, a full disk, memory short for one command) goes back as
// a status to whoever asked, and from there to the script (the error the
// failure has, else 105); the project stays open where it was. Only what
// cannot go on ends the process: start-up without its resources or memory
// (startuperror, dofatal). A failure nobody can be told of any more (writing
// back records after the change they belong to was made) is noted (noteerr, storage/noted.h);
// a record given back that could not be written also fails the command
// running then (WriteBackWatch, storage/vir.h).
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "storage/noted.h"

#include <utility>

// The fatal error of string list 1001 item n (with text as its parameter),
// shown as the platform can, then the open projects are flushed and closed
// and the process ends. Only for what cannot go on.
[[noreturn]] void dofatal(SInt16 item, ConstStr255Param parameter);
// A start-up error (string list 1002 item n) and the end of the process.
[[noreturn]] void startuperror(SInt16 n);

// Opens the project file name in the folder and shows window 1 at card 1;
// flag makes it the shared project. 0 also when a handler of the open
// sequence went elsewhere while a window is open.
[[nodiscard]] SInt16 lowopen(ConstStr255Param name, SInt16 volume, SInt32 folder, SInt16 flag);
// Asks where a project is ("Where is the project?") in the project chooser
// and opens it as lowopen does; cancelling ends the process; 183 when the
// choice cannot be split into a name and a folder.
[[nodiscard]] SInt16 openfile();

// Sends "quitVelmora" to the window: true when a handler refused the quit
// (statexittop). Any other answer lets the quit go on; a script error of its
// handler is told here when the send runs inside another one (the quit
// asked for by a statement or by an event handed to the scripts), since the
// player ends before that one could tell it.
[[nodiscard]] bool quitrefused(WindowRef window);
// Closes the current window: "quitVelmora" first for the last window (a
// result of statexittop keeps it open), the close sequence, the release of
// its records and window, and the end of the player after its last window
// (endplayer: while another program's event is served, 0 comes back and the
// player ends once the reply is written). 0, or the status of the close
// sequence (the window then stays open).
[[nodiscard]] SInt16 closewindow();
// The close sequence of the current window ("closeCard", "closeBackground",
// "closeWindow", "closeProject" for the project's last window) and the
// release of its parts' live state; 0 or a status.
[[nodiscard]] SInt16 closefirst();
// Writes the current window's records back and disposes of the window.
void dumpcurrent();
// True in a standalone build (word 0 of the settings record set).
bool standalone();
// The player is about to quit, its windows still up: called where a quit
// is decided, before any window closes, so that the host sees the screen
// as the user last saw it (a headless host writes its last screenshot).
void notequitting();
// Ends the player; does not return. The splash shows while the player lets
// go of what it holds, unless splash is false.
[[noreturn]] void quitfile(bool splash = true);
// While an event of another program is served its sender waits for the
// reply, which goes out only once the event is done: a quit the event asks
// for (an 'aevt' 'quit', the close of the last window, a quit statement)
// ends the player after that (servebus), not inside the event. A
// ServedEvent marks the serving for its scope.
class ServedEvent {
public:
    ServedEvent();
    ~ServedEvent();
    ServedEvent(const ServedEvent&) = delete;
    ServedEvent& operator=(const ServedEvent&) = delete;

private:
    bool outer_;
};
// While one lives, the end of the player that closing its last window asks
// for (endplayer) waits: the work the closing is part of (taking the window
// out of its project file) is finished first, and then ends the player with
// endplayer when asked() says that the closing asked for it. They nest.
class QuitHold {
public:
    QuitHold() : outer_(std::exchange(innermost, this)) {}
    ~QuitHold() { innermost = outer_; }
    QuitHold(const QuitHold&) = delete;
    QuitHold& operator=(const QuitHold&) = delete;
    bool asked() const { return asked_; }
    // True when a hold takes the end asked for now.
    static bool take() {
        if (!innermost) return false;
        innermost->asked_ = true;
        return true;
    }

private:
    static inline QuitHold* innermost = nullptr;
    QuitHold* outer_;
    bool asked_ = false;
};
// Ends the player once its windows are closed: at once (quitfile), or,
// while another program's event is served, after the reply is written
// (quitpending); the caller then returns as a quit that is done. Under a
// QuitHold nothing ends yet: the hold notes the end asked for.
void endplayer();
// True once the player is to end after the reply of the event being served.
bool quitpending();
// Closes every window with messages locked (no handler can keep one open or
// hold the end up) and ends the player: the Quit of the error alert, and a
// terminating signal (ended, without the splash).
[[noreturn]] void closeallandquit(bool splash);
// Releases what the player holds at the end; with all, every open project is
// flushed and closed too (the fatal paths).
void dumpglobs(SInt16 all);
// Empties the script cache.
void purgescriptbuffer();

// The way the player ends: by default the process exits; tests put a
// function here that does not return to the caller (it throws, say) to see
// the state at the end.
using processend = void (*)(int status);
void setprocessend(processend hook);
// The exit status of a quit that ends the run normally: 0 unless set (a
// headless run whose launch statements failed ends with 1).
void setquitstatus(int status);
