// Moving short texts: the interpreter's quick paths copy words and numbers
// of a few bytes at every statement.
#pragma once

#include "foundation/nomemory.h"
#include "platform/mactypes.h"
#include "platform/memory.h"
#include "platform/memoryroom.h"

#include <cstddef>
#include <cstring>

// Moves count bytes as memmove does (the two ranges may overlap). Up to 32
// bytes, most often a word or a number, move in two overlapping loads and
// stores of a fixed width, without a call.
[[gnu::always_inline]] inline void moveshort(UInt8* to, const UInt8* from, SInt32 count) {
    auto twice = [&]<std::size_t width>() {
        UInt8 head[width], tail[width];
        std::memcpy(head, from, width);
        std::memcpy(tail, from + count - SInt32(width), width);
        std::memcpy(to, head, width);
        std::memcpy(to + count - SInt32(width), tail, width);
    };
    if (count > 32) {
        std::memmove(to, from, std::size_t(count));
    } else if (count >= 16) {
        twice.template operator()<16>();
    } else if (count >= 8) {
        twice.template operator()<8>();
    } else if (count >= 4) {
        twice.template operator()<4>();
    } else if (count > 0) {
        const UInt8 first = from[0], middle = from[count / 2], last = from[count - 1];
        to[0] = first;
        to[count / 2] = middle;
        to[count - 1] = last;
    }
}

// Appends count bytes (which must not lie in the block) to the block: within
// its room, straight behind its text; only a block that must grow asks for
// memory. False, the block unchanged, when memory is short.
[[gnu::always_inline]] inline bool appendbytes(Handle h, const UInt8* bytes, SInt32 count) {
    if (UInt8* room = appendroom(h, count)) {
        moveshort(room, bytes, count);
        return true;
    }
    return count <= 0 || (!nomemory(count) && PtrAndHand(bytes, h, count) == noErr);
}
