// Handle access for the interpreter's quick paths, which append a few bytes
// to a variable's text or cut one line of it at every statement: appending
// within a block's room (no call, and no memory check when nothing is
// allocated), and a block's two change counts from one lookup.
#pragma once
#include "platform/memory.h"

// handlechanges(h) and handlerewrites(h) at once; both 0 for a null or stale
// handle.
inline void handlecounts(Handle h, std::uint64_t* changes, std::uint64_t* rewrites) {
    const memory_detail::Entry* e = memory_detail::lookup(h);
    *changes = e ? e->changes : 0;
    *rewrites = e ? e->changes - e->appends : 0;
}

// Makes the block count bytes longer when the room it holds already takes
// them (nothing moves, nothing is allocated) and answers the address of the
// new bytes, which the caller writes at once: an append as PtrAndHand counts
// it (handlerewrites stays). Null, having done nothing, for a null or stale
// handle, for a count under 1, or when the room is short (PtrAndHand then
// grows the block). Leaves MemError() alone.
inline std::uint8_t* appendroom(Handle h, Size count) {
    memory_detail::Entry* e = memory_detail::lookup(h);
    if (!e || count <= 0 || static_cast<std::uint64_t>(count) > e->capacity - e->size) return nullptr;
    ++e->changes;
    ++e->appends;
    std::uint8_t* at = e->data + e->size;
    e->size += static_cast<std::uint32_t>(count);
    return at;
}
