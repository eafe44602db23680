// Stand-in: double-byte text and text search replace this file; text is single-byte here.
#pragma once

#include "platform/mactypes.h"

// 1-based position of the pattern in the text ignoring case, 0 when absent,
// 1 for an empty pattern.
SInt32 stringoff(const UInt8* text, SInt32 length, const UInt8* pattern, SInt32 patternlength);
// The next word of the text: skip is the offset of its first byte, advance
// the offset just past it; false when no word is left (advance = length).
bool oneword(const UInt8* text, SInt32 length, SInt32* advance, SInt32* skip);
