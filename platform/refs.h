// The references that fixed-layout records hold: ports, windows, menus,
// controls and the kinds of handle, each a 32-bit value. Headers that only
// declare records holding them include this, not the managers' headers.
#pragma once

#include "platform/mactypes.h"
#include "platform/slottable.h"

#include <cstddef>
#include <cstdint>

// Handles by what their blocks hold.
// A region (its block a 16-bit size, the bounding box, then the bands).
struct RegionKind;
using RgnHandle = TypedHandle<RegionKind>;
static_assert(sizeof(RgnHandle) == 4 && alignof(RgnHandle) == 2);
// A picture (its block the picture data as stored in files).
struct PictureKind;
using PicHandle = TypedHandle<PictureKind>;
static_assert(sizeof(PicHandle) == 4 && alignof(PicHandle) == 2);
// A polygon (its block polySize, the bounding box, then the points).
struct PolygonKind;
using PolyHandle = TypedHandle<PolygonKind>;
static_assert(sizeof(PolyHandle) == 4 && alignof(PolyHandle) == 2);
// A colour table (its block the table as stored in files: seed, flags,
// count less one, then value and colour entries).
struct ColorTableKind;
using CTabHandle = TypedHandle<ColorTableKind>;
// A pixel map (its block the pixel map record, its pixels behind a handle of
// their own).
struct PixMapKind;
using PixMapHandle = TypedHandle<PixMapKind>;
// A graphics device (a screen: its pixel map and its place on the desktop).
struct GDeviceKind;
using GDHandle = TypedHandle<GDeviceKind>;
// A palette (the colours a window asks of the screen).
struct PaletteKind;
using PaletteHandle = TypedHandle<PaletteKind>;
// A pixel pattern.
struct PixPatKind;
using PixPatHandle = TypedHandle<PixPatKind>;
// A simple text-editing record in a relocatable block.
struct TextEditKind;
using TEHandle = TypedHandle<TextEditKind>;
static_assert(sizeof(CTabHandle) == 4 && alignof(CTabHandle) == 2);
static_assert(sizeof(TEHandle) == 4 && alignof(TEHandle) == 2);

// A port (platform/slottable.h: ids from 0x100001 upward, stale once the port
// is disposed). Alignment 2, like every field of the packed records that hold one.
struct PortKind;
using GrafPtr = SlotId<PortKind>;
static_assert(sizeof(GrafPtr) == 4 && alignof(GrafPtr) == 2);
using CGrafPtr = GrafPtr;
using GWorldPtr = GrafPtr;

// A window, named by a 32-bit id (0 = no window; ids from 0x20001 upward,
// stale once the window is disposed), so that records with a fixed byte layout
// can hold one in four bytes.
struct WindowKind;
using WindowRef = SlotId<WindowKind>;
using WindowPtr = WindowRef;
using CWindowPtr = WindowRef;

// A menu, named by a 32-bit id (0 = none; ids from 0x30001 upward, stale once
// the menu is disposed).
struct MenuKind;
using MenuRef = SlotId<MenuKind>;
using MenuHandle = MenuRef;

// An inline-input document, named by a 32-bit id of its own kind (0 = none).
struct TSMDocumentKind;
using TSMDocumentID = SlotId<TSMDocumentKind>;

// A control (scroll bar, button ...) of a window, named by a 32-bit id (0 = none;
// ids from 0x5C001 upward, stale once the control is disposed).
struct ControlKind;
using ControlRef = SlotId<ControlKind>;
