#include "commands/handleprobe.h"

#include "platform/memory.h"
#include "state/mainglobals.h"

#include <csetjmp>
#include <csignal>

namespace {

// Armed while user-property data is validated.
SInt16 probehandles = 0;
sigjmp_buf sigenv;

extern "C" void sigcatcher(int signal) { siglongjmp(sigenv, signal); }

// The two handlers in place for one probe, the earlier ones put back after.
struct catchers {
    struct sigaction oldbus{}, oldsegv{};
    catchers() {
        struct sigaction a{};
        a.sa_handler = sigcatcher;
        sigemptyset(&a.sa_mask);
        sigaction(SIGBUS, &a, &oldbus);
        sigaction(SIGSEGV, &a, &oldsegv);
    }
    ~catchers() {
        sigaction(SIGBUS, &oldbus, nullptr);
        sigaction(SIGSEGV, &oldsegv, nullptr);
    }
};

} // namespace

bool ishandlevalid(UInt32 h) {
    if (h <= 0x7FFE || h == 0xFFFFFFFFu) return false;
    if (!probehandles) return true;
    const Handle handle = Handle(h);
    volatile bool valid = false;
    {
        catchers guard;
        // The mask is saved with the jump point, so both signals are
        // delivered again after a jump back.
        if (sigsetjmp(sigenv, 1) != 0) return false;
        valid = IsValidHandle(handle);
    }
    if (!valid) return false;
    return derefread(handle) != nullptr;
}

SInt16 installsigcatchers(SInt16 flag) {
    if (!mainglobals.validateuserprops) return 0;
    const SInt16 old = probehandles;
    probehandles = flag;
    return old;
}
