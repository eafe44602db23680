// Anchoring of a window's parts when the window is resized.
#pragma once

#include "platform/mactypes.h"
#include "state/windloc.h"

#include <functional>

// Records or applies the anchoring of the window's parts: mode 0 the
// background's and the card's parts, 1 the background's only, 2 the card's
// only; with record set nothing moves (the background size follows the
// window and missing "referenceSize" properties are made); flag bit 0 (the
// background) and bit 1 (the card) adjust those lists even when their
// reference size is the window's.
void resizespots(windloc* location, SInt16 mode, SInt16 record, SInt16 flag);

// One edge's code of an "anchorData" rule: L, T, R, B, C, S, P, '-' or '~'
// (upper case), with the numbers of '-' (n:m) and '~' (n, a part ID).
struct anchorcode {
    char code = 0;
    SInt32 n = 0, m = 0;
};
// Reads an "anchorData" text into the codes of the left, top, right and
// bottom edges; false when the rule is invalid (the part stays put).
bool readanchors(const UInt8* text, Size length, anchorcode codes[4]);
// The part's new rectangle by its codes, from its rectangle own in a card of
// size ref to a window of size cur (points as width h, height v). Lookup
// answers for a part ID its rectangle before and now, false when it is not
// in the list.
using anchorlookup = std::function<bool(SInt32 id, Rect* before, Rect* now)>;
Rect anchoredrect(const anchorcode codes[4], Rect own, Point ref, Point cur, const anchorlookup& lookup);
