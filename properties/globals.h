// Global properties.
#pragma once
#include "foundation/fred.h"
#include "platform/mactypes.h"


// The value of a global property; non-zero when the token names none.
SInt16 lowglobal(SInt16 token, fred* value);
