// Stand-in: the foundation's full callback table replaces this; only the shell's own procedures
// are entered.
#include "foundation/callbacks.h"

#include "shell/handlers.h"
#include "shell/mainglobals.h"
#include "shell/messagebox.h"

namespace {
template <class F>
void enter(int slot, F* procedure) {
    carbonproctable[slot] = reinterpret_cast<ProcPtr>(procedure);
}
} // namespace

void initcarbonprocs() {
    enter(30, &PmainRTdrawgrouproc);
    enter(350, &PappRTDockMenuHandlerProc);
    enter(451, &PeditRTHandleDiskEvent);
    enter(454, &PappRTHighFKeyEventProc);
    enter(472, &PeditRTHandleMouseDownEvent);
    mainglobals.procs = carbonproctable;
}
