// Stand-in: checks free memory only; the record cache replaces it with the full check that frees caches first.
#include "storage/nomemory.h"

#include "platform/memory.h"

int nomemory(std::int64_t bytes) {
    if (bytes <= 0) return 0;
    return AvailableMemory() < static_cast<std::uint64_t>(bytes) ? 1 : 0;
}
