// Stand-in: the shell replaces this file. Windows are released without
// messages (their records given back, their project closed with the last of
// them), and quitting ends the process at once.
#include "shell/quit_standin.h"

#include "card/display_standin.h"
#include "foundation/menubar.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "shell/mainglobals.h"
#include "shell/shellstandin.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

OSErr closefirst() { return 0; }

void dumpcurrent() {
    const windloc w = mainglobals.curwind;
    if (w.proj) {
        updateword(&w);
        // Only records the cache holds in use are given back: a location
        // built by hand may hold records of no file.
        auto giveback = [&](SInt32 id) {
            for (const virentry& e : w.proj->vir)
                if (SInt32(e.id) == id && e.usecount > 0) {
                    checkerr(putvir(w.proj, id));
                    return;
                }
        };
        if (w.card) giveback(w.cardrec);
        if (w.back) giveback(w.backrec);
        if (w.wind) giveback(w.windrec);
        if (w.lib) giveback(1);
        if (w.head) giveback(0);
        if (w.proj->fd >= 0) checkerr(flushstar(w.proj));
    }
    windloc* list = derefas<windloc>(mainglobals.windlist);
    const SInt16 n = mainglobals.windcount;
    for (SInt16 i = 0; list && i < n; ++i) {
        if (list[i].window != w.window) continue;
        if (list[i].window) DisposeWindow(list[i].window);
        std::memmove(&list[i], &list[i + 1], std::size_t(n - i - 1) * sizeof(windloc));
        mainglobals.windcount = SInt16(n - 1);
        SetHandleSize(mainglobals.windlist, Size(n - 1) * Size(sizeof(windloc)));
        break;
    }
    // The project closes with its last window.
    if (w.proj && w.proj->fd >= 0 && totwind(w.proj) == 0) dumpfile(w.proj);
    const windloc* rest = derefas<windloc>(mainglobals.windlist);
    mainglobals.curwind = mainglobals.windcount > 0 && rest ? rest[mainglobals.windcount - 1] : windloc{};
}

// The process ends without running the destructors of static objects, whose
// order nothing here controls; what must happen at the end is registered
// with std::at_quick_exit.
void quitfile() {
    std::fflush(nullptr);
    std::quick_exit(0);
}

void setuptran(SInt16) {}

