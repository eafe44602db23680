// The open field's scroll bar, ruler and text clicks, and the text engine's
// scroll callback that keeps the bar in step with the text.
//
// The part's stored scroll is the truth: a field's scroll bar control (kept
// with its text record as 'ZIZI' 'scrl') is brought in line with it, placed,
// drawn or tracked, and parked again; the ruler control exists for one click.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "storage/records.h"
#include "state/werec.h"

// Brings the open field's scroll bar up to date with its text (the
// record's text moved back within its room unless a click is being tracked
// in it) and makes it visible; with place it is moved to its rectangle.
// Every out argument may be null.
void controlup(Handle parts, SInt32* value, SInt32* minimum, SInt32* maximum, bool place);
// Keeps the shown bar's value as the open field's scroll (keepfieldscroll,
// against the scroll the field held as the bar came up) and parks the bar
// without drawing.
void controldown(Handle parts);
// Keeps a scroll the user made in field n of parts, shown in window (its
// bar, the wheel, the keys, an auto-scroll, find, select): the value becomes
// the part's stored scroll and, when it differs from the scroll the field
// held before (was), the card or background record that holds the list is
// marked changed, so that the field shows the same scroll when its card is
// shown again and when the project is opened again.
void keepfieldscroll(WindowRef window, Handle parts, SInt16 n, SInt32 value, SInt32 was);
// Redraws the open field's scroll bar after its text scrolled, the value
// following an insertion point that left the text area.
void calfieldrect(Handle parts);
// Recomputes and draws the scroll bar of a scrolling field or list (its own
// record when we is null); the part's scroll becomes the bar's value.
void updatewescrollbar(Handle parts, SInt16 n, SInt32* value, SInt32* minimum, SInt32* maximum, WEReference we);
// The scroll bar's action procedure (callback slot 32): the arrows step by
// fieldScrollStep, the page parts by the text area's height.
void PcreateRTcontrollscroll(ControlRef control, SInt16 part);
// Moves the open field's text to the scroll bar's value.
void scrolltext();
// Moves a field's text to the value of a scroll bar: the text's top goes to
// the view's top margin less the value, scrolled in place (the strip above
// the text repainted by the record's erase at value 0). 1 when it moved, 0
// when it was already there.
int wheeltext(ControlRef control, const spot* part, WEReference we);
// The wheel over the open field: its scroll bar stepped by delta times step
// (limited to the bar's range), the text scrolled to it with auto-scroll
// off and without the scroll callback, the value stored as the field's
// scroll. true when the text moved.
bool wheelopenfield(Handle parts, SInt32 delta, SInt32 step);
// The text engine's scroll callback (callback slot 393).
void PobjRTwescrollcallbackproc(WEReference we);
// Home (1), end (4), page up (11) and page down (12) scroll the open
// scrolling field while textArrows is on: 1 when the key was used.
SInt16 handlenavkeys(SInt16 key);
// The ruler control of the open field, made for a click and disposed of.
void rulerup(Handle parts);
void rulerdown();
void runrulercontrol(Handle parts, Point where);
