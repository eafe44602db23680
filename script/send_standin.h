// Stand-in: message sending (script/send.h) replaces this header and its .cpp.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// Sends the length-prefixed message to the current card of the window. No
// script level exists yet, so the message goes straight to the built-in
// commands.
SInt16 cardsend(ConstStr255Param message, SInt16 mode, WindowRef window);
