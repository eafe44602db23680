// Stand-in: the application shell replaces these services.
#include "shell/shellstandin.h"

#include "platform/memory.h"
#include <cstdio>
#include <cstdlib>

OSErr checkerr(OSErr status) {
    if (status == 0) return 0;
    std::fprintf(stderr, "fatal error %d\n", int(status));
    std::abort();
}

SInt32 availmem() {
    std::uint64_t free = AvailableMemory();
    if (free <= 120000) return 0;
    free -= 120000;
    return free > 0x7fffffff ? 0x7fffffff : SInt32(free);
}

bool IsMetalWindow(WindowRef window) {
    WindowAttributes attributes = 0;
    return window && IsValidWindowPtr(window) && GetWindowAttributes(window, &attributes) == noErr &&
           (attributes & kWindowMetalAttribute);
}
