// Stand-in: the card display's later work (keys, mouse messages and tooltips,
// anchoring, field activation, the tools, painting) replaces this header and
// its .cpp. Each routine here does the least that card windows need until then.
#pragma once

#include "platform/mactypes.h"
#include "card/fieldedit_standin.h"
#include "script/tokens.h"
#include "shell/windloc.h"

// Mouse-message tokens of sendmous and objectcursor.
enum : SInt16 { mouseentertoken = tkmouseenter, mouseleavetoken = tkmouseleave, mousewithintoken = tkmousewithin };

// Tooltips: shows one when due, takes it away, draws it; none is ever shown yet.
void checktooltip(UInt32 now);
void cleartooltip();
void updatetooltip();
// Turns a posted mouse-wheel event into scrolling and messages; nothing yet.
void HandleFakeMouseWheelEvent();
// Sends "mouseEnter", "mouseWithin" or "mouseLeave" to the tracked part
// (mainglobals.mousespot of mouselist in mousewind); after "mouseLeave" no
// part is tracked. The status of the handler.
SInt16 sendmous(SInt16 token);
// Shows the cursor of the part entered or left; the arrow stays.
void objectcursor(SInt16 token);
// Sets the cursor for a point of the current window; the arrow stays.
void curscase(Point where);
// Records or applies the anchoring of the window's parts; nothing is anchored yet.
void resizespots(windloc* location, SInt16 mode, SInt16 record, SInt16 flag);
// Putting away what is open in a card: the open field's text record, the
// edited graphic text, the paint session and all the tool modes. No field,
// graphic text or paint session is ever open yet: each succeeds at once.
void putdownfieldutil();
void putdowngraph();
SInt16 putdownmodes();
SInt16 putdownbmap();
void bmapidle();
// A key typed in the current card window: it goes to the message box while
// that is visible, else nowhere yet.
void charcase(SInt32 message);
// A mouse-down in the current card window at the point (card coordinates).
// The browse tool: the topmost part under the point (card parts first, then
// background parts) or else the card gets "mouseDown" and then "mouseUp";
// no tracking yet. Other tools do nothing. The status of the handlers.
SInt16 handletools(Point start, Point end, SInt16 flag);
