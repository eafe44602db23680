// Stand-in: the shell's window closing and quitting replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

// Runs the close sequence of the current window: 0, an error, or -991.
OSErr closefirst();
// The final shutdown; does not return.
[[noreturn]] void quitfile();
// Writes the hand-over preferences for the editor application.
void setuptran(SInt16 flag);
