// Object ids of new parts.
#pragma once

#include "platform/mactypes.h"

// An ID for a new part of the list: wanted when non-zero and unused, else
// one more than the highest ID in the list, at least 100 (IDs compare as
// signed numbers).
UInt32 uniqueid(Handle partlist, UInt32 wanted);
