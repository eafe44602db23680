// Stand-in: the message box of the application shell replaces this header and its .cpp.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

// Shows the first line of the value in the message box.
void drawmessage(fred* value, SInt16 flag);
