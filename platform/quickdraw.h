// Ports, offscreen worlds and colour of the desktop layer.
// Stand-in: only the reference types the global record holds; the graphics core replaces this
// header.
#pragma once

#include "platform/mactypes.h"

// A graphics port, named by a 32-bit id of the port table (0 = none).
using GrafPtr = UInt32;
using CGrafPtr = GrafPtr;
// An offscreen graphics world: a port that owns its pixels.
using GWorldPtr = GrafPtr;
// Pixel maps and palettes live in relocatable blocks.
using PixMapHandle = Handle;
using PaletteHandle = Handle;
