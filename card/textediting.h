// The text tool and the editing of field text.
#pragma once

#include "platform/mactypes.h"
#include "textengine/werec.h"

// Inserts the text at the record's selection (also in a read-only record).
void weinsert(const void* text, SInt32 length, WEReference we);
