// What the shell asks of the card windows: their actions, drawing (drawedit),
// the mouse leave message and tooltips, putting down the open field
// (putdownfield) and tool modes, and the posted wheel event.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"
#include "card/fieldedit_standin.h"
#include "card/navigation_standin.h"
#include "shell/eventloop.h"
#include "shell/windloc.h"

// An action of a card window (the codes of runmain).
void runedit(SInt16 action, UInt32 parameter, WindowRef window);
// Redraws every card window.
void draweditall();
// Sends the mouse message of the token to the part that had the mouse
// (2106: "mouseLeave", which also forgets that part).
OSErr sendmous(SInt16 token);
// Tooltips: shows one when due, takes it away, draws it.
void checktooltip(UInt32 now);
void cleartooltip();
void updatetooltip();
// Ends painting and text-graphic editing.
OSErr putdownmodes();
// Turns a posted mouse-wheel event into scrolling and messages.
void HandleFakeMouseWheelEvent();
