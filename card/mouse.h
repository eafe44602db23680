// Mouse messages, cursors and tooltips of card windows: "mouseEnter",
// "mouseWithin" and "mouseLeave" for the part under the mouse, the cursor of
// the part or point, and the tooltips.
#pragma once

#include "foundation/tokens.h"
#include "platform/mactypes.h"
#include "platform/refs.h"

// Mouse-message tokens of sendmous and objectcursor; objectcursor also takes
// the set command's token (a user property was set).
enum : SInt16 {
    mouseentertoken = tkmouseenter,
    mouseleavetoken = tkmouseleave,
    mousewithintoken = tkmousewithin,
    cursorsettoken = tkset,
};

// The layer serial (mainglobals.layerserial) when the tracked part was
// entered or last told "mouseWithin": when the serial moved on since, the
// parts were re-layered and the part is dropped without a message.
extern UInt16 mousbail;

// Tooltips: checktooltip (each pass of the event loop, with the tick count)
// shows the tooltip of the entered part 30 ticks after "mouseEnter", 10
// pixels right of and 16 below the mouse, and takes it away 420 ticks after
// that or when the mouse left the part; cleartooltip takes it away and
// repairs what it covered; updatetooltip shows it and copies its picture in.
void checktooltip(UInt32 now);
// The tick at which checktooltip next has something to do (show the tooltip
// or take it away); false while no tooltip is pending.
bool tooltipdue(UInt32* tick);
void cleartooltip();
void updatetooltip();
// The tooltip window, 0 when none (tests).
WindowRef tooltipwindow();

// Sends "mouseEnter", "mouseWithin" or "mouseLeave" to the tracked part
// (mainglobals.mousespot of mouselist in mousewind); "mouseEnter" also makes
// the part's tooltip from its user property "ToolTip". The part is dropped
// without a message when the tool is not browse, the parts were re-layered
// or the program is in the background. After "mouseLeave" no part is
// tracked. The status of the handler, or 0.
[[nodiscard]] SInt16 sendmous(SInt16 token);
// Keeps the object cursor (the user property "objectcursor" of the part,
// card, background, window or project) in step: when leaving, entering, or
// when a user property was set.
void objectcursor(SInt16 token);
// Sets the cursor for a point of the current window, by tool and place.
void curscase(Point where);
// Sets the cursor for the topmost part of the list under the point: 1 when a
// cursor was set, 0 when no part is there.
int lowcursor(Handle list, Point where);
