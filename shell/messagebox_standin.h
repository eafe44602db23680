// Stand-in: replaced by the message box of the application shell.
#pragma once

#include "foundation/fred.h"

// Shows the message box with the value's text up to its first return: flag 0
// puts that line into the message box's contents, flag 1 only draws it. The
// caller still releases the value.
void drawmessage(fred* value, UInt16 flag);
