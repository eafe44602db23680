// Stand-in: the foundation's system queries replace this file.
#include "foundation/systemstandin.h"

#include "platform/memory.h"

UInt32 FreeVMem() {
    std::uint64_t free = AvailableMemory();
    return free > 0x7FFFFFFF ? 0x7FFFFFFFu : UInt32(free);
}
