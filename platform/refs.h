// The references that fixed-layout records hold: ports, windows, menus,
// controls and the kinds of handle, each a 32-bit value. Headers that only
// declare records holding them include this, not the managers' headers.
#pragma once

#include "platform/mactypes.h"

#include <cstddef>
#include <cstdint>

// Handles by what their blocks hold.
using RgnHandle = Handle;
using PicHandle = Handle;
using PolyHandle = Handle;
using CTabHandle = Handle;
using PixMapHandle = Handle;
using GDHandle = Handle;
using PaletteHandle = Handle;
using PixPatHandle = Handle;
// A simple text-editing record in a relocatable block.
using TEHandle = Handle;

// A port. Alignment 2, like every field of the packed records that hold one.
struct __attribute__((packed, aligned(2))) GrafPtr {
    std::uint32_t id = 0;
    constexpr GrafPtr() = default;
    constexpr GrafPtr(std::nullptr_t) {}
    constexpr explicit GrafPtr(std::uint32_t value) : id(value) {}
    constexpr explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(GrafPtr, GrafPtr) = default;
};
static_assert(sizeof(GrafPtr) == 4 && alignof(GrafPtr) == 2);
using CGrafPtr = GrafPtr;
using GWorldPtr = GrafPtr;

// A window, named by a 32-bit id (0 = no window), so that records with a
// fixed byte layout can hold one in four bytes.
using WindowRef = UInt32;
using WindowPtr = WindowRef;
using CWindowPtr = WindowRef;

// A menu, named by a 32-bit id (0 = none).
using MenuRef = UInt32;
using MenuHandle = MenuRef;

// An inline-input document, named by a 32-bit id (0 = none).
using TSMDocumentID = UInt32;

// A control (scroll bar, button ...) of a window, named by a 32-bit id (0 = none).
using ControlRef = UInt32;
