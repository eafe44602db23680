// Stand-in: the native controls drawn into the card (one routine per button
// style), list fields and the borrowed scroll bars replace this header and
// its .cpp. Until then each control style is drawn in a plain classic look
// from the part's settings, enough to see and test a card.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

// Draws a button of a native-control style (201, 203-207, 209-223, 225,
// 226, 228-230) in a plain classic look.
void drawnativespot(spot* part, Handle list, SInt16 index);
// A classic scroll bar: arrows, a grey track and a thumb at the value; only
// the outline and blank track when inactive or when maximum is 0.
void drawclassicscrollbar(const Rect& bounds, SInt32 value, SInt32 maximum, bool active);
// Loads a list field's lines; nothing to load here.
void forcelistload(spot* part, SInt16 flag);
// Draws the lines of a list field (its stored text, one row per line).
void drawthelist(spot* part, Handle list, SInt16 index);
// Whether a part drawn on a control's background should look dimmed; never here.
bool bgShouldBeGrayed(const spot* part);
