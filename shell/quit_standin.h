// Stand-in: the shell's window closing and quitting replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

// Runs the close sequence of the current window: 0, an error, or -991.
OSErr closefirst();
// Releases the current window: its background texts go into its card, its
// records are given back and its file flushed, its entry in the window list
// and its system window go; the project closes with its last window. The
// window opened last of the others becomes current.
void dumpcurrent();
// The final shutdown; does not return.
[[noreturn]] void quitfile();
// Writes the hand-over preferences for the editor application.
void setuptran(SInt16 flag);
