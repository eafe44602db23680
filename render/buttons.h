// Renderers of buttons that are not native controls: rectangle (200) and
// polygon (202) buttons with their shadow, fill, frame, name, icon, pop-up
// triangle and highlight; and the layout of icon families with a label.
#pragma once

#include "platform/fonts.h"
#include "platform/icons.h"
#include "platform/mactypes.h"
#include "storage/records.h"

void LowDrawRectBtn(spot* part, SInt16 mode);
void LowDrawPolygonBtn(spot* part, SInt16 mode);
// Name, icon, pop-up triangle and highlight.
void buttoname(spot* part);
// An icon family with its label.
void drawicnsbtn(spot* part, ConstStr255Param name, IconRef icon);
// Where an icon family (size from the family, 32 without one) and its label
// go; the outputs are left alone when there is no room.
void calcicnsrect(const spot* part, const FontInfo* info, Rect* iconrect, SInt16* labelgap, IconRef icon);
// The part's name, at most 255 characters.
void spotname(const spot& part, Str255 name);
