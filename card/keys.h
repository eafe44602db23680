// Keys typed in card windows.
#pragma once

#include "platform/mactypes.h"

// A key typed in the current card window (the key event's message: the
// character in the low byte, the key code in the next; the modifiers come
// from mainglobals.event). It goes to a paint or graphic text being typed,
// becomes a message ("controlKey", "tabKey", "enterKey", "enterInField",
// "arrowKey", "functionKey", "returnKey", "returnInField", "keyInField",
// "keyStroke"), is typed into the open field, or goes to the message box.
// The status of the message sent, or 0.
SInt16 charcase(SInt32 message);
