// Stand-in: the shell replaces this file. Windows are released without
// messages, and quitting ends the process at once.
#include "shell/quit_standin.h"

#include "platform/events.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "shell/mainglobals.h"

#include <cstdlib>
#include <cstring>

OSErr closefirst() { return 0; }


void quitfile() { std::exit(0); }

void setuptran(SInt16) {}

int option() { return (GetCurrentKeyModifiers() & optionKey) != 0; }
