// Stand-in: the system capability and memory queries replace this file; only the stack guard is here.
#include "foundation/system.h"

#include "shell/mainglobals.h"

#include <pthread.h>

namespace {

// The highest address of the calling thread's stack, read once.
std::uintptr_t stacktop() {
    static std::uintptr_t top = [] {
        pthread_attr_t attr;
        void* base = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &base, &size);
            pthread_attr_destroy(&attr);
        }
        return reinterpret_cast<std::uintptr_t>(base) + size;
    }();
    return top;
}

} // namespace

std::int64_t myStackSpace() {
    std::uintptr_t here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    std::uintptr_t top = stacktop();
    std::int64_t used = top > here ? std::int64_t(top - here) : 0;
    return std::int64_t(mainglobals.stacklimit) - used;
}

int nostack(std::int64_t n) { return myStackSpace() < n ? 1 : 0; }
