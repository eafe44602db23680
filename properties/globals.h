// Global properties: the settings of the player as a whole, read as
// "the <word>" and written with "set [the] <word> to <value>".
#pragma once
#include "foundation/fred.h"
#include "platform/mactypes.h"

// The value of the global property of the token as a new owned value: 0, or
// 43 when the token names no global property (and the errors of a few
// properties that answer one whatever happens).
[[nodiscard]] SInt16 lowglobal(SInt16 token, fred* value);

