// The find command's test of one field's text (over stringinstring of
// script/textsearch.h).
#pragma once

#include "platform/mactypes.h"

// The search text against one field's text, in the find mode (0 normal,
// tkchars, tkword, tkwhole, tkstringword): in the string and whole modes the
// whole text once; otherwise each of its words (cut at spaces; a word longer
// than 255 characters is searched as its first 255) must occur somewhere,
// and the range is that of the first. False for a search text without words.
bool fieldmatches(const UInt8* text, SInt32 length, const UInt8* search, SInt32 searchlength, SInt16 mode,
                  SInt32* begin, SInt32* end);

// The highlight hook of the callback table (slot 34): the rectangle of a
// found match being highlighted is added to mainglobals.foundrect.
void PfindRTmyhook(const Rect* rect);
