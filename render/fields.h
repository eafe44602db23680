// Field rendering: background, shadow, frame, text, dotted text lines,
// frame of the theme, the scroll bar and the focus ring of text fields, and
// the frame of list fields.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

void LowDrawField(spot* part, SInt16 mode, Handle list, SInt16 index, SInt16 depth);
// The scroll bar of a scrolling field (301) or scrolling list (303).
void wefakecontrol(spot* part);
// The open field (part index of the list), drawn after the card's parts.
void drawopenfield(Handle list, SInt16 index);
