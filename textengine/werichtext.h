// What the engine asks of the rich-text layer: reading and writing 'RTF '.
// The rich-text layer defines these over its reader and writer (its
// adapter of styled text records, richtext/rtfengine.cpp).
#pragma once

#include "platform/mactypes.h"
#include "state/werec.h"

// Reads the RTF document in rtf over [start, end) of the record: 0, the
// reader's error, or -1 for another failure.
SInt32 wereadrtf(SInt32 start, SInt32 end, Handle rtf, WEReference we);
// Writes the RTF of [start, end) into out (resized to it): 0, the writer's
// error, or 118 for another failure.
SInt32 wewritertf(SInt32 start, SInt32 end, Handle out, WEReference we);
