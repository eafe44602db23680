// The styled-text pane: a user pane control of a window holding one text
// record with a live vertical scroll bar beside it, the edit-text frame and
// the focus ring. It takes the keyboard focus on a click, types, selects,
// cuts, copies, pastes and scrolls line by line. External code makes and
// drives panes through the STUP calls; the pane's procedures are entered in
// the callback table (slots 300-308).
#pragma once

#include "platform/controls.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "state/werec.h"

#include <span>

// Part codes of a pane: its text and its scroll bar.
enum : ControlPartCode { kTPTextAreaPart = 1, kTPScrollBarPart = 2 };
// The focus part that gives a pane the keyboard focus whatever it had.
enum : ControlPartCode { kTPTakeFocusPart = 100 };
// Edit commands of STUPDoEditCommand.
enum : SInt16 { kTPCut = 1, kTPCopy = 2, kTPPaste = 3, kTPClear = 4 };

// The state of a pane, in a handle kept as the control's reference value
// (and as its scroll bar's). Rectangles are in the window's local coordinates.
struct TPPaneVars {
    ControlRef scrollBar;   // live scroll bar (kind 386)
    WEReference record;
    ControlRef pane;
    WindowRef window;
    GrafPtr port;
    Boolean focused;        // the pane has the keyboard focus
    Boolean active;         // the pane's window is active
    Boolean recordActive;   // the record was last activated
    Rect textArea;          // clicks here go to the text: the bounds less 17 on the right
    Rect textView;          // the record's view: the bounds inset 2, and 20 on the right
    Rect scrollArea;        // the scroll bar's bounds
    Rect focusRing;
    Rect frame;
    RgnHandle eraseRegion;  // the frame less the scroll bar
};

// The 'STUP' resource: font, size, face and the id of the 'TEXT' resource
// holding the initial text, four big-endian 16-bit words.
struct STUPResource {
    SInt16 font = 0;
    SInt16 size = 0;
    SInt16 face = 0;
    SInt16 textID = 0;
};
// Reads a 'STUP' resource's bytes; false when they are fewer than its eight.
bool stupparse(std::span<const UInt8> bytes, STUPResource& out);

// Makes a visible user pane over bounds (its value and maximum 1470, the
// pane's features) and opens it as a text pane.
[[nodiscard]] OSStatus STUPCreateControl(WindowRef window, const Rect* bounds, ControlRef* control);
// Turns an existing user pane into a text pane.
[[nodiscard]] OSStatus STUPOpenControl(ControlRef control);
// Disposes the scroll bar, the record and the state; the control stays.
OSStatus STUPCloseControl(ControlRef control);
// STUPCloseControl, then the control goes too.
OSStatus STUPDisposeControl(ControlRef control);
// Whether the control is a text pane (its focus procedure is the pane's).
Boolean IsSTUPControl(ControlRef control);
// Replaces the whole text with plain text; memFullErr, with what fitted,
// when memory runs short.
[[nodiscard]] OSStatus STUPSetText(ControlRef control, const void* text, Size length);
// Copies the text into the handle.
[[nodiscard]] OSStatus STUPGetText(ControlRef control, Handle text);
// Gives the whole text the font, size and face, keeping the selection;
// memFullErr, some runs restyled, when memory runs short.
[[nodiscard]] OSStatus STUPSetFont(ControlRef control, SInt16 font, SInt16 size, Style face);
// Selects and scrolls the selection into view.
void STUPSetSelection(ControlRef control, SInt32 start, SInt32 end);
// Cut, copy, paste or clear, then the selection is scrolled into view (any
// other command only scrolls). The edit's error, else whether it scrolled.
[[nodiscard]] OSStatus STUPDoEditCommand(ControlRef control, SInt16 command);
// Font, size, face and text from the 'STUP' resource of that id and the
// 'TEXT' resource it names, the insertion point at the start; -192 (and the
// text left as it was) when either is missing or the 'STUP' is too short.
[[nodiscard]] OSStatus STUPFillControl(ControlRef control, SInt16 resourceID);
// The same from the two resources' bytes.
[[nodiscard]] OSStatus stupfill(ControlRef control, std::span<const UInt8> stup, std::span<const UInt8> text);
// A copy of the pane's state; false when the control is no open text pane.
bool tppanevars(ControlRef control, TPPaneVars* vars);

// The pane's procedures (callback slots 300-308).
void TPPaneDrawProc(ControlRef control, ControlPartCode part);
ControlPartCode TPPaneHitTestProc(ControlRef control, Point where);
ControlPartCode TPPaneTrackingProc(ControlRef control, Point where, ControlActionProcPtr action);
void TPPaneIdleProc(ControlRef control);
ControlPartCode TPPaneKeyDownProc(ControlRef control, SInt16 keyCode, SInt16 charCode, UInt16 modifiers);
void TPPaneActivateProc(ControlRef control, Boolean activating);
ControlPartCode TPPaneFocusProc(ControlRef control, ControlPartCode action);
// The record's click loop while a click in the pane's text is held.
Boolean TPTEClickLoopProc(WEReference we);
// The scroll bar's action procedure.
void TPScrollActionProc(ControlRef scrollBar, ControlPartCode part);
