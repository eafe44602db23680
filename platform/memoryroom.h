// Appending within a block's room, for the interpreter's quick paths that
// add a few bytes to a variable's text at every statement: no call, and no
// memory check when nothing is allocated.
#pragma once
#include "platform/memory.h"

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
