// Native controls of buttons: their life cycle, parking while a card changes,
// the state they show and their drawing into the card (one routine per
// button style).
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "shell/windloc.h"
#include "storage/records.h"

// Parks the live native controls of the window's parts.
void SquashControls(const windloc* location);
// Brings back the window's live default buttons.
void UnsquashDefaults(const windloc* location, SInt16 invalidate);
// Saves the values of the list's live controls into the parts and disposes them.
void putdowncontrols(Handle parts);
// Switches the idling of the list's animated controls.
void setcontrolidle(Handle parts, SInt16 on);
// Takes a version-4 button's native control away (moved off screen, hidden,
// its popup menu removed, disposed) and clears the part's control word.
void disposespotcontrol(spot* part);
// Gives a version-4 button's native control its value and highlight (part
// code, 0 unhighlighted).
void setspotcontrolstate(const spot* part, SInt16 value, SInt16 hilite);
// The theme brush of the window's background: the theme word of the window
// record (a non-zero high byte is the brush; 1 to 8 name a background), else
// the style's brush; 1 without a window record.
SInt16 getheme(const windloc* location);
// Draws a button of a native-control style (201, 203-207, 209-223, 225,
// 226, 228-230).
void drawnativespot(spot* part, Handle list, SInt16 index);
// A classic scroll bar: arrows, a grey track and a thumb at the value; only
// the outline and blank track when inactive or when maximum is 0.
void drawclassicscrollbar(const Rect& bounds, SInt32 value, SInt32 maximum, bool active);
// Whether a part drawn on a control's background should look dimmed.
bool bgShouldBeGrayed(const spot* part);
