// Guessing the Unicode form of text bytes from where their zero bytes fall
// and whether they are well-formed UTF-8.
#pragma once

#include "platform/mactypes.h"

// Whether the bytes look like UTF-16 (even length, zero bytes mostly on one
// side); byteorder gets 4 for big-endian, 5 for little-endian.
Boolean smells_like_utf16(Handle data, SInt16* byteorder);
// Whether the bytes are non-empty, well-formed UTF-8.
Boolean smells_like_utf8(Handle data);
