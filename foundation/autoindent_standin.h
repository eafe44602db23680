// Stand-in: the part predicates and field text records of foundation/ replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"
#include "textengine/werec.h"

// The record's indentation size in spaces (user info 'TSIZ'); 0 when unset.
SInt32 GetAutoIndentSize(WEReference we);
