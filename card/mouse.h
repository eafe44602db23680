// Mouse messages, cursors and tooltips of card windows: "mouseEnter",
// "mouseWithin" and "mouseLeave" for the part under the mouse, the cursor of
// the part or point, and the tooltips.
#pragma once

#include "platform/mactypes.h"
#include "script/tokens.h"

// Mouse-message tokens of sendmous and objectcursor.
enum : SInt16 { mouseentertoken = tkmouseenter, mouseleavetoken = tkmouseleave, mousewithintoken = tkmousewithin };

// Tooltips: shows one when due, takes it away, draws it.
void checktooltip(UInt32 now);
void cleartooltip();
void updatetooltip();
// Sends "mouseEnter", "mouseWithin" or "mouseLeave" to the tracked part
// (mainglobals.mousespot of mouselist in mousewind); after "mouseLeave" no
// part is tracked. The status of the handler.
SInt16 sendmous(SInt16 token);
// Shows the cursor of the part entered or left.
void objectcursor(SInt16 token);
// Sets the cursor for a point of the current window.
void curscase(Point where);
