// Text utilities of the platform layer: the Mac Roman <-> Unicode tables used
// at every edge where the player's Mac Roman text meets Unicode.
#pragma once

#include "platform/mactypes.h"

// Unicode (UTF-16 code unit, all in the basic plane) of each Mac Roman byte.
// Bytes below 0x80 are ASCII; 0xF0 is the private-use logo character U+F8FF.
extern const UniChar macromantounicode[256];

inline UniChar macromantounichar(UInt8 c) { return macromantounicode[c]; }

// The Mac Roman byte of a Unicode character, or -1 when Mac Roman has none.
int unichartomacroman(UniChar u);
