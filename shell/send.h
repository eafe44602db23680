// The send command's delivery: a message to the object of a resolved
// reference (also what external code's send callbacks use).
#pragma once

#include "platform/mactypes.h"

struct hier;
struct objread;

// Sends the message (at most 255 characters) to the object of the
// reference: a menu item or menu of the menu bar or the dock menu, a part
// of a card its window shows (sent even while messages are locked), the
// current card, background, window or project of the window that holds the
// referenced card (shown or not), the shared project, or, for the
// application, runs it as a statement. 2 for a reference to nothing, 79 for
// a menu that is neither in the menu bar nor the dock menu, a part of a card
// its window does not show, or a window that is gone; otherwise the send's
// result.
[[nodiscard]] SInt16 lowsend(ConstStr255Param message, hier* level, Handle vars, objread* ref);
// The same with the message in a text handle.
[[nodiscard]] SInt16 lowsendlong(Handle message, hier* level, Handle vars, objread* ref);
