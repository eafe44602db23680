// The actions the event loop hands to card windows and the message box, and
// the point an action carries in its parameter.
#pragma once

#include "platform/mactypes.h"

// The actions of card windows and the message box (runmain, runedit, runmess).
enum : SInt16 {
    actionredraw = 0,
    actionclick = 1,  // parameter: the local point
    actionmoved = 2,  // moved or resized; parameter 0 after a drag
    actionidle = 3,   // parameter: the event message
    actionkey = 4,    // parameter: the event message
    actionmouse = 5,  // mouse moved; parameter: the local point
};

// Actions that carry a point hold it as one parameter: v high, h low.
inline UInt32 pointparam(Point p) { return (UInt32(UInt16(p.v)) << 16) | UInt16(p.h); }
inline Point parampoint(UInt32 parameter) { return Point{SInt16(parameter >> 16), SInt16(parameter & 0xFFFF)}; }
