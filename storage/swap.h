// Byte-order primitives shared by the record and resource conversions.
// The swaps do nothing on a big-endian host.
#pragma once

#include "platform/mactypes.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace byteswap {

constexpr bool littlehost = std::endian::native == std::endian::little;

inline void sw16(UInt8* p) {
    if constexpr (littlehost) {
        UInt16 v;
        std::memcpy(&v, p, 2);
        v = __builtin_bswap16(v);
        std::memcpy(p, &v, 2);
    }
}
inline void sw32(UInt8* p) {
    if constexpr (littlehost) {
        UInt32 v;
        std::memcpy(&v, p, 4);
        v = __builtin_bswap32(v);
        std::memcpy(p, &v, 4);
    }
}
inline UInt16 rd16(const UInt8* p) {
    UInt16 v;
    std::memcpy(&v, p, 2);
    return v;
}
inline UInt32 rd32(const UInt8* p) {
    UInt32 v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void wr16(UInt8* p, UInt16 v) { std::memcpy(p, &v, 2); }
inline void wr32(UInt8* p, UInt32 v) { std::memcpy(p, &v, 4); }

// Converts a word in the given direction and answers its native value
// (read after the swap towards native, before the swap towards big-endian).
inline UInt16 cv16(UInt8* p, int direction) {
    if (direction == 0) {
        sw16(p);
        return rd16(p);
    }
    UInt16 v = rd16(p);
    sw16(p);
    return v;
}
inline UInt32 cv32(UInt8* p, int direction) {
    if (direction == 0) {
        sw32(p);
        return rd32(p);
    }
    UInt32 v = rd32(p);
    sw32(p);
    return v;
}

// An alternate-data count whose low byte is zero and high byte is not: when
// the list cannot hold that many entries, it was stored in native order
// already, and its count reads byte-swapped (0x0300 is 3 entries).
inline bool nativealtcount(UInt16 count) { return (count & 0xFF) == 0 && count != 0; }

// Big-endian reads and writes of plain values, for fixed headers.
inline UInt16 be16(const UInt8* p) { return UInt16((p[0] << 8) | p[1]); }
inline UInt32 be32(const UInt8* p) {
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}
inline void putbe16(UInt8* p, UInt16 v) {
    p[0] = UInt8(v >> 8);
    p[1] = UInt8(v);
}
inline void putbe32(UInt8* p, UInt32 v) {
    p[0] = UInt8(v >> 24);
    p[1] = UInt8(v >> 16);
    p[2] = UInt8(v >> 8);
    p[3] = UInt8(v);
}

// Converts a fixed shape described by a string: 'h' a 16-bit word, 'l' a
// 32-bit word, 'b' a byte left as it is; spaces are ignored.
inline void swapshape(UInt8* p, const char* shape) {
    for (; *shape; ++shape) {
        switch (*shape) {
        case 'h': sw16(p); p += 2; break;
        case 'l': sw32(p); p += 4; break;
        case 'b': p += 1; break;
        default: break;
        }
    }
}

// swapshape for a shape the compiler knows (a constexpr char array): the
// letters are read while compiling, leaving only the swaps.
template <const char* shape, std::size_t letter = 0, std::size_t at = 0> inline void swapfixed(UInt8* p) {
    if constexpr (shape[letter] == 'h') {
        sw16(p + at);
        swapfixed<shape, letter + 1, at + 2>(p);
    } else if constexpr (shape[letter] == 'l') {
        sw32(p + at);
        swapfixed<shape, letter + 1, at + 4>(p);
    } else if constexpr (shape[letter] == 'b') {
        swapfixed<shape, letter + 1, at + 1>(p);
    } else if constexpr (shape[letter] != 0) {
        swapfixed<shape, letter + 1, at>(p);
    }
}

inline void swap16s(UInt8* p, Size count) {
    for (Size i = 0; i < count; ++i) sw16(p + 2 * i);
}
inline void swap32s(UInt8* p, Size count) {
    for (Size i = 0; i < count; ++i) sw32(p + 4 * i);
}

} // namespace byteswap
