// Basic types of the classic desktop toolbox the player is written against:
// fixed-width integers, status codes, length-prefixed strings, points,
// rectangles, colours and the 32-bit Handle id. Every module includes this.
#pragma once

#include <cstddef>
#include <cstdint>

using SInt8 = std::int8_t;
using UInt8 = std::uint8_t;
using SInt16 = std::int16_t;
using UInt16 = std::uint16_t;
using SInt32 = std::int32_t;
using UInt32 = std::uint32_t;
using SInt64 = std::int64_t;
using UInt64 = std::uint64_t;
using Boolean = std::uint8_t;
using OSErr = std::int16_t;
using OSStatus = std::int32_t;
using OSType = std::uint32_t;
using ResType = std::uint32_t;
using FourCharCode = std::uint32_t;
using Fixed = std::int32_t;
using Fract = std::int32_t;
using Size = std::int32_t;
using Ptr = std::uint8_t*;
using ScriptCode = std::int16_t;
using UniChar = std::uint16_t;
using OptionBits = std::uint32_t;

// Length-prefixed strings: a length byte followed by that many Mac Roman characters.
using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str32 = unsigned char[33];
using Str31 = unsigned char[32];
using Str27 = unsigned char[28];
using Str15 = unsigned char[16];
using StringPtr = unsigned char*;
using ConstStr255Param = const unsigned char*;
using ConstStringPtr = const unsigned char*;

// Four-character code in reading order: FOUR_CHAR_CODE("TEXT") == 'TEXT'.
constexpr FourCharCode FOUR_CHAR_CODE(const char (&s)[5]) {
    return (FourCharCode(UInt8(s[0])) << 24) | (FourCharCode(UInt8(s[1])) << 16) |
           (FourCharCode(UInt8(s[2])) << 8) | FourCharCode(UInt8(s[3]));
}

// A relocatable memory block, named by a 32-bit id into the handle table of
// platform/memory (never a host pointer), so that records with a fixed byte
// layout can hold one in four bytes. Ids start at 0x10000; 0 is the null handle.
// Its alignment is 2, like every field of those records (packed to 2 bytes), so
// that a handle at any even offset can be constructed, tested and passed by
// reference without a misaligned access.
struct __attribute__((packed, aligned(2))) Handle {
    std::uint32_t id = 0;
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    constexpr explicit Handle(std::uint32_t value) : id(value) {}
    constexpr explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(Handle, Handle) = default;
};
static_assert(sizeof(Handle) == 4 && alignof(Handle) == 2);

// A handle whose block holds one kind of thing (a picture ...), so that one
// kind does not pass where another is wanted. It passes where any handle is
// wanted (the memory manager's calls take a Handle); a Handle becomes one only
// explicitly (PicHandle(h)), where the caller knows what the block holds; one
// kind is never made from another (RgnHandle(poly) does not compile). The
// same four bytes and alignment as a Handle, so records of fixed layout hold
// one in its place.
template <class Kind> struct __attribute__((packed, aligned(2))) TypedHandle {
    std::uint32_t id = 0;
    constexpr TypedHandle() = default;
    constexpr TypedHandle(std::nullptr_t) {}
    constexpr explicit TypedHandle(std::uint32_t value) : id(value) {}
    constexpr explicit TypedHandle(Handle h) : id(h.id) {}
    // One kind never becomes another, not even explicitly through a Handle.
    template <class Other> TypedHandle(TypedHandle<Other>) = delete;
    constexpr operator Handle() const { return Handle(id); }
    constexpr explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(TypedHandle, TypedHandle) = default;
};

struct Point {
    SInt16 v;
    SInt16 h;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};
static_assert(sizeof(Point) == 4);

struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};
static_assert(sizeof(Rect) == 8);

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
    friend constexpr bool operator==(const RGBColor&, const RGBColor&) = default;
};
static_assert(sizeof(RGBColor) == 6);

struct Pattern {
    UInt8 pat[8];
};

// Status codes of the toolbox layer (negative; the player's own error numbers are positive).
enum : OSErr {
    noErr = 0,
    userCanceledErr = -128,
    paramErr = -50,
    memFullErr = -108,
    nilHandleErr = -109,
    memWZErr = -111,
    memPurErr = -112,
    memLockedErr = -117,
    eofErr = -39,
    fnfErr = -43,
    dirFulErr = -33,
    dskFulErr = -34,
    nsvErr = -35,
    ioErr = -36,
    bdNamErr = -37,
    fnOpnErr = -38,
    posErr = -40,
    tmfoErr = -42,
    wPrErr = -44,
    fLckdErr = -45,
    vLckdErr = -46,
    fBsyErr = -47,
    dupFNErr = -48,
    opWrErr = -49,
    permErr = -54,
    wrPermErr = -61,
    dirNFErr = -120,
    resNotFound = -192,
    resFNotFound = -193,
    addResFailed = -194,
    rmvResFailed = -196,
    resAttrErr = -198,
    mapReadErr = -199,
    unimpErr = -4,
};

// Keeps in first the first of a run of statuses that is not noErr: every
// step is tried, and the run answers the first that failed.
inline void keepfirst(OSErr& first, OSErr status) {
    if (!first) first = status;
}

constexpr OSStatus eventNotHandledErr = -9874;
