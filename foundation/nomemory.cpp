// The check costs nothing until requests add up to 5000000 bytes; then it
// asks for the free memory, and while that is short it frees one entry of
// each cache per round (the caches add themselves: scripts, pictures, unused
// records of every open project) until enough is free or nothing more can be
// freed.
#include "foundation/nomemory.h"

#include "foundation/system.h"
#include "platform/largeblocks.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <vector>

SInt32 lastmemreq = 0;
SInt32 lastmemavail = 0;

namespace {

constexpr std::int64_t checkevery = 5000000;
// Starts at the threshold, so that the first request is checked at once.
std::int64_t delta = checkevery;

// Free memory as the check sees it. The process's free address space alone is
// never short on a 64-bit host; what the allocator can still give (the host's
// available memory, or a test's limit) is.
std::int64_t freememory() { return std::int64_t(std::min<std::uint64_t>(FreeVMem(), AvailableMemory())); }

// The error texts are read again when an error is shown.
void releaseerrortexts() {
    SetResLoad(false);
    Handle texts = GetResource(FOUR_CHAR_CODE("STR#"), 1002);
    SetResLoad(true);
    if (texts) ReleaseResource(texts);
}

// Filled while the program is loaded, from the initialisers of the modules
// that keep caches: a function's own, so that it stands before the first.
std::vector<memorypurge>& purges() {
    static std::vector<memorypurge> list;
    return list;
}

bool freesomething() {
    bool freed = false;
    for (memorypurge purge : purges()) freed |= purge();
    return freed;
}

} // namespace

SInt32 availmem() {
    const std::uint64_t reserve = mainglobals.colorworld ? 120000 : 60000;
    std::uint64_t free = AvailableMemory();
    if (free <= reserve) return 0;
    free -= reserve;
    return free > 0x7fffffff ? 0x7fffffff : SInt32(free);
}

bool addmemorypurge(memorypurge purge) {
    purges().push_back(purge);
    return true;
}

void nomemoryreset() { delta = checkevery; }

int nomemory(std::int64_t bytes) {
    if (bytes <= 0) return 0;
    // The reserve was spent on a command that ran short, and there is still
    // no room to hold it again: a large request is short until there is
    // (small ones go on, so that a window can still be closed and the
    // player quit).
    if (bytes >= std::int64_t(velmemory::largeblock) && !velmemory::reserveready()) {
        lastmemreq = SInt32(std::min<std::int64_t>((bytes + 1023) / 1024, 0x7FFFFFFF));
        lastmemavail = 0;
        velmemory::notefailure();
        return 1;
    }
    delta += bytes;
    if (delta < checkevery) return 0;
    std::int64_t needed = delta + bytes;
    delta = 0;
    bool purged = false;
    while (true) {
        if (freememory() >= needed) return 0;
        if (freesomething()) continue;
        // Nothing left in the caches: the error texts go, and one more look
        // (the allocator keeps nothing to purge: its blocks go when disposed).
        if (purged) break;
        releaseerrortexts();
        purged = true;
    }
    lastmemreq = SInt32(std::min<std::int64_t>((needed + 1023) / 1024, 0x7FFFFFFF));
    lastmemavail = std::max<SInt32>(availmem(), 0);
    velmemory::notefailure();
    return 1;
}
