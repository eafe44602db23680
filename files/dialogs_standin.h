// Stand-in: the file layer's dialogs replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

// A standard alert: type (2 caution), sheet flag, button count and the button
// texts; answers the button pressed (1 the default button). No dialog is
// shown yet: the alert is recorded and answered with the preset answer.
SInt16 runalert(ConstStr255Param title, ConstStr255Param message, SInt16 type, SInt16 sheet, SInt16 buttons,
                ConstStr255Param second, ConstStr255Param first, ConstStr255Param third, UInt32 timeout);

namespace alertlog {
// The alerts shown since the last clear, and the last one's title and message.
int count();
const unsigned char* title();
const unsigned char* message();
void clear();
// The button the next alerts answer with (1 at start).
void answer(SInt16 button);
} // namespace alertlog
