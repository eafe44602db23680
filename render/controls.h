// Native controls of buttons: their life cycle, parking while a card changes,
// the state they show and their drawing into the card (one routine per
// button style).
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "state/windloc.h"
#include "platform/refs.h"
#include "storage/records.h"

// Parks the live native controls of the window's parts.
void SquashControls(const windloc* location);
// Brings back the window's live default buttons.
void UnsquashDefaults(const windloc* location, SInt16 invalidate);
// Saves the values of the list's live controls into the parts and disposes them.
void putdowncontrols(Handle parts);
// Switches the idling of the list's animated controls.
void setcontrolidle(Handle parts, SInt16 on);
// Whether the window's animated controls move: idleControls is on and the
// window's dontIdleControls is off.
bool windowidlescontrols(const windloc& location);
// Takes a version-4 button's native control away (moved off screen, hidden,
// its popup menu removed, disposed) and clears the part's control word
// (dumpspotcontrol).
void disposespotcontrol(spot* part);
// The control being tracked is parked and built again instead, and
// mainglobals.deferreddispose set for the browse tool.
void dumpspotcontrol(spot* part);
// Makes the part's control, or brings its existing one up to date, for a
// drawing or a click: title, bounds (the part's rectangle), value, range,
// highlight, activity, font, visibility. 0 when it cannot be made. The
// control's reference value is the part's ID, negated for a background part.
ControlRef docontrolup(spot* part, SInt16 isbackground);
// After a drawing: parks the control off screen and hides it, disposes a
// popup's, or leaves a default button (browse tool) and animated controls
// on screen.
void docontroldown(spot* part);
// Disposes the control when all is set or the part is tabs or a popup.
void lowflushpart(spot* part, bool all);
// After a property change: flushes the controls of the referenced window,
// card, background or part (lowflushpart) and draws the object again.
struct objread;
void lowflush(const objread* ref, SInt16 all);
// The version-4 presets by style (value, minimum, maximum), the flag set.
void make4spot(spot* part);
// Back to a plain button: white fill, black pen, the flag cleared.
void make3spot(spot* part);
// Whether the style can be offered as a native control.
bool typeisversion4(UInt16 style);
// Parks the window's live default buttons.
void SquashThrobbers(const windloc* location);
// Whether the rectangle, grown by 6, meets a visible card scroll bar.
bool touchesScrollbar(const windloc* location, const Rect* r);
// The container of a version-4 part (a filled shape, tabs, an image well, a
// secondary group box, a placard or a header holding it): 1 with its list
// and index, else 0.
SInt16 spotparent(Handle* list, SInt16* index);
// The colour procedure of controls with autoBackground: the container's
// background behind the control, else the window's theme.
[[nodiscard]] OSStatus Pfindbehindcolor(ControlRef control, SInt16 message, SInt16 depth, Boolean color);
// Draws a version-4 button through its control, clipped to the part's area,
// with its focus ring; the image well's routine.
void DrawNewControlSpot(spot* part, Handle list, SInt16 index);
void DrawImageWellBtn(spot* part, Handle list, SInt16 index);
// A 32 by 32 picture of the part's black-and-white icon (from the project,
// or from the 'ICON' resource of that number), dimmed for a disabled part; 0
// when there is none.
PicHandle GetIconAsPICT(const spot* part);
PicHandle GetIconResourceAsPICT(const spot* part);
// 1 when the image well leaves its face white: never with our controls.
SInt16 imagewellisbroken();
SInt16 hasContextualMenus();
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
// A classic scroll bar: arrows, a grey track and a thumb at the value, as
// long as the view size's share of the range and view (the bar's live control
// gets the same view size, so a drawn bar and a scrolled one look alike); only
// the outline and blank track when inactive or when maximum is 0.
void drawclassicscrollbar(const Rect& bounds, SInt32 value, SInt32 maximum, SInt32 viewsize, bool active);
// Whether a part drawn on a control's background should look dimmed.
bool bgShouldBeGrayed(const spot* part);
