// Stand-in: the clipboard of clipboard/ replaces this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

// Closes the paint session, puts away the edited graphic and closes the open
// field; none is ever open yet: 0.
SInt16 putdownstuff();
// Empties the object clipboard; it holds nothing yet.
void killall();
