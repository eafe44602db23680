// Stand-in: the shell replaces this file. Windows are released without
// messages, and quitting ends the process at once.
#include "shell/quit_standin.h"

#include "platform/events.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "shell/mainglobals.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

OSErr closefirst() { return 0; }


// The process ends without running the destructors of static objects, whose
// order nothing here controls; what must happen at the end is registered
// with std::at_quick_exit.
void quitfile() {
    std::fflush(nullptr);
    std::quick_exit(0);
}

void setuptran(SInt16) {}
