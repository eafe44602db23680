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

void dumpcurrent() {
    windloc* list = derefas<windloc>(mainglobals.windlist);
    const SInt16 n = mainglobals.windcount;
    for (SInt16 i = 0; list && i < n; ++i) {
        if (list[i].window != mainglobals.curwind.window) continue;
        if (list[i].window) DisposeWindow(list[i].window);
        std::memmove(&list[i], &list[i + 1], std::size_t(n - i - 1) * sizeof(windloc));
        mainglobals.windcount = SInt16(n - 1);
        SetHandleSize(mainglobals.windlist, Size(n - 1) * Size(sizeof(windloc)));
        return;
    }
}

void quitfile() { std::exit(0); }

void setuptran(SInt16) {}

int option() { return (GetCurrentKeyModifiers() & optionKey) != 0; }
