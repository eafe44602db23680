// Stand-in: putting values into containers replaces this file; only variables and the message box
// are written here.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct objread;

// Writes the value into, before or after (tokens 10013, 10003, 10001) the
// resolved container; releases the value and the container value.
SInt16 pututil(objread* ref, fred* value, UInt16 preposition);
