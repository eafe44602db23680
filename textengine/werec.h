// The styled-text record of a field.
// Stand-in: only the reference type; the styled text engine's record replaces this header.
#pragma once

#include "platform/mactypes.h"

// A styled-text record lives in a relocatable block; it is named by its handle.
using WEReference = Handle;

// A rectangle of 32-bit sides, top, left, bottom, right.
struct LongRect {
    SInt32 top, left, bottom, right;
};
