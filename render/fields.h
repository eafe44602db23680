// Field rendering: background, shadow, frame, text, dotted text lines,
// frame of the theme, the scroll bar and the focus ring of text fields, and
// the frame of list fields.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "richtext/ruler.h"
#include "storage/records.h"
#include "state/werec.h"

#include <functional>

void LowDrawField(spot* part, SInt16 mode, Handle list, SInt16 index, SInt16 depth);
// What the platform draws of a field, without its text or lines: its scroll
// bar, its ruler and its edit-text frame (a capture lays these over the text
// drawn straight into it).
void drawfieldchrome(Handle list, SInt16 index);
// The scroll bar of a scrolling field (301) or scrolling list (303). A
// scrolling field's range is that of the text record when one is given (the
// open field's: the text being typed), else that of its stored text.
void wefakecontrol(spot* part, WEReference we = {});
// The ruler of a text field with a ruler, drawn with its text record: a ruler
// control made for the drawing, drawn in place and disposed of again.
void wefakerulercontrol(spot* part, WEReference we);
// A ruler control over bounds in the window (hidden; its owner shows it),
// with the settings when given: the window's port is current meanwhile.
// noErr, or the status of the control's creation or of its settings (then no
// control is left).
[[nodiscard]] OSStatus CreateRulerControl(WindowRef window, const Rect* bounds, const rulercontroldata* data,
                            ControlRef* out);
// Brings a ruler control's indents and tabs in line with its text record's
// selection and highlights it active or inactive as the window is.
void refreshruler(ControlRef ruler, WindowRef window);
// The settings of a field's ruler control with the field's text record.
rulercontroldata rulerdatafor(const spot* part, WEReference we);
// The open field (part index of the list), drawn after the card's parts:
// its text is drawn by the open field's text record (mainglobals.fieldwe),
// so it shows what is being typed.
void drawopenfield(Handle list, SInt16 index);

// The layout of a part's stored text (a field's or a text graphic's) by the
// text engine in dest, clipped to view.
struct parttextlayout {
    SInt32 height = 0;      // the text's height
    SInt32 lines = 0;       // the number of lines
    SInt16 lineheight = 0;  // the first line's height
    // Called with the record after it drew (for what is drawn over the text).
    std::function<void(WEReference)> whiledrawn;
    // Set to hand the record over in record (the caller disposes of it)
    // instead of disposing of it.
    bool keep = false;
    WEReference record;
    // Set when only what the view shows is wanted: the record then holds
    // the text up to the last line that can reach the view (every line is
    // at least a pixel high), so height and lines count that text alone.
    bool visibleonly = false;
};
// Lays out the text (breaking lines only at returns unless wrap is set) and,
// when draw is set, draws it in the current port with
// WEUpdate over what is there (nothing is erased). False when the text
// cannot be read.
//
// A layout that is not handed over is kept for the next call with the same
// part (its bytes, and the contents of its text, style, property and
// alternate-data handles), rectangles, wrapping, port and port text state
// and faces: a redraw of an unchanged part draws from it.
bool layoutparttext(const spot& s, const Rect& dest, const Rect& view, bool wrap, bool draw,
                    parttextlayout* out = nullptr);
// Lets the kept layouts go (a card is left; nothing else needs it: any
// change to what a layout was made from keeps it from being used again).
void forgetpartlayouts();
// False when a change of the field's stored text or runs from offset on
// cannot change how it is drawn: the field does not scroll and has no
// ruler, and offset lies past the paragraphs that drawing reads (those that
// can reach the view's bottom).
bool textchangeshows(const spot& s, SInt32 offset);

// Text records of stored text for printing, export, the clipboard and text
// graphics: from the older packed form (font names from the user
// properties), configured as the part's settings say.
WEReference westupidtext(const LongRect* dest, const LongRect* view, Handle text, Handle* uprops, bool dontwrap,
                         bool scrollbar, bool readonly, bool monostyle);
WEReference weoldstupidtext(const LongRect* dest, const LongRect* view, Handle text, Handle* uprops, bool dontwrap,
                            bool scrollbar);
// The field's own record (kept in the part unless it is a list field).
WEReference westupidertext(const LongRect* dest, const LongRect* view, spot* part, bool readonly, bool monostyle);
WEReference weoldstupidertext(const LongRect* dest, const LongRect* view, spot* part);
// Opens the picture comments that mark text (130, then 150 with the
// justification of the text's first paragraph).
void weopentextcom(WEReference we);
