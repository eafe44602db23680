// Global properties: the settings of the player as a whole, read as
// "the <word>" and written with "set [the] <word> to <value>".
#pragma once
#include "foundation/fred.h"
#include "platform/mactypes.h"

// The value of the global property of the token as a new owned value: 0, or
// 43 when the token names no global property (and the errors of a few
// properties that answer one whatever happens).
SInt16 lowglobal(SInt16 token, fred* value);

// The integer items of a value's text, read as data: the text is split at
// commas, each item trimmed of blanks and converted as a number (empty is 0,
// a fraction is truncated toward zero, anything else 13). Nothing in the
// text is evaluated. Reads at most max items into out and answers how many
// the text holds in count. 0 or 13.
SInt16 literalints(const UInt8* text, SInt32 length, SInt32* out, SInt32 max, SInt32* count);
