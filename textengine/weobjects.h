// Embedded objects of styled text: what the player reads of them.
#pragma once

#include "platform/mactypes.h"
#include "textengine/werec.h"

// The number of objects embedded in the record's text.
SInt32 WECountObjects(WEReference we);
// The kind tag and data of embedded object index (0-based, text order);
// an error when there is none.
OSErr WEGetObjectAt(SInt32 index, UInt32* kind, Handle* data, WEReference we);
