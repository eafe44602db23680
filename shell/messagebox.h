// The message box: a small floating window with one line of editable text,
// into which the user types statements and in which the player and scripts
// show values, and a status line below it. Created hidden at start, shown on
// demand, driven by the same action codes as a card window (runmess).
//
// The text line is a TextEdit record (mainglobals.msgte) breaking lines at
// returns only, drawn by PmainRTdrawgrouproc; it edits mainglobals.msgtext in
// place (what the message box container reads and writes), and notices the
// writes of others.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

#include <functional>
#include <string_view>

// Geometry of the window and its port.
inline constexpr SInt16 kMessageBoxWidth = 550;
inline constexpr SInt16 kMessageBoxHeight = 37;
inline constexpr SInt16 kMessageBoxBottomGap = 7;
inline constexpr Rect kMessageTextRect{3, 14, 19, 1064};
inline constexpr SInt16 kMessageSeparator = 21;  // v of the grey line; the text line lies above it

// Creates the palettes and the hidden message box with its text line.
void initmes();
// Gives the message box an action: 0 redraw, 1 click (parameter: local point,
// v high, h low), 3 idle, 4 key (parameter: the event message), 5 mouse moved.
void runmess(SInt16 action, UInt32 parameter);
// Shows the message box fitted to the screen and selects it.
void showmes();
void hidemes();
// Shows a value's first line: in the text line (tostatus 0), which becomes
// the message box's contents, or in the status line (tostatus 1).
void drawmessage(fred* value, UInt16 tostatus);
// Draws count characters of text from first at the pen, with the group
// underline when groups are shown and the text style has the group bit.
void PmainRTdrawgrouproc(SInt16 first, SInt16 count, const UInt8* text);

// Called with every line drawmessage shows (Mac Roman; status set for the
// status line). The headless player prints them for tests.
void setmessagelistener(std::function<void(std::string_view line, bool status)> listener);
